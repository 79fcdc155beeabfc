/*
 * Drives the controllers on libusb-1.0 behind the UsbBackend interface. scan() lists the bus and
 * keeps a reference to each device with the controller's vendor and product ids, sorted by bus and
 * port, together with its port path, under scanLock. open(n) takes the per-port DeviceLock before
 * opening device n, and the descriptor and transfer calls then work on that one handle. Every
 * libusb result leaves as 0, a byte count or a negative errno. Bus changes are announced by
 * devicesChanged, either from libusb's hot-plug callback served on a private event thread or from
 * a timer that recounts the controllers.
 */
#include "libusbbackend.h"

#include "libusberrors.h"

#include <QMutexLocker>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <libusb.h>

namespace {

// The hot-plug callback runs on the event thread inside libusb: it only posts
// the notification; whoever listens rescans from its own thread.
int LIBUSB_CALL hotplugCallback(libusb_context *, libusb_device *, libusb_hotplug_event, void *backend)
{
    // Queued, so devicesChanged is emitted on the thread the backend lives in and never on
    // libusb's event thread; returning 0 keeps the callback registered.
    QMetaObject::invokeMethod(static_cast<LibusbBackend *>(backend), &LibusbBackend::devicesChanged,
                              Qt::QueuedConnection);
    return 0;
}

// A time-out after part of the data went through counts as a short transfer, as in libusb-compat.
int transferResult(int result, int transferred)
{
    // For example a 64-byte read that times out after 40 bytes returns 40, while a time-out with
    // nothing transferred returns -ETIMEDOUT.
    if (result == LIBUSB_SUCCESS || (result == LIBUSB_ERROR_TIMEOUT && transferred > 0))
        return transferred;
    return LibusbErrors::toErrno(result);
}

// The bus number and the ports from the root hub down: the device's place, however often it is plugged.
QList<int> placeOf(libusb_device *device)
{
    // When the eight slots are too few, libusb_get_port_numbers returns a negative error; the loop
    // then adds nothing and the place is the bus number alone.
    uint8_t numbers[8];
    const int depth = libusb_get_port_numbers(device, numbers, int(sizeof numbers));
    QList<int> place = {libusb_get_bus_number(device)};
    for (int i = 0; i < depth; ++i)
        place << numbers[i];
    return place;
}

// BUS-PORT[.PORT...], as the kernel names the device in sysfs.
QString portPathOf(const QList<int> &place)
{
    // For example the place {1, 2, 4} gives "1-2.4": a dash after the bus, dots between later
    // ports. The list is never empty here, since placeOf always starts it with the bus.
    QString path = QString::number(place.constFirst());
    for (int i = 1; i < place.size(); ++i)
        path += (i == 1 ? u'-' : u'.') + QString::number(place[i]);
    return path;
}

// Compares the full endpoint address, direction bit included, across every interface and alternate
// setting, so an IN and an OUT endpoint with the same number do not stand in for each other.
bool hasEndpoint(const libusb_config_descriptor &config, int endpoint)
{
    for (int i = 0; i < config.bNumInterfaces; ++i) {
        const libusb_interface &interface = config.interface[i];
        for (int a = 0; a < interface.num_altsetting; ++a) {
            const libusb_interface_descriptor &setting = interface.altsetting[a];
            for (int e = 0; e < setting.bNumEndpoints; ++e) {
                if (setting.endpoint[e].bEndpointAddress == endpoint)
                    return true;
            }
        }
    }
    return false;
}

} // namespace

LibusbBackend::LibusbBackend(QObject *parent) : UsbBackend(parent), pollTimer(this)
{
    // On failure the context stays null, so every later call that needs it returns early, and
    // scan() reports the kept initResult as a negative errno.
    initResult = libusb_init(&context);
    if (initResult != LIBUSB_SUCCESS)
        context = nullptr;
    pollTimer.setInterval(PollIntervalMs);
    connect(&pollTimer, &QTimer::timeout, this, &LibusbBackend::pollBus);
}

LibusbBackend::~LibusbBackend()
{
    // The event thread is stopped first because it uses the context; the handle is closed and the
    // scanned devices unreferenced before libusb_exit tears the context down.
    stopWatching();
    close();
    releaseDevices(devices);
    if (context)
        libusb_exit(context);
}

