#pragma once

#include "devicechoice.h"

#include <QMutex>
#include <QObject>

// The primitive USB calls of the device link. Only the worker thread calls
// the transfer operations. Results follow the libusb 0.1 convention that the
// log prints: a byte count (or 0) on success, a negative errno value on failure.
class UsbBackend : public QObject
{
    Q_OBJECT

public:
    static constexpr quint16 VendorId = 0x0451;
    static constexpr quint16 ProductId = 0x9001;

    using QObject::QObject;

    // Rescans the bus; returns how many devices with the controller's ids are attached.
    virtual int scan() = 0;
    // The USB port path (BUS-PORT[.PORT...]) of the n-th controller of the last scan; empty for none.
    virtual QString portPath(int n) = 0;
    // Opens the n-th controller of the last scan: 0, or a negative errno (-EACCES without permission,
    // -EBUSY when another program holds it). One device is open at a time.
    virtual int open(int n) = 0;
    // Whether another program holds the n-th controller of the last scan, as far as can be told without
    // opening it.
    virtual bool heldElsewhere(int n)
    {
        Q_UNUSED(n);
        return false;
    }
    // Reads the product string of the open device into buf (at most size bytes, not terminated).
    virtual int productString(char *buf, int size) = 0;
    virtual int setConfiguration(int configuration) = 0;
    virtual int claimInterface(int interface) = 0;
    virtual int releaseInterface(int interface) = 0;
    // Checks that the current configuration has the endpoint: 0, or a negative errno.
    virtual int checkEndpoint(int endpoint) = 0;
    virtual int bulkWrite(int endpoint, const char *data, int size, int timeoutMs) = 0;
    virtual int bulkRead(int endpoint, char *data, int size, int timeoutMs) = 0;
    virtual void close() = 0;

    // Starts reporting attach and detach events through devicesChanged().
    virtual void startWatching() {}

    // Which of the attached controllers the program works with; the link opens no other.
    DeviceChoice deviceChoice() const;
    void setDeviceChoice(const DeviceChoice &choice);

Q_SIGNALS:
    // Emitted from any thread whenever a device was attached or removed.
    void devicesChanged();

private:
    mutable QMutex choiceLock;
    DeviceChoice choice;
};
