#pragma once

#include "devicelock.h"
#include "usbbackend.h"

#include <QList>
#include <QMutex>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <thread>

struct libusb_context;
struct libusb_device;
struct libusb_device_handle;

// The real controller on libusb-1.0, with its own libusb context.
// The device operations belong to the worker thread; construction,
// startWatching() and destruction to the thread the backend lives in.
class LibusbBackend : public UsbBackend
{
    Q_OBJECT

public:
    explicit LibusbBackend(QObject *parent = nullptr);
    ~LibusbBackend() override;

    // A negative errno when libusb could not be initialised or the bus could not be listed.
    int scan() override;
    QString portPath(int n) override;
    // Takes the controller's lock first: -EBUSY while another program of this user holds it.
    int open(int n) override;
    bool heldElsewhere(int n) override;
    int productString(char *buf, int size) override;
    int setConfiguration(int configuration) override;
    int claimInterface(int interface) override;
    int releaseInterface(int interface) override;
    int checkEndpoint(int endpoint) override;
    int bulkWrite(int endpoint, const char *data, int size, int timeoutMs) override;
    int bulkRead(int endpoint, char *data, int size, int timeoutMs) override;
    void close() override;

    // Uses libusb's hot-plug events where the platform has them, else polls the bus every two seconds.
    void startWatching() override;

private:
    static constexpr int PollIntervalMs = 2000;

    // Counts the attached controllers; when keep is given, appends a new reference to each of them.
    int countControllers(QList<libusb_device *> *keep);
    void releaseDevices(QList<libusb_device *> &list);
    void pollBus();
    void handleEvents();
    void stopWatching();

    libusb_context *context = nullptr;
    int initResult = 0;

    // The controllers of the last scan and their port paths; scan() and open() may run on different threads.
    QMutex scanLock;
    QList<libusb_device *> devices;
    QStringList ports;

    // Touched by the worker thread only.
    libusb_device_handle *handle = nullptr;
    DeviceLock deviceLock;

    std::thread eventThread;
    std::atomic_bool handlingEvents = false;
    int hotplugHandle = 0;

    QTimer pollTimer;
    int polledCount = 0;
};