int LibusbBackend::scan()
{
    if (!context)
        return LibusbErrors::toErrno(initResult);
    QList<libusb_device *> found;
    // The bus is listed and sorted outside scanLock, so portPath() and open() on another thread
    // wait only for the swap below. When listing fails, found stays empty, so the old list is
    // still dropped and the error returned.
    const int count = countControllers(&found);
    // In the order of their places, whatever order the system lists them in.
    std::sort(found.begin(), found.end(), [](libusb_device *a, libusb_device *b) { return placeOf(a) < placeOf(b); });
    // Places compare number by number, so {1, 2} sorts before {1, 2, 3} and before {1, 10}.
    QMutexLocker lock(&scanLock);
    // The references taken by the previous scan are dropped here; devices and ports are rebuilt
    // together so entry n of each describes the same controller.
    releaseDevices(devices);
    devices = found;
    ports.clear();
    for (libusb_device *device : std::as_const(devices))
        ports << portPathOf(placeOf(device));
    return count;
}

QString LibusbBackend::portPath(int n)
{
    QMutexLocker lock(&scanLock);
    // An index outside the last scan gives an empty string.
    return ports.value(n);
}

bool LibusbBackend::heldElsewhere(int n)
{
    const QString port = portPath(n);
    // An index without a port path has no lock to look up, so it counts as not held.
    return !port.isEmpty() && DeviceLock::heldElsewhere(port);
}

int LibusbBackend::open(int n)
{
    // Any handle already open, and the lock that came with it, is given up before the new device
    // is tried.
    close();
    QMutexLocker lock(&scanLock);
    if (n < 0 || n >= devices.size())
        return -ENXIO;
    // The lock is keyed by port path and taken before libusb_open, then given back when the open
    // fails, so a failed open leaves the controller free for others.
    if (!deviceLock.take(ports[n]))
        return -EBUSY;
    libusb_device_handle *opened = nullptr;
    const int result = libusb_open(devices[n], &opened);
    if (result != LIBUSB_SUCCESS) {
        deviceLock.release();
        return LibusbErrors::toErrno(result);
    }
    handle = opened;
    return 0;
}

int LibusbBackend::productString(char *buf, int size)
{
    if (!handle)
        return -ENXIO;
    if (size < 0)
        return -EINVAL;
    libusb_device_descriptor descriptor;
    int result = libusb_get_device_descriptor(libusb_get_device(handle), &descriptor);
    if (result != LIBUSB_SUCCESS)
        return LibusbErrors::toErrno(result);
    // libusb terminates the text inside the buffer it gets, so read into a full-sized one and copy.
    unsigned char text[256];
    // The string index comes from the device descriptor; a non-negative result is the length of
    // the text read.
    result = libusb_get_string_descriptor_ascii(handle, descriptor.iProduct, text, sizeof text);
    if (result < 0)
        return LibusbErrors::toErrno(result);
    // At most size bytes are copied and no terminator is added: with size 0 nothing is written and
    // 0 is returned.
    const int length = std::min(result, size);
    std::memcpy(buf, text, length);
    return length;
}

int LibusbBackend::setConfiguration(int configuration)
{
    if (!handle)
        return -ENXIO;
    return LibusbErrors::toErrno(libusb_set_configuration(handle, configuration));
}

int LibusbBackend::claimInterface(int interface)
{
    if (!handle)
        return -ENXIO;
    return LibusbErrors::toErrno(libusb_claim_interface(handle, interface));
}

int LibusbBackend::releaseInterface(int interface)
{
    if (!handle)
        return -ENXIO;
    return LibusbErrors::toErrno(libusb_release_interface(handle, interface));
}

int LibusbBackend::checkEndpoint(int endpoint)
{
    if (!handle)
        return -ENXIO;
    libusb_config_descriptor *config = nullptr;
    const int result = libusb_get_active_config_descriptor(libusb_get_device(handle), &config);
    if (result != LIBUSB_SUCCESS)
        return LibusbErrors::toErrno(result);
    // The descriptor is freed before returning whether or not the endpoint was found.
    const bool found = hasEndpoint(*config, endpoint);
    libusb_free_config_descriptor(config);
    return found ? 0 : -ENOENT;
}

