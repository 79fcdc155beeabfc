/*
 * A Clock that uses real time: thread sleeps, and microseconds since construction.
 */
#pragma once

#include "clock.h"

#include <QElapsedTimer>

class RealClock final : public Clock
{
public:
    RealClock();
    void sleepMs(int ms) override;
    void sleepUs(qint64 us) override;
    qint64 nowUs() const override;

private:
    QElapsedTimer started;
};
