// The real USB path: LibusbBackend through the real libusb-1.0 to a controller on a Linux USB bus
// emulated by umockdev, the virtual controller answering each request block. Runs under
// umockdev-wrapper.
#include "emulatedusbbus.h"
#include "emulatedusbdevice.h"
#include "eventlog.h"
#include "faultybackend.h"
#include "libusbbackend.h"
#include "realclock.h"
#include "recordingbackend.h"
#include "tdev.h"
#include "tthread.h"
#include "usblink.h"
#include "virtualcontroller.h"

#include <QSignalSpy>
#include <QTest>
#include <cerrno>
#include <libusb-1.0/libusb.h>
#include <linux/capability.h>
#include <memory>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
const QString Connected = QStringLiteral("Контроллер KORA T-530A подключен к шине USB");
const QString Disconnected = QStringLiteral("Контроллер KORA T-530A отключен от шины USB");

// Root opens any file: for as long as it lives, this thread keeps to file permissions like any user.
class FilePermissionsApply
{
public:
    FilePermissionsApply()
    {
        header.version = _LINUX_CAPABILITY_VERSION_3;
        syscall(SYS_capget, &header, saved);
        __user_cap_data_struct reduced[2] = {saved[0], saved[1]};
        reduced[0].effective &= ~(1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH | 1u << CAP_FOWNER);
        syscall(SYS_capset, &header, reduced);
    }
    ~FilePermissionsApply() { syscall(SYS_capset, &header, saved); }
    FilePermissionsApply(const FilePermissionsApply &) = delete;
    FilePermissionsApply &operator=(const FilePermissionsApply &) = delete;

private:
    __user_cap_header_struct header{};
    __user_cap_data_struct saved[2]{};
};

QStringList messages(const QSignalSpy &spy)
{
    QStringList lines;
    for (const auto &args : spy)
        lines << args.at(0).toString();
    return lines;
}
} // namespace

class TestEmulatedBus : public QObject
{
    Q_OBJECT

private:
    RealClock clock;
    std::unique_ptr<EmulatedUsbBus> usbBus;
    std::unique_ptr<VirtualController> controller;
    std::unique_ptr<EmulatedUsbDevice> bus;

private Q_SLOTS:
    void initTestCase()
    {
        if (!EmulatedUsbBus::inMockEnvironment())
            QSKIP("needs umockdev's preload: run it under umockdev-wrapper");
    }

    void init()
    {
        controller = std::make_unique<VirtualController>(clock);
        usbBus = std::make_unique<EmulatedUsbBus>();
        bus = std::make_unique<EmulatedUsbDevice>(*usbBus, *controller);
        bus->plug();
    }

    void cleanup()
    {
        bus.reset();
        controller.reset();
        usbBus.reset();
    }

