#pragma once

#include "usbbackend.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QRandomGenerator>
#include <cerrno>
#include <memory>

class Clock;

// Puts transport faults between the link and any backend: the virtual
// controller in tests, a real one when chasing a bad cable. Bulk writes and
// reads are numbered from 1 in the order they are made; a fault is either
// set for one numbered transfer or drawn at random from the seed, so the same
// seed and the same traffic give the same faults.
class FaultyBackend : public UsbBackend
{
    Q_OBJECT

public:
    enum class Kind {
        // The transfer fails with the given result. A failed write never reaches the device;
        // a failed read took the device's data with it.
        Fail,
        // Fewer bytes than the device sent (reads only).
        ShortRead,
        // Zero bytes (reads only).
        EmptyRead,
        // Nothing happens for the transfer's whole time-out; a reply stays with the device.
        TimeOut,
        // The transfer goes through after an extra wait.
        Slow,
    };

    // Chances per transfer, from 0 to 1; they add up, so their sum should stay at or below 1.
    struct Rates
    {
        double fail = 0;
        int failResult = -EIO;
        double shortRead = 0;
        double emptyRead = 0;
        double timeOut = 0;
        double slow = 0;
        int slowMs = 0;
    };

    struct Fault
    {
        int transfer = 0;
        int endpoint = 0;
        Kind kind = Kind::Fail;
        // What the caller got.
        int result = 0;

        friend bool operator==(const Fault &, const Fault &) = default;
    };

    FaultyBackend(UsbBackend &inner, Clock &clock, quint32 seed, QObject *parent = nullptr);
    // Owns the backend it wraps.
    FaultyBackend(std::unique_ptr<UsbBackend> inner, Clock &clock, quint32 seed, QObject *parent = nullptr);
    ~FaultyBackend() override;

    // Every kind of fault with the same share of rate.
    static Rates evenRates(double rate);

    int scan() override;
    QString portPath(int n) override;
    bool heldElsewhere(int n) override;
    int open(int n) override;
    int productString(char *buf, int size) override;
    int setConfiguration(int configuration) override;
    int claimInterface(int interface) override;
    int releaseInterface(int interface) override;
    int checkEndpoint(int endpoint) override;
    int bulkWrite(int endpoint, const char *data, int size, int timeoutMs) override;
    int bulkRead(int endpoint, char *data, int size, int timeoutMs) override;
    void close() override;
    void startWatching() override;

    // The n-th transfer (from 1) fails with `result`.
    void failTransfer(int n, int result);
    // The n-th transfer (from 1), a read, gives only its first `bytes` bytes; the rest of what came is lost.
    void cutTransfer(int n, int bytes);
    void setRates(const Rates &rates);

    UsbBackend &wrapped() const { return inner; }

    // Every fault applied so far, in order.
    QList<Fault> faults() const;
    int transferCount() const;

private:
    struct Plan
    {
        int transfer = 0;
        Kind kind = Kind::Fail;
        bool faulty = false;
        int failResult = 0;
        int slowMs = 0;
        quint32 cut = 0;
        // Bytes a cut planned for the transfer leaves; -1 for a cut drawn at random.
        int cutTo = -1;
    };

    Plan nextPlan(bool read);
    int recorded(const Plan &plan, int endpoint, int result);

    std::unique_ptr<UsbBackend> owned;
    UsbBackend &inner;
    Clock &clock;
    mutable QMutex lock;
    QRandomGenerator random;
    Rates rates;
    QMap<int, int> scheduled;
    QMap<int, int> cuts;
    QList<Fault> applied;
    int transfers = 0;
};
