// A link lost to a transfer fault comes back from a clean state: the next presence check opens the
// controller again, agrees the packet size and reads the identity before anything else, and what the
// broken exchange left behind never answers a later request.
#include "fakeclock.h"
#include "faultybackend.h"
#include "pkt.h"
#include "tdev.h"
#include "tthread.h"
#include "virtualcontroller.h"

#include <QSignalSpy>
#include <QTest>
#include <cerrno>
#include <memory>

namespace {
constexpr quint8 StartUpOp = 2;
constexpr quint8 IdentityOp = 3;
} // namespace

class TestReconnection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanStartAfterEachFault_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("failed write") << "write";
        QTest::newRow("failed read") << "read";
        QTest::newRow("late reply") << "late";
    }

    void cleanStartAfterEachFault()
    {
        QFETCH(QString, fault);
        FakeClock clock;
        VirtualController device(clock);
        FaultyBackend usb(device, clock, 7);
        TThread thread(&usb, &clock);
        QSignalSpy conn(&thread, &TThread::conn);
        QSignalSpy mes(&thread, &TThread::mes);
        QSignalSpy read(&thread, &TThread::readStp);
        thread.checkDev();
        thread.wait();
        QCOMPARE(conn.count(), 1);

        // A counter poll breaks the link half-way through its exchange.
        thread.addReport(0, 0);
        thread.wait();
        if (fault == "write")
            usb.failTransfer(usb.transferCount() + 1, -EIO);
        else if (fault == "read")
            usb.failTransfer(usb.transferCount() + 2, -EIO);
        else
            device.setReplyDelayMs(20000);
        thread.pollReport();
        thread.wait();
        QCOMPARE(conn.count(), 2);
        QCOMPARE(conn.last().at(0).toBool(), false);
        QVERIFY(mes.last().at(0).toString().startsWith("Связь с контроллером потеряна: "));
        device.setReplyDelayMs(0);

        // Looked for again, it starts over as at start-up.
        const qsizetype before = device.commands().size();
        thread.checkDev();
        thread.wait();
        QCOMPARE(conn.count(), 3);
        QCOMPARE(conn.last().at(0).toBool(), true);
        const QList<Pkt> after = device.commands().mid(before);
        QVERIFY(after.size() >= 2);
        QCOMPARE(after.at(0).Op, StartUpOp);
        QCOMPARE(after.at(1).Op, IdentityOp);
        QCOMPARE(thread.report()->ident[0], quint16(TDev::ModelLT));

        // And the next job gets its own replies: the configuration comes whole and right.
        thread.readDev();
        thread.wait();
        QCOMPARE(read.count(), 1);
        std::unique_ptr<TDev> dev(read.at(0).at(0).value<TDev *>());
        QCOMPARE(dev->modelWord(), quint16(TDev::ModelLT));
        QCOMPARE(dev->identifiers()[0], quint8(device.flash(0x60000, 1).at(0)));
    }
};

QTEST_GUILESS_MAIN(TestReconnection)
#include "tst_reconnection.moc"
