#include "realclock.h"

#include <chrono>
#include <thread>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace {

// By default Linux may wake a sleeping thread up to 50 µs late so that it can batch
// wake-ups. The device's pauses must add up to what was asked, so the waiting
// thread asks for 1 µs instead; it sleeps the whole wait and costs no CPU meanwhile.
void tightenWakeUps()
{
#ifdef Q_OS_LINUX
    thread_local bool tightened = false;
    if (!tightened) {
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        tightened = true;
    }
#endif
}

} // namespace

RealClock::RealClock()
{
    started.start();
}

void RealClock::sleepMs(int ms)
{
    sleepUs(qint64(ms) * 1000);
}

void RealClock::sleepUs(qint64 us)
{
    if (us <= 0)
        return;
    tightenWakeUps();
    std::this_thread::sleep_for(std::chrono::microseconds(us));
}

qint64 RealClock::nowUs() const
{
    return started.nsecsElapsed() / 1000;
}
