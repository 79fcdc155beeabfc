// Before any Qt header: GLib names a structure member "signals", which Qt defines as a keyword.
// clang-format off
#include <umockdev.h>
// clang-format on

#include "emulatedusbdevice.h"

#include "emulatedusbbus.h"
#include "virtualcontroller.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>

namespace {
// Each bulk read the reader thread makes waits at most this long on the controller, so between
// slices it can see a discard or a removal; a slow reply only costs more slices.
constexpr int SliceMs = 20;
// The standard setup packet at the head of every control request's buffer; the reply is written
// just after it.
constexpr int ControlSetupSize = 8;
// The USB standard request number of GET_DESCRIPTOR, found in byte 1 of the setup packet.
constexpr quint8 GetDescriptor = 6;
// The USB standard descriptor type of a string, found in byte 3 of the setup packet and written as
// byte 1 of the answer.
constexpr quint8 StringDescriptor = 3;

// QByteArray::fromHex skips characters that are not hex digits, so the spaces in the descriptor
// texts only separate the descriptors.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Builds a string descriptor: a length byte, the type, then each Latin-1 character as a UTF-16LE
// unit with a zero high byte. "AB" gives 06 03 41 00 42 00; the product buffer of 126 characters
// keeps the length byte at most 254.
QByteArray stringDescriptor(const QByteArray &latin1)
{
    QByteArray bytes;
    bytes += char(2 + 2 * latin1.size());
    bytes += char(StringDescriptor);
    for (const char c : latin1) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}
} // namespace

// For port 2, sysPath is "/sys/devices/usb1/1-2". The three signal handlers get this object as
// their user data, and the reader thread starts at once and sleeps until a read is queued or
// stopping is set.
EmulatedUsbDevice::EmulatedUsbDevice(EmulatedUsbBus &bus, VirtualController &controller, int port)
    : bus(bus), controller(controller), sysPath("/sys/devices/usb1/1-" + QByteArray::number(port))
{
    handler = umockdev_ioctl_base_new();
    g_signal_connect(handler, "handle-ioctl", G_CALLBACK(&EmulatedUsbDevice::handleIoctl), this);
    g_signal_connect(handler, "client-connected", G_CALLBACK(&EmulatedUsbDevice::clientConnected), this);
    g_signal_connect(handler, "client-vanished", G_CALLBACK(&EmulatedUsbDevice::clientVanished), this);
    reader = std::thread(&EmulatedUsbDevice::serveReads, this);
}

// stopping is set under the lock so the reader's wait predicate cannot miss it; the thread is
// joined before the lists are freed, so it holds no request block when they go.
EmulatedUsbDevice::~EmulatedUsbDevice()
{
    {
        std::lock_guard guard(lock);
        stopping = true;
    }
    wake.notify_all();
    reader.join();
    // Request blocks still queued or finished but never reaped are freed here; a block is in at
    // most one of the two lists, since every path takes it out of reads before finish puts it on
    // done.
    for (Urb *urb : reads + done) {
        g_object_unref(urb->buffer);
        g_object_unref(urb->data);
        delete urb;
    }
    g_object_unref(handler);
}

QString EmulatedUsbDevice::portPath() const
{
    // The last component of sysPath: "/sys/devices/usb1/1-2" gives "1-2".
    return QString::fromLatin1(sysPath.mid(sysPath.lastIndexOf('/') + 1));
}

QString EmulatedUsbDevice::deviceNode() const
{
    // The address padded to three digits: address 2 gives /dev/bus/usb/001/002; before the first
    // plug it names address 000.
    return QStringLiteral("/dev/bus/usb/001/%1").arg(address, 3, 10, QLatin1Char('0'));
}

// Only bulk IN blocks are ever queued in reads, so the endpoint is one like 0x81. A block stays in
// reads while the reader thread works on it, so this is also true during the read itself.
bool EmulatedUsbDevice::waitForRead(int endpoint, int timeoutMs)
{
    std::unique_lock guard(lock);
    return wake.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this, endpoint] {
        return std::any_of(reads.cbegin(), reads.cend(),
                           [endpoint](const Urb *urb) { return urb->endpoint == endpoint; });
    });
}

