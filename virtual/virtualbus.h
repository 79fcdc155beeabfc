#pragma once

#include "usbbackend.h"

#include <QList>
#include <memory>
#include <vector>

class VirtualController;

// Several virtual controllers on one bus, each on the port its options name, as several real ones sit
// on one computer: a scan finds those plugged in, and the transfers go to the one opened. Used, like
// the libusb backend, by the worker thread only; each controller may be unplugged from any thread.
class VirtualBus : public UsbBackend
{
    Q_OBJECT

public:
    explicit VirtualBus(QObject *parent = nullptr);
    ~VirtualBus() override;

    // Puts a controller on the bus (it keeps the port its options give); the bus owns it.
    void attach(std::unique_ptr<VirtualController> controller);
    int count() const { return int(controllers.size()); }
    VirtualController &controller(int index) const { return *controllers[size_t(index)]; }

    int scan() override;
    QString portPath(int n) override;
    int open(int n) override;
    int productString(char *buf, int size) override;
    int setConfiguration(int configuration) override;
    int claimInterface(int interface) override;
    int releaseInterface(int interface) override;
    int checkEndpoint(int endpoint) override;
    int bulkWrite(int endpoint, const char *data, int size, int timeoutMs) override;
    int bulkRead(int endpoint, char *data, int size, int timeoutMs) override;
    void close() override;

private:
    std::vector<std::unique_ptr<VirtualController>> controllers;
    // The controllers plugged in at the last scan, in the order they were attached.
    QList<VirtualController *> scanned;
    VirtualController *opened = nullptr;
};
