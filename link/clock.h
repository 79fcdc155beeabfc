#pragma once

#include <QtGlobal>

// Every wait of the device link and every busy time of the virtual controller
// goes through one clock, so tests can run on simulated time.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual void sleepMs(int ms) = 0;
    virtual void sleepUs(qint64 us) = 0;
    // Monotonic time in microseconds since the clock was made.
    virtual qint64 nowUs() const = 0;
};