QStringList EmulatedUsbDevice::requests() const
{
    // A copy is taken under the lock, since the reader thread and the ioctl handler add to seen.
    std::lock_guard guard(lock);
    return seen;
}

void EmulatedUsbDevice::plug()
{
    // A fresh address on every plug: the bus starts at 1, so the first device plugged gets 2 and a
    // plug back after unplug gets the next one, with a new node.
    address = bus.nextAddress();
    const QByteArray node = deviceNode().toLatin1();
    GError *error = nullptr;
    // The handler is attached to the node, and present is set, before the sysfs entry appears, so
    // a program that finds the device can already open its node and get answers. Errors are
    // cleared and not checked.
    umockdev_testbed_attach_ioctl(bus.testbed(), node.constData(), handler, &error);
    g_clear_error(&error);
    {
        std::lock_guard guard(lock);
        present = true;
    }
    // %1 drops "/sys" from sysPath, %2 drops "/dev/" from the node, and %3 is the padded device
    // number such as "002". The doubled backslashes put the two characters \n into the text after
    // each attribute value.
    const QString description =
        QStringLiteral("P: %1\nN: %2\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: DRIVER=usb\nE: BUSNUM=001\n"
                       "E: DEVNUM=%3\nE: DEVNAME=%4\nA: idVendor=0451\\n\nA: idProduct=9001\\n\nA: busnum=1\\n\n"
                       "A: devnum=%5\\n\nA: bConfigurationValue=1\\n\nA: speed=480\\n\nH: descriptors=%6\n")
            .arg(QString::fromLatin1(sysPath).mid(4), deviceNode().mid(5), deviceNode().right(3), deviceNode())
            .arg(address)
            .arg(QString::fromLatin1(descriptors().toHex()));
    umockdev_testbed_add_from_string(bus.testbed(), description.toUtf8().constData(), &error);
    g_clear_error(&error);
    // The controller learns of the plug only after the testbed holds the device.
    controller.plug();
}

void EmulatedUsbDevice::unplug()
{
    // Blocks the reader thread is reading are marked reading and left to it: after its slice it
    // sees present false and ends them by removal itself.
    controller.unplug();
    {
        std::lock_guard guard(lock);
        present = false;
        // The host controller gives back every request in flight when the device leaves.
        for (Urb *urb : std::as_const(reads)) {
            if (!urb->reading)
                endByRemoval(urb);
        }
        // Removed after the loop, as the loop walks reads; the same test picks exactly the blocks
        // just ended.
        reads.removeIf([](const Urb *urb) { return !urb->reading; });
    }
    // The uevent goes out before the entry is removed, so a hot-plug listener can still learn of
    // the removal.
    umockdev_testbed_uevent(bus.testbed(), sysPath.constData(), "remove");
    umockdev_testbed_remove_device(bus.testbed(), sysPath.constData());
}

void EmulatedUsbDevice::denyAccess(bool denied)
{
    // The node lies under the testbed's root; denied clears every permission bit, otherwise the
    // node is read-write for owner and group (0660).
    const QString node = bus.rootDir() + deviceNode();
    QFile::setPermissions(node, denied ? QFileDevice::Permissions()
                                       : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                             QFileDevice::WriteGroup);
}

QByteArray EmulatedUsbDevice::descriptors() const
{
    // Device: USB 2.0, vendor 0451, product 9001, product string 2, two configurations.
    return hex("120100020000004051040190000101020002") +
           // Configuration 1 (DSP boot mode): interface 0 with bulk OUT endpoint 0x06.
           hex("090219000101008032 0904000001ff000000 07050602000200") +
           // Configuration 2: interface 0 with bulk endpoints 0x01 OUT, 0x81 IN, 0x82 IN.
           hex("090227000102008032 0904000003ff000000 07050102000200 07058102000200 07058202000200");
}

void EmulatedUsbDevice::record(const QString &request)
{
    std::lock_guard guard(lock);
    seen << request;
}

// A static trampoline for the GLib signal: self is the pointer passed to g_signal_connect. The
// reply to the program goes through the complete call, not this return value.
int EmulatedUsbDevice::handleIoctl(_UMockdevIoctlBase *, _UMockdevIoctlClient *client, void *self)
{
    return static_cast<EmulatedUsbDevice *>(self)->ioctl(client);
}

