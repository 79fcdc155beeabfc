#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <condition_variable>
#include <mutex>
#include <thread>

class EmulatedUsbBus;
class VirtualController;
struct _UMockdevIoctlBase;
struct _UMockdevIoctlClient;
struct _UMockdevIoctlData;

// Puts a virtual controller on an emulated Linux USB bus (umockdev), at a port of the root hub: sysfs
// entries with its descriptors, a usbfs device node whose every ioctl is answered here, and the uevents
// of plugging and unplugging. The real libusb-1.0 then finds, opens and talks to it as to a device on
// the bus, in this process or in a program the test starts under the same testbed; each USB request
// block it submits is carried out on the virtual controller. The device is open while any program has
// its node open. Needs the process to run under umockdev's preload (umockdev-wrapper).
class EmulatedUsbDevice
{
public:
    EmulatedUsbDevice(EmulatedUsbBus &bus, VirtualController &controller, int port = 1);
    ~EmulatedUsbDevice();
    EmulatedUsbDevice(const EmulatedUsbDevice &) = delete;
    EmulatedUsbDevice &operator=(const EmulatedUsbDevice &) = delete;

    // Its port path, as libusb and the programs name it: "1-2" for port 2.
    QString portPath() const;

    // Attaches the device at the bus's next address, as the kernel does on every plug.
    void plug();
    // Transfers in flight end as the kernel ends them on a removal, the device node answers
    // nothing more, and the removal is announced.
    void unplug();
    // Only a user with the right to its device node may open it (as without the udev rule).
    void denyAccess(bool denied);

    QString deviceNode() const;
    // Waits until a read on the endpoint is waiting for the device; false after timeoutMs.
    bool waitForRead(int endpoint, int timeoutMs);
    // What the device node saw, in order: "GET_DESCRIPTOR string 2", "SETCONFIGURATION 2",
    // "CLAIMINTERFACE 0", "0x82 ended by the removal" ...
    QStringList requests() const;

private:
    struct Urb
    {
        _UMockdevIoctlData *data = nullptr;
        _UMockdevIoctlData *buffer = nullptr;
        quint64 clientAddress = 0;
        int endpoint = 0;
        bool discarded = false;
        bool reading = false;
    };

    static int handleIoctl(_UMockdevIoctlBase *handler, _UMockdevIoctlClient *client, void *self);
    static void clientConnected(_UMockdevIoctlBase *handler, _UMockdevIoctlClient *client, void *self);
    static void clientVanished(_UMockdevIoctlBase *handler, _UMockdevIoctlClient *client, void *self);
    bool ioctl(_UMockdevIoctlClient *client);
    void submit(_UMockdevIoctlClient *client);
    void reap(_UMockdevIoctlClient *client);
    void discard(_UMockdevIoctlClient *client);
    // Answers a standard request on endpoint 0: only GET_DESCRIPTOR of a string reaches the device.
    int control(Urb *urb);
    void serveReads();
    // Called with the lock held, as every change of the lists.
    void endByRemoval(Urb *urb);
    void finish(Urb *urb, int status, int length);
    QByteArray descriptors() const;
    void record(const QString &request);

    EmulatedUsbBus &bus;
    VirtualController &controller;
    _UMockdevIoctlBase *handler = nullptr;
    const QByteArray sysPath;
    int address = 0;
    bool present = false;
    // Programs that have the device node open.
    int clients = 0;

    mutable std::mutex lock;
    std::condition_variable wake;
    QList<Urb *> reads;
    QList<Urb *> done;
    QStringList seen;
    bool stopping = false;
    std::thread reader;
};
