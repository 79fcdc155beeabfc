#include "realclock.h"

#include <QThread>

namespace {

// A sleeping thread wakes up late by the scheduler's delay. The last stretch
// of a wait is spent yielding instead, so that the device's pauses add up to
// what was asked and no more.
constexpr qint64 SpinUs = 300;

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
    const qint64 deadline = nowUs() + us;
    if (us > SpinUs)
        QThread::usleep(us - SpinUs);
    while (nowUs() < deadline)
        QThread::yieldCurrentThread();
}

qint64 RealClock::nowUs() const
{
    return started.nsecsElapsed() / 1000;
}
