/*
 * Fans one UsbBackend interface out over several owned virtual controllers. Scan rebuilds the list
 * of those plugged in, and the indices given to portPath and open refer to that list. Every later
 * call goes to the one controller opened, or fails with -ENXIO when none is. Each controller's
 * devicesChanged is re-emitted as the bus's own.
 */
#include "virtualbus.h"

#include "virtualcontroller.h"

#include <cerrno>

VirtualBus::VirtualBus(QObject *parent) : UsbBackend(parent) {}

VirtualBus::~VirtualBus() = default;

void VirtualBus::attach(std::unique_ptr<VirtualController> controller)
{
    // A direct signal-to-signal connection re-emits in the controller's emitting thread, so a plug
    // or unplug from any thread reaches the bus's listeners at once.
    connect(controller.get(), &UsbBackend::devicesChanged, this, &UsbBackend::devicesChanged, Qt::DirectConnection);
    controllers.push_back(std::move(controller));
}

int VirtualBus::scan()
{
    scanned.clear();
    for (const auto &controller : controllers) {
        // A controller's scan returns 1 while plugged and 0 otherwise, so entry n of scanned is
        // device n of this bus.
        if (controller->scan() > 0)
            scanned << controller.get();
    }
    return int(scanned.size());
}

QString VirtualBus::portPath(int n)
{
    return n >= 0 && n < scanned.size() ? scanned[n]->portPath(0) : QString();
}

int VirtualBus::open(int n)
{
    // Any handle already held is closed first, so at most one controller is open; a failed open
    // leaves none.
    close();
    if (n < 0 || n >= scanned.size())
        return -ENODEV;
    // Each controller has only device 0.
    const int result = scanned[n]->open(0);
    if (result == 0)
        opened = scanned[n];
    return result;
}

int VirtualBus::productString(char *buf, int size)
{
    return opened ? opened->productString(buf, size) : -ENXIO;
}

int VirtualBus::setConfiguration(int configuration)
{
    return opened ? opened->setConfiguration(configuration) : -ENXIO;
}

int VirtualBus::claimInterface(int interface)
{
    return opened ? opened->claimInterface(interface) : -ENXIO;
}

int VirtualBus::releaseInterface(int interface)
{
    return opened ? opened->releaseInterface(interface) : -ENXIO;
}

int VirtualBus::checkEndpoint(int endpoint)
{
    return opened ? opened->checkEndpoint(endpoint) : -ENXIO;
}

int VirtualBus::bulkWrite(int endpoint, const char *data, int size, int timeoutMs)
{
    return opened ? opened->bulkWrite(endpoint, data, size, timeoutMs) : -ENXIO;
}

int VirtualBus::bulkRead(int endpoint, char *data, int size, int timeoutMs)
{
    return opened ? opened->bulkRead(endpoint, data, size, timeoutMs) : -ENXIO;
}

void VirtualBus::close()
{
    if (opened)
        opened->close();
    opened = nullptr;
}
