/*
 * Runs LibusbBackend against the real libusb on a host with no controller attached. It checks the
 * mapping of libusb codes to errno, a scan that finds nothing, refusals from open and from every
 * operation without a device handle, and hot-plug watching that starts at most one event thread
 * and leaves no thread behind.
 */
#include "libusbbackend.h"
#include "libusberrors.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <cerrno>
#include <libusb-1.0/libusb.h>
#include <memory>

namespace {

int threadsOfProcess()
{
    // Counts the process's threads as entries under /proc/self/task, so this test depends on Linux
    // procfs.
    return int(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

} // namespace

class TestLibusbBackend : public QObject
{
    Q_OBJECT

private slots:
    void errorMapping_data();
    void errorMapping();
    void scanFindsNoControllerHere();
    void openWithoutControllerFails();
    void operationsWithoutHandleFail();
    void watchingStartsAndStopsCleanly();
};

void TestLibusbBackend::errorMapping_data()
{
    QTest::addColumn<int>("libusbError");
    QTest::addColumn<int>("errnoValue");

    QTest::newRow("success") << int(LIBUSB_SUCCESS) << 0;
    QTest::newRow("io") << int(LIBUSB_ERROR_IO) << -EIO;
    QTest::newRow("invalid param") << int(LIBUSB_ERROR_INVALID_PARAM) << -EINVAL;
    QTest::newRow("access") << int(LIBUSB_ERROR_ACCESS) << -EACCES;
    QTest::newRow("no device") << int(LIBUSB_ERROR_NO_DEVICE) << -ENXIO;
    QTest::newRow("not found") << int(LIBUSB_ERROR_NOT_FOUND) << -ENOENT;
    QTest::newRow("busy") << int(LIBUSB_ERROR_BUSY) << -EBUSY;
    QTest::newRow("timeout") << int(LIBUSB_ERROR_TIMEOUT) << -ETIMEDOUT;
    QTest::newRow("overflow") << int(LIBUSB_ERROR_OVERFLOW) << -EOVERFLOW;
    QTest::newRow("pipe") << int(LIBUSB_ERROR_PIPE) << -EPIPE;
    QTest::newRow("interrupted") << int(LIBUSB_ERROR_INTERRUPTED) << -EINTR;
    QTest::newRow("no mem") << int(LIBUSB_ERROR_NO_MEM) << -ENOMEM;
    QTest::newRow("not supported") << int(LIBUSB_ERROR_NOT_SUPPORTED) << -ENOSYS;
    QTest::newRow("other") << int(LIBUSB_ERROR_OTHER) << -ERANGE;
    // A code libusb does not define falls back to -ERANGE, the same as LIBUSB_ERROR_OTHER.
    QTest::newRow("unknown code") << -42 << -ERANGE;
    // The log's "-5" must keep meaning an I/O error.
    QTest::newRow("io is -5") << int(LIBUSB_ERROR_IO) << -5;
}

void TestLibusbBackend::errorMapping()
{
    QFETCH(int, libusbError);
    QFETCH(int, errnoValue);
    QCOMPARE(LibusbErrors::toErrno(libusbError), errnoValue);
}

void TestLibusbBackend::scanFindsNoControllerHere()
{
    LibusbBackend usb;
    QCOMPARE(usb.scan(), 0);
    // A second scan gives the same empty result.
    QCOMPARE(usb.scan(), 0);
}

void TestLibusbBackend::openWithoutControllerFails()
{
    LibusbBackend usb;
    QCOMPARE(usb.scan(), 0);
    QVERIFY(usb.open(0) < 0);
    // Index 0 is out of range after an empty scan, and -1 is never a valid index.
    QVERIFY(usb.open(-1) < 0);
}

void TestLibusbBackend::operationsWithoutHandleFail()
{
    LibusbBackend usb;
    char buf[20];
    QVERIFY(usb.productString(buf, sizeof buf) < 0);
    QVERIFY(usb.setConfiguration(2) < 0);
    QVERIFY(usb.claimInterface(0) < 0);
    QVERIFY(usb.checkEndpoint(0x81) < 0);
    QVERIFY(usb.bulkWrite(0x01, buf, sizeof buf, 100) < 0);
    QVERIFY(usb.bulkRead(0x81, buf, sizeof buf, 100) < 0);
    QVERIFY(usb.releaseInterface(0) < 0);
    // close is called with no handle open and must return normally.
    usb.close();
}

void TestLibusbBackend::watchingStartsAndStopsCleanly()
{
    const int threadsBefore = threadsOfProcess();
    // Five rounds, so a thread left behind by each construction and destruction would add up and
    // show.
    for (int round = 0; round < 5; ++round) {
        auto usb = std::make_unique<LibusbBackend>();
        QSignalSpy changes(usb.get(), &UsbBackend::devicesChanged);
        const int threadsIdle = threadsOfProcess();
        usb->startWatching();
        // Starting a second time must not start a second watcher.
        usb->startWatching();
        // One event thread where libusb has hot-plug, none when it polls with a timer.
        const int eventThreads = libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG) ? 1 : 0;
        QCOMPARE(threadsOfProcess(), threadsIdle + eventThreads);
        QCOMPARE(usb->scan(), 0);
        QCoreApplication::processEvents();
        usb.reset();
        // No devicesChanged fires with nothing plugged in, even after events are processed and the
        // backend is destroyed.
        QCOMPARE(changes.count(), 0);
        // A joined thread may linger in /proc for a moment while the kernel reaps it.
        QTRY_COMPARE(threadsOfProcess(), threadsBefore);
    }
}

QTEST_GUILESS_MAIN(TestLibusbBackend)
#include "tst_libusbbackend.moc"
