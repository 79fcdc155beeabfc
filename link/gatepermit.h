#pragma once

#include <QSemaphore>

// Holds permits of a shared record's gate for one scope: taken when built, given back when it ends,
// on every path out. A reader of a record holds one permit, the worker all of them while it writes.
class GatePermit
{
public:
    explicit GatePermit(QSemaphore &gate, int permits = 1) : gate(gate), permits(permits) { gate.acquire(permits); }
    ~GatePermit() { gate.release(permits); }

    GatePermit(const GatePermit &) = delete;
    GatePermit &operator=(const GatePermit &) = delete;

private:
    QSemaphore &gate;
    const int permits;
};
