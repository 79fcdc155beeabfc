#pragma once

#include "clock.h"

#include <QList>
#include <QMutex>

// Simulated time: a pause is recorded and time moves on at once.
class FakeClock final : public Clock
{
public:
    void sleepMs(int ms) override;
    void sleepUs(qint64 us) override;
    qint64 nowUs() const override;

    // Moves time on without recording a pause (busy time of a device, a test's own wait).
    void advanceUs(qint64 us);
    // The pauses asked for with sleepMs, in order.
    QList<int> pauses() const;
    void clearPauses();

private:
    mutable QMutex lock;
    qint64 now = 0;
    QList<int> recorded;
};