// Every program that opens the node is counted, and the controller is scanned and opened at index
// 0 on every open.
void EmulatedUsbDevice::clientConnected(_UMockdevIoctlBase *, _UMockdevIoctlClient *, void *self)
{
    auto *device = static_cast<EmulatedUsbDevice *>(self);
    {
        std::lock_guard guard(device->lock);
        ++device->clients;
    }
    device->controller.scan();
    device->controller.open(0);
}

void EmulatedUsbDevice::clientVanished(_UMockdevIoctlBase *, _UMockdevIoctlClient *, void *self)
{
    // A program that opened the node just after another closed it may be told first: the device closes
    // only when the last one has gone.
    auto *device = static_cast<EmulatedUsbDevice *>(self);
    {
        std::lock_guard guard(device->lock);
        // Counts the programs down; the controller is closed only when the count reaches zero.
        if (--device->clients > 0)
            return;
    }
    device->controller.close();
}

bool EmulatedUsbDevice::ioctl(_UMockdevIoctlClient *client)
{
    // present is read once under the lock; every answer below uses that value.
    const gulong request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(client);
    bool alive = false;
    {
        std::lock_guard guard(lock);
        alive = present;
    }
    // A negative result is taken as -errno: -ENODEV completes with -1 and errno ENODEV; zero or
    // more completes with that value and errno 0.
    auto complete = [client](int result) {
        umockdev_ioctl_client_complete(client, result < 0 ? -1 : result, result < 0 ? -result : 0);
    };
    // Reads the unsigned int the ioctl argument points to, as the interface and configuration
    // requests pass it.
    auto argument = [arg]() {
        UMockdevIoctlData *value = umockdev_ioctl_data_resolve(arg, 0, sizeof(unsigned int), nullptr);
        const unsigned int number = *reinterpret_cast<const unsigned int *>(value->data);
        g_object_unref(value);
        return int(number);
    };

    switch (request) {
    // Capabilities and reaping are answered even after unplug, so a program can still collect the
    // blocks ended by the removal, as the REAP_AFTER_DISCONNECT bit announces.
    case USBDEVFS_GET_CAPABILITIES: {
        UMockdevIoctlData *value = umockdev_ioctl_data_resolve(arg, 0, sizeof(quint32), nullptr);
        *reinterpret_cast<quint32 *>(value->data) =
            USBDEVFS_CAP_BULK_CONTINUATION | USBDEVFS_CAP_NO_PACKET_SIZE_LIM | USBDEVFS_CAP_REAP_AFTER_DISCONNECT;
        g_object_unref(value);
        complete(0);
        return true;
    }
    case USBDEVFS_REAPURB:
    case USBDEVFS_REAPURBNDELAY:
        reap(client);
        return true;
    default:
        break;
    }
    // A device that has left the bus answers nothing else.
    if (!alive) {
        complete(-ENODEV);
        return true;
    }
    switch (request) {
    case USBDEVFS_SETCONFIGURATION: {
        const int configuration = argument();
        record(QStringLiteral("SETCONFIGURATION %1").arg(configuration));
        // The sysfs attribute bConfigurationValue is changed only when the controller accepted the
        // configuration.
        const int result = controller.setConfiguration(configuration);
        if (result == 0) {
            umockdev_testbed_set_attribute(bus.testbed(), sysPath.constData(), "bConfigurationValue",
                                           QByteArray::number(configuration).constData());
        }
        complete(result);
        return true;
    }
    case USBDEVFS_CLAIMINTERFACE: {
        const int interface = argument();
        record(QStringLiteral("CLAIMINTERFACE %1").arg(interface));
        complete(controller.claimInterface(interface));
        return true;
    }
    case USBDEVFS_RELEASEINTERFACE: {
        const int interface = argument();
        record(QStringLiteral("RELEASEINTERFACE %1").arg(interface));
        complete(controller.releaseInterface(interface));
        return true;
    }
    // Clearing a halt and resetting an endpoint or the device always succeed and change nothing.
    case USBDEVFS_CLEAR_HALT:
    case USBDEVFS_RESETEP:
    case USBDEVFS_RESET:
        complete(0);
        return true;
    case USBDEVFS_SUBMITURB:
        submit(client);
        return true;
    case USBDEVFS_DISCARDURB:
        discard(client);
        return true;
    default:
        // Any other request is recorded in hex so a test can see it, and answered with ENOTTY, the
        // errno for an ioctl a device does not know.
        record(QStringLiteral("unknown ioctl 0x%1").arg(request, 0, 16));
        complete(-ENOTTY);
        return true;
    }
}

