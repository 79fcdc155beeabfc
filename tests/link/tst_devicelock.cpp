#include "devicelock.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestDeviceLock : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir runtime;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    }

    void oneHolderPerPort()
    {
        DeviceLock first;
        DeviceLock second;
        QVERIFY(first.take("1-2"));
        QVERIFY(QFileInfo::exists(runtime.filePath("t530-usb-1-2.lock")));
        // Taking it again for the same port keeps it.
        QVERIFY(first.take("1-2"));
        QVERIFY(!second.take("1-2"));
        // Another port is another controller.
        QVERIFY(second.take("1-3"));

        first.release();
        QVERIFY(!QFileInfo::exists(runtime.filePath("t530-usb-1-2.lock")));
        QVERIFY(second.take("1-2"));
        // Moving to another port lets go of the one held before.
        QVERIFY(first.take("1-3"));
    }

    void goneWithItsHolder()
    {
        {
            DeviceLock held;
            QVERIFY(held.take("2-1.4"));
        }
        DeviceLock next;
        QVERIFY(next.take("2-1.4"));
    }
};

QTEST_GUILESS_MAIN(TestDeviceLock)
#include "tst_devicelock.moc"
