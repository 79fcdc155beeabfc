#include "realclock.h"

#include <QThread>

RealClock::RealClock()
{
    started.start();
}

void RealClock::sleepMs(int ms)
{
    if (ms > 0)
        QThread::msleep(ms);
}

void RealClock::sleepUs(qint64 us)
{
    if (us > 0)
        QThread::usleep(us);
}

qint64 RealClock::nowUs() const
{
    return started.nsecsElapsed() / 1000;
}
