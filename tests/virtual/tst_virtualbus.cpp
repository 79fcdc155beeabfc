/*
 * Checks that VirtualBus presents several attached VirtualControllers as one UsbBackend. scan()
 * counts those plugged in, and indices refer to the order of the last scan. open() chooses which
 * controller the later configuration and transfer calls reach, and an unplug emits devicesChanged
 * and shrinks the next scan.
 */
#include "fakeclock.h"
#include "virtualbus.h"
#include "virtualcontroller.h"

#include <QSignalSpy>
#include <QTest>
#include <cerrno>

namespace {
VirtualOptions at(const QString &port, quint16 serial)
{
    // Only the port path and serial number are set; every other option keeps its default.
    VirtualOptions options;
    options.portPath = port;
    options.serialNumber = serial;
    return options;
}
} // namespace

class TestVirtualBus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scanFindsThosePluggedIn()
    {
        FakeClock clock;
        VirtualBus bus;
        bus.attach(std::make_unique<VirtualController>(clock, at("0-1", 1)));
        bus.attach(std::make_unique<VirtualController>(clock, at("0-2", 2)));
        QCOMPARE(bus.scan(), 2);
        QCOMPARE(bus.portPath(1), QStringLiteral("0-2"));
        // An index past the last scan gives an empty path.
        QVERIFY(bus.portPath(2).isEmpty());

        QSignalSpy changed(&bus, &UsbBackend::devicesChanged);
        bus.controller(0).unplug();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(bus.scan(), 1);
        // The n-th of the last scan: 0-2 is the first now.
        QCOMPARE(bus.portPath(0), QStringLiteral("0-2"));
        // After the unplug only one device is left, so index 1 fails with -ENODEV.
        QCOMPARE(bus.open(1), -ENODEV);
    }

    void transfersGoToTheOneOpened()
    {
        FakeClock clock;
        VirtualBus bus;
        bus.attach(std::make_unique<VirtualController>(clock, at("0-1", 1)));
        bus.attach(std::make_unique<VirtualController>(clock, at("0-2", 2)));
        char product[20];
        // Before any open, calls that need a handle fail with -ENXIO.
        QCOMPARE(bus.productString(product, sizeof product), -ENXIO);

        QCOMPARE(bus.scan(), 2);
        QCOMPARE(bus.open(1), 0);
        QCOMPARE(bus.setConfiguration(2), 0);
        QCOMPARE(bus.claimInterface(0), 0);
        QCOMPARE(bus.controller(1).configuration(), 2);
        // The controller that was not opened keeps configuration 0.
        QCOMPARE(bus.controller(0).configuration(), 0);

        // Opening another closes the first.
        QCOMPARE(bus.open(0), 0);
        QCOMPARE(bus.setConfiguration(1), 0);
        QCOMPARE(bus.controller(0).configuration(), 1);
        bus.close();
        // After close no device is open, so handle calls fail with -ENXIO again.
        QCOMPARE(bus.checkEndpoint(0x06), -ENXIO);
    }
};

QTEST_GUILESS_MAIN(TestVirtualBus)
#include "tst_virtualbus.moc"