// The block is resolved from the program's memory; clientAddress keeps its address in the program,
// which DISCARDURB names and REAPURB gives back. A negative buffer_length resolves an empty
// buffer. The submit itself always succeeds at once; the outcome arrives through reap.
void EmulatedUsbDevice::submit(_UMockdevIoctlClient *client)
{
    UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(client);
    auto *urb = new Urb;
    urb->data = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), nullptr);
    urb->clientAddress = urb->data->client_addr;
    auto *request = reinterpret_cast<usbdevfs_urb *>(urb->data->data);
    urb->buffer = umockdev_ioctl_data_resolve(urb->data, G_STRUCT_OFFSET(usbdevfs_urb, buffer),
                                              gsize(qMax(request->buffer_length, 0)), nullptr);
    urb->endpoint = request->endpoint;
    umockdev_ioctl_client_complete(client, 0, 0);

    std::lock_guard guard(lock);
    // Control requests run at once, IN endpoints (bit 0x80) are queued for the reader thread, and
    // OUT writes run here with a 1000 ms timeout while the lock is held.
    if (request->type == USBDEVFS_URB_TYPE_CONTROL) {
        const int length = control(urb);
        // A negative control result becomes the status with no data; a length becomes status 0
        // with that many bytes.
        finish(urb, length < 0 ? length : 0, qMax(length, 0));
    } else if (urb->endpoint & 0x80) {
        reads.append(urb);
        wake.notify_all();
    } else {
        const int result = controller.bulkWrite(urb->endpoint, reinterpret_cast<const char *>(urb->buffer->data),
                                                request->buffer_length, 1000);
        // -ENXIO from the controller becomes -ESHUTDOWN, the status endByRemoval also gives.
        finish(urb, result < 0 ? (result == -ENXIO ? -ESHUTDOWN : result) : 0, qMax(result, 0));
    }
}

// Setup bytes: 0 request type, 1 request, 2 and 3 the descriptor index and type, 6 and 7 the
// wanted length in little-endian order. Anything but a device-to-host string request stalls with
// -EPIPE. seen is appended to directly because the caller already holds the non-recursive lock
// that record would take again.
int EmulatedUsbDevice::control(Urb *urb)
{
    auto *request = reinterpret_cast<usbdevfs_urb *>(urb->data->data);
    auto *bytes = reinterpret_cast<quint8 *>(urb->buffer->data);
    if (request->buffer_length < ControlSetupSize)
        return -EPIPE;
    const quint8 type = bytes[0];
    const quint8 code = bytes[1];
    const quint8 index = bytes[2];
    const quint8 kind = bytes[3];
    const int wanted = bytes[6] | bytes[7] << 8;
    if (type != 0x80 || code != GetDescriptor || kind != StringDescriptor)
        return -EPIPE;
    seen << QStringLiteral("GET_DESCRIPTOR string %1").arg(index);
    QByteArray answer;
    // Index 0 gets a fixed answer, index 2 the controller's product string, and any other index
    // stalls.
    if (index == 0) {
        answer = hex("04030904");
    } else if (index == 2) {
        char product[126];
        const int length = controller.productString(product, int(sizeof product));
        if (length < 0)
            return -EPIPE;
        answer = stringDescriptor(QByteArray(product, length));
    } else {
        return -EPIPE;
    }
    // Clipped to the answer, to wLength and to the room after the setup packet: "ABC" gives 8
    // bytes, and with wLength 255 in a buffer of 263 all 8 are copied.
    const int length = std::min({int(answer.size()), wanted, request->buffer_length - ControlSetupSize});
    std::memcpy(bytes + ControlSetupSize, answer.constData(), length);
    return length;
}

