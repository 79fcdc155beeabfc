#pragma once

#include <QString>

struct _UMockdevTestbed;

// USB bus 1 of a Linux system emulated by umockdev: the testbed every emulated device is put on, and
// the addresses the kernel gives out, the next one at every plug. One per test process: the testbed
// tells the preload library (and the programs the test starts) where the emulated system lies.
class EmulatedUsbBus
{
public:
    EmulatedUsbBus();
    ~EmulatedUsbBus();
    EmulatedUsbBus(const EmulatedUsbBus &) = delete;
    EmulatedUsbBus &operator=(const EmulatedUsbBus &) = delete;

    static bool inMockEnvironment();

    _UMockdevTestbed *testbed() const { return bed; }
    // Where the emulated file system lies, for a path like /dev/bus/usb/001/002.
    QString rootDir() const;
    int nextAddress() { return ++lastAddress; }

private:
    _UMockdevTestbed *bed = nullptr;
    int lastAddress = 1;
};
