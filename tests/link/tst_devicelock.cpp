#include "devicelock.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/wait.h>
#include <unistd.h>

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

    void heldIsToldWithoutTakingIt()
    {
        QVERIFY(!DeviceLock::heldElsewhere("4-1"));
        DeviceLock holder;
        QVERIFY(holder.take("4-1"));
        QVERIFY(DeviceLock::heldElsewhere("4-1"));
        // Asking took nothing: the holder keeps it, and it is free once let go.
        QVERIFY(DeviceLock::heldElsewhere("4-1"));
        holder.release();
        QVERIFY(!DeviceLock::heldElsewhere("4-1"));
    }

    void lockOfAProgramThatEndedHoldsNothing()
    {
        // A program that took the lock and ended without letting go, as one that crashed.
        const pid_t child = fork();
        if (child == 0) {
            auto *lock = new DeviceLock;
            _exit(lock->take("4-2") ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QVERIFY(QFileInfo::exists(runtime.filePath("t530-usb-4-2.lock")));

        QVERIFY(!DeviceLock::heldElsewhere("4-2"));
        DeviceLock next;
        QVERIFY(next.take("4-2"));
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
