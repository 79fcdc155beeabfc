/*
 * A simulated clock behind one mutex, so a worker and a test thread can share it; sleepMs records
 * every pause, zero or negative ones too, but only positive ones move time on.
 */
#include "fakeclock.h"

void FakeClock::sleepMs(int ms)
{
    QMutexLocker locker(&lock);
    recorded.append(ms);
    if (ms > 0)
        now += qint64(ms) * 1000;
}

void FakeClock::sleepUs(qint64 us)
{
    advanceUs(us);
}

qint64 FakeClock::nowUs() const
{
    QMutexLocker locker(&lock);
    return now;
}

void FakeClock::advanceUs(qint64 us)
{
    QMutexLocker locker(&lock);
    if (us > 0)
        now += us;
}

QList<int> FakeClock::pauses() const
{
    QMutexLocker locker(&lock);
    return recorded;
}

void FakeClock::clearPauses()
{
    QMutexLocker locker(&lock);
    recorded.clear();
}