int LibusbBackend::bulkWrite(int endpoint, const char *data, int size, int timeoutMs)
{
    if (!handle)
        return -ENXIO;
    int transferred = 0;
    // libusb takes a non-const buffer for both directions but never writes to an OUT one.
    auto *bytes = reinterpret_cast<unsigned char *>(const_cast<char *>(data));
    const int result = libusb_bulk_transfer(handle, endpoint, bytes, size, &transferred, timeoutMs);
    return transferResult(result, transferred);
}

int LibusbBackend::bulkRead(int endpoint, char *data, int size, int timeoutMs)
{
    if (!handle)
        return -ENXIO;
    int transferred = 0;
    auto *bytes = reinterpret_cast<unsigned char *>(data);
    const int result = libusb_bulk_transfer(handle, endpoint, bytes, size, &transferred, timeoutMs);
    return transferResult(result, transferred);
}

void LibusbBackend::close()
{
    if (handle) {
        libusb_close(handle);
        handle = nullptr;
    }
    // The lock is given back only after the handle is closed, so another program cannot open the
    // controller while this one still holds it.
    deviceLock.release();
}

void LibusbBackend::startWatching()
{
    // Returns when libusb failed to initialise or when either kind of watching already runs, so a
    // second call never starts a second thread or timer.
    if (!context || eventThread.joinable() || pollTimer.isActive())
        return;
    if (libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG)) {
        const int events = LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT;
        const int result =
            libusb_hotplug_register_callback(context, events, LIBUSB_HOTPLUG_NO_FLAGS, VendorId, ProductId,
                                             LIBUSB_HOTPLUG_MATCH_ANY, hotplugCallback, this, &hotplugHandle);
        // When registration fails, control falls through to polling just as on a platform without
        // hot-plug.
        if (result == LIBUSB_SUCCESS) {
            handlingEvents = true;
            eventThread = std::thread(&LibusbBackend::handleEvents, this);
            return;
        }
    }
    // The count at the start becomes the baseline, so the first tick emits only if the bus changed
    // since then.
    polledCount = countControllers(nullptr);
    pollTimer.start();
}

int LibusbBackend::countControllers(QList<libusb_device *> *keep)
{
    libusb_device **list = nullptr;
    // A negative result is a libusb error; nothing has been appended to keep in that case.
    const ssize_t listed = libusb_get_device_list(context, &list);
    if (listed < 0)
        return LibusbErrors::toErrno(static_cast<int>(listed));
    int count = 0;
    for (ssize_t i = 0; i < listed; ++i) {
        libusb_device_descriptor descriptor;
        // A device whose descriptor cannot be read is skipped, not counted.
        if (libusb_get_device_descriptor(list[i], &descriptor) != LIBUSB_SUCCESS)
            continue;
        if (descriptor.idVendor != VendorId || descriptor.idProduct != ProductId)
            continue;
        ++count;
        // The extra reference keeps a kept device alive after libusb_free_device_list below drops
        // the list's own references.
        if (keep)
            keep->append(libusb_ref_device(list[i]));
    }
    libusb_free_device_list(list, 1);
    return count;
}

void LibusbBackend::releaseDevices(QList<libusb_device *> &list)
{
    for (libusb_device *device : list)
        libusb_unref_device(device);
    list.clear();
}

void LibusbBackend::pollBus()
{
    const int count = countControllers(nullptr);
    // Only a change in the number of controllers is signalled; listeners rescan to learn which
    // ones are there.
    if (count == polledCount)
        return;
    polledCount = count;
    emit devicesChanged();
}

void LibusbBackend::handleEvents()
{
    while (handlingEvents) {
        // The time-out only bounds a missed wake-up; shutdown interrupts the wait.
        timeval timeout{1, 0};
        libusb_handle_events_timeout_completed(context, &timeout, nullptr);
    }
}

void LibusbBackend::stopWatching()
{
    pollTimer.stop();
    if (!eventThread.joinable())
        return;
    // The flag is cleared before the callback is deregistered and the handler interrupted, so the
    // loop sees it false as soon as its wait returns and join() can finish.
    handlingEvents = false;
    libusb_hotplug_deregister_callback(context, hotplugHandle);
    libusb_interrupt_event_handler(context);
    eventThread.join();
}
