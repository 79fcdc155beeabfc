/*
 * Wraps another UsbBackend, forwarding each call unchanged and adding the wall time of most calls
 * to one running total, which a benchmark reads with insideNs and clears with reset. portPath and
 * heldElsewhere are forwarded without timing.
 */
#pragma once

#include "usbbackend.h"

#include <QElapsedTimer>
#include <atomic>

// Forwards to another backend and adds up the wall time spent inside it, so a
// benchmark can tell the link's own cost from the device's.
class TimingBackend : public UsbBackend
{
public:
    // Holds inner by reference, so the wrapped backend must outlive this wrapper.
    explicit TimingBackend(UsbBackend &inner) : inner(inner) {}

    int scan() override
    {
        return timed([&] { return inner.scan(); });
    }
    QString portPath(int n) override { return inner.portPath(n); }
    bool heldElsewhere(int n) override { return inner.heldElsewhere(n); }
    int open(int n) override
    {
        return timed([&] { return inner.open(n); });
    }
    int productString(char *buf, int size) override
    {
        return timed([&] { return inner.productString(buf, size); });
    }
    int setConfiguration(int c) override
    {
        return timed([&] { return inner.setConfiguration(c); });
    }
    int claimInterface(int i) override
    {
        return timed([&] { return inner.claimInterface(i); });
    }
    int releaseInterface(int i) override
    {
        return timed([&] { return inner.releaseInterface(i); });
    }
    int checkEndpoint(int ep) override
    {
        return timed([&] { return inner.checkEndpoint(ep); });
    }
    int bulkWrite(int ep, const char *data, int size, int timeoutMs) override
    {
        return timed([&] { return inner.bulkWrite(ep, data, size, timeoutMs); });
    }
    int bulkRead(int ep, char *data, int size, int timeoutMs) override
    {
        return timed([&] { return inner.bulkRead(ep, data, size, timeoutMs); });
    }
    void close() override
    {
        // close returns nothing, so the lambda returns 0 only to fit timed, and that value is
        // discarded.
        timed([&] {
            inner.close();
            return 0;
        });
    }

    qint64 insideNs() const { return inside.load(); }
    void reset() { inside = 0; }

private:
    // Adds the call's elapsed nanoseconds to inside even when the call returns an error code; a
    // call that throws adds nothing.
    template <typename Call> int timed(Call call)
    {
        QElapsedTimer timer;
        timer.start();
        const int result = call();
        inside += timer.nsecsElapsed();
        return result;
    }

    UsbBackend &inner;
    // Atomic, so the total can be read or cleared on one thread while calls add to it on another
    // without a data race.
    std::atomic<qint64> inside = 0;
};