    void enumeratesOpensAndReadsTheConfiguration()
    {
        LibusbBackend libusb;
        RecordingBackend usb(libusb);
        TThread thread(&usb, &clock);
        QSignalSpy mes(&thread, &TThread::mes);
        QSignalSpy conn(&thread, &TThread::conn);
        QSignalSpy read(&thread, &TThread::readStp);

        thread.checkDev();
        thread.wait();
        QCOMPARE(messages(mes), QStringList{Connected});
        QCOMPARE(conn.count(), 1);
        // Found by vendor and product, its product string read, configuration 2 and interface 0 taken.
        QCOMPARE(bus->requests().mid(0, 4), (QStringList{"GET_DESCRIPTOR string 0", "GET_DESCRIPTOR string 2",
                                                         "SETCONFIGURATION 2", "CLAIMINTERFACE 0"}));
        QCOMPARE(controller->configuration(), 2);
        // The size exchange, then the identity, through the real request blocks.
        const QList<Pkt> commands = controller->commands();
        QVERIFY(commands.size() >= 2);
        QCOMPARE(commands.at(0).Op, quint8(2));
        QCOMPARE(commands.at(1).Op, quint8(3));
        QCOMPARE(thread.report()->ident[0], quint16(TDev::ModelLT));

        thread.readDev();
        QTRY_COMPARE_WITH_TIMEOUT(read.count(), 1, 20000);
        std::unique_ptr<TDev> dev(read.at(0).at(0).value<TDev *>());
        QCOMPARE(dev->modelWord(), quint16(TDev::ModelLT));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(dev->identifiers()), TDev::IdentifiersSize),
                 controller->flash(0x60000, TDev::IdentifiersSize));
    }

    void closedDeviceNodeNamesTheUdevRule()
    {
        bus->denyAccess(true);
        LibusbBackend libusb;
        EventLog events;
        UsbLink link(libusb, clock, events);
        {
            const FilePermissionsApply asAUser;
            link.presenceCheck();
        }
        QCOMPARE(events.messages,
                 QStringList{"Нет доступа к контроллеру KORA T-530A на шине USB (Error=-13). Установите правило "
                             "udev 60-t530-terminal.rules из пакета программы и переподключите контроллер"});
        QVERIFY(events.connections.isEmpty());

        bus->denyAccess(false);
        link.presenceCheck();
        QCOMPARE(events.messages.last(), Connected);
        link.close();
    }

    void removalDuringATransferAndPlugBack()
    {
        // libusb's own hot-plug events (from udev), not the slow poll of the bus.
        QVERIFY(libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG));
        LibusbBackend libusb;
        RecordingBackend usb(libusb);
        TThread thread(&usb, &clock);
        connect(&libusb, &UsbBackend::devicesChanged, &thread, &TThread::checkDev);
        libusb.startWatching();
        QSignalSpy mes(&thread, &TThread::mes);
        QSignalSpy conn(&thread, &TThread::conn);
        thread.checkDev();
        QTRY_COMPARE(conn.count(), 1);

        // A counter poll whose reply is slow keeps a read waiting on the device; then the device leaves the bus.
        thread.addReport(0, 0);
        controller->setReplyDelayMs(800);
        mes.clear();
        thread.pollReport();
        QVERIFY(bus->waitForRead(0x81, 5000));
        bus->unplug();
        QTRY_COMPARE(conn.count(), 2);
        QCOMPARE(conn.at(1).at(0).toBool(), false);
        QVERIFY(bus->requests().contains("0x81 ended by the removal"));
        // libusb on Linux ends the transfer with LIBUSB_ERROR_NO_DEVICE: -ENXIO as libusb 0.1 numbered it.
        QCOMPARE(usb.transfers().last().result, -ENXIO);
        QCOMPARE(messages(mes), (QStringList{"Ошибка передачи команды: 0 ошибка=-6", Disconnected,
                                             "Связь с контроллером потеряна: контроллер пропал с шины USB (-6)"}));
        controller->setReplyDelayMs(0);

        // Plugged back, libusb's hot-plug event brings the presence check that connects again.
        bus->plug();
        QTRY_COMPARE_WITH_TIMEOUT(conn.count(), 3, 10000);
        QCOMPARE(conn.at(2).at(0).toBool(), true);
        QCOMPARE(messages(mes).last(), Connected);
        thread.stopDev();
        thread.wait();
    }

    // A transfer error breaks the link; the next presence check opens the device again through libusb
    // and starts over with the size exchange and the identity, and the next job runs.
    void transferErrorAndCleanReconnection()
    {
        LibusbBackend libusb;
        FaultyBackend usb(libusb, clock, 11);
        TThread thread(&usb, &clock);
        QSignalSpy mes(&thread, &TThread::mes);
        QSignalSpy conn(&thread, &TThread::conn);
        QSignalSpy read(&thread, &TThread::readStp);
        thread.checkDev();
        thread.wait();
        QCOMPARE(conn.count(), 1);

        thread.addReport(0, 0);
        thread.wait();
        usb.failTransfer(usb.transferCount() + 2, -EIO);
        thread.pollReport();
        thread.wait();
        QCOMPARE(conn.count(), 2);
        QCOMPARE(messages(mes).mid(messages(mes).size() - 3),
                 (QStringList{"Ошибка передачи команды: 0 ошибка=-5", Disconnected,
                              "Связь с контроллером потеряна: ошибка ввода-вывода на шине USB (-5)"}));

        const qsizetype requestsBefore = bus->requests().size();
        const qsizetype commandsBefore = controller->commands().size();
        thread.checkDev();
        thread.wait();
        QCOMPARE(conn.count(), 3);
        QCOMPARE(conn.last().at(0).toBool(), true);
        // Opened anew: configuration 2 and interface 0 taken again, then the size exchange and the identity.
        const QStringList requests = bus->requests().mid(requestsBefore);
        QVERIFY2(requests.contains("SETCONFIGURATION 2") && requests.contains("CLAIMINTERFACE 0"),
                 qPrintable(requests.join(", ")));
        const QList<Pkt> commands = controller->commands().mid(commandsBefore);
        QVERIFY(commands.size() >= 2);
        QCOMPARE(commands.at(0).Op, quint8(2));
        QCOMPARE(commands.at(1).Op, quint8(3));

        thread.readDev();
        QTRY_COMPARE_WITH_TIMEOUT(read.count(), 1, 20000);
        std::unique_ptr<TDev> dev(read.at(0).at(0).value<TDev *>());
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(dev->identifiers()), TDev::IdentifiersSize),
                 controller->flash(0x60000, TDev::IdentifiersSize));
    }
};

QTEST_GUILESS_MAIN(TestEmulatedBus)
#include "tst_emulatedbus.moc"