// Finished blocks come back oldest first. With none, EAGAIN while the device is present and ENODEV
// once it has left.
void EmulatedUsbDevice::reap(_UMockdevIoctlClient *client)
{
    Urb *urb = nullptr;
    bool alive = false;
    {
        std::lock_guard guard(lock);
        if (!done.isEmpty())
            urb = done.takeFirst();
        alive = present;
    }
    if (!urb) {
        umockdev_ioctl_client_complete(client, -1, alive ? EAGAIN : ENODEV);
        return;
    }
    UMockdevIoctlData *pointer =
        umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, sizeof(void *), nullptr);
    // The pointer written is the program's own address of its block, where finish put the status
    // and length.
    umockdev_ioctl_data_set_ptr(pointer, 0, urb->data);
    umockdev_ioctl_client_complete(client, 0, 0);
    g_object_unref(pointer);
    // The block's data leaves both lists here and is released; its Urb is deleted.
    g_object_unref(urb->buffer);
    g_object_unref(urb->data);
    delete urb;
}

// The argument is the program's address of the block, matched against clientAddress. Only queued
// reads are searched, as control and OUT blocks finish within submit; an unknown address gets
// EINVAL.
void EmulatedUsbDevice::discard(_UMockdevIoctlClient *client)
{
    const quint64 address = *reinterpret_cast<const quint64 *>(umockdev_ioctl_client_get_arg(client)->data);
    std::lock_guard guard(lock);
    for (Urb *urb : std::as_const(reads)) {
        if (urb->clientAddress != address)
            continue;
        urb->discarded = true;
        // While the reader thread is reading the block, only the flag is set; the thread ends it
        // with -ENOENT after its slice.
        if (!urb->reading) {
            reads.removeOne(urb);
            finish(urb, -ENOENT, 0);
        }
        umockdev_ioctl_client_complete(client, 0, 0);
        return;
    }
    umockdev_ioctl_client_complete(client, -1, EINVAL);
}

void EmulatedUsbDevice::serveReads()
{
    // The lock is held except during bulkRead, so ioctls are answered while the controller is
    // being read.
    std::unique_lock guard(lock);
    for (;;) {
        wake.wait(guard, [this] { return stopping || !reads.isEmpty(); });
        if (stopping)
            return;
        Urb *urb = reads.first();
        // reading keeps unplug and discard from ending this block while the lock is released.
        urb->reading = true;
        auto *request = reinterpret_cast<usbdevfs_urb *>(urb->data->data);
        // The bytes land in a local buffer and reach the program's buffer only on success.
        QByteArray bytes(qMax(request->buffer_length, 0), '\0');
        guard.unlock();
        // In slices, so a discarded request is given back soon after.
        const int result = controller.bulkRead(urb->endpoint, bytes.data(), int(bytes.size()), SliceMs);
        guard.lock();
        urb->reading = false;
        if (urb->discarded) {
            reads.removeOne(urb);
            finish(urb, -ENOENT, 0);
            continue;
        }
        // A timed-out slice is no outcome: the block stays first in reads and the next slice is
        // tried, so an 800 ms reply takes about 40 slices of 20 ms.
        if (result == -ETIMEDOUT && present)
            continue;
        reads.removeOne(urb);
        if (result >= 0) {
            std::memcpy(urb->buffer->data, bytes.constData(), result);
            finish(urb, 0, result);
        } else if (result == -ENXIO || !present) {
            endByRemoval(urb);
        } else {
            finish(urb, result, 0);
        }
    }
}

void EmulatedUsbDevice::endByRemoval(Urb *urb)
{
    // The endpoint in two hex digits: endpoint 0x81 gives "0x81 ended by the removal".
    seen << QStringLiteral("0x%1 ended by the removal").arg(urb->endpoint, 2, 16, QLatin1Char('0'));
    finish(urb, -ESHUTDOWN, 0);
}

// The status and length go into the program's copy of the block, and the block waits on done for a
// reap.
void EmulatedUsbDevice::finish(Urb *urb, int status, int length)
{
    auto *request = reinterpret_cast<usbdevfs_urb *>(urb->data->data);
    request->status = status;
    request->actual_length = length;
    done.append(urb);
}
