/*
 * Tests FaultyBackend, which wraps a UsbBackend and turns chosen transfers into failures, short or
 * empty reads, time-outs or slow transfers. Rig builds a FakeClock and a VirtualController and
 * puts the wrapper around them. traffic drives write and read pairs of one identity request
 * through any backend, so odd transfer numbers are writes and even ones reads. Faults are planned
 * for a given transfer number or drawn at seeded Rates, and faults() records each with its
 * transfer number and kind. The fake clock lets the tests measure how long time-outs and slow
 * transfers wait.
 */
#include "devicesession.h"
#include "fakeclock.h"
#include "faultybackend.h"
#include "virtualcontroller.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <cerrno>

using namespace DeviceSession;

namespace {
// A virtual controller behind a fault wrapper, opened for commands.
struct Rig
{
    // Members are built in declaration order, clock then device, so both exist when faulty is
    // constructed from them.
    explicit Rig(quint32 seed) : faulty(device, clock, seed) {}

    FakeClock clock;
    VirtualController device{clock};
    FaultyBackend faulty;
};

// Identity exchanges; returns the results of every transfer in order.
QList<int> traffic(UsbBackend &backend, int exchanges)
{
    QList<int> results;
    const QByteArray request = packet(0, 3, 0);
    QByteArray buffer(64, '\0');
    for (int i = 0; i < exchanges; ++i) {
        // Each write result is appended before its read result, so transfer n sits at index n - 1.
        results.append(backend.bulkWrite(0x01, request.constData(), int(request.size()), 1000));
        results.append(backend.bulkRead(0x81, buffer.data(), int(buffer.size()), 1000));
    }
    return results;
}

// Gives each fault kind a 5% chance and slow transfers 20 ms, so the seeded runs in
// sameSeedGivesTheSameFaults draw a mix of kinds.
FaultyBackend::Rates mixedRates()
{
    FaultyBackend::Rates rates;
    rates.fail = 0.05;
    rates.shortRead = 0.05;
    rates.emptyRead = 0.05;
    rates.timeOut = 0.05;
    rates.slow = 0.05;
    rates.slowMs = 20;
    return rates;
}
} // namespace

class TestFaultyBackend : public QObject
{
    Q_OBJECT

private slots:
    void failsExactlyTheNthTransfer_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("result");
        QTest::newRow("first write") << 1 << -EIO;
        QTest::newRow("first read") << 2 << -EPIPE;
        QTest::newRow("third write") << 5 << -ENXIO;
        QTest::newRow("last read") << 8 << -EIO;
    }

    void failsExactlyTheNthTransfer()
    {
        QFETCH(int, n);
        QFETCH(int, result);
        Rig rig(1);
        QVERIFY(openNormal(rig.faulty));
        rig.faulty.failTransfer(n, result);
        const QList<int> results = traffic(rig.faulty, 4);
        // An odd n is a write; a failed write never delivers its command, so the read right after
        // it, at index n, times out.
        const bool write = n % 2 == 1;
        for (int i = 0; i < results.size(); ++i) {
            if (i + 1 == n)
                QCOMPARE(results[i], result);
            else if (write && i == n)
                QCOMPARE(results[i], -ETIMEDOUT); // the command never arrived, so no reply came
            else
                QVERIFY2(results[i] > 0, qPrintable(QString("transfer %1: %2").arg(i + 1).arg(results[i])));
        }
        // A planned failure still counts as a transfer and is the only fault logged, under its
        // number.
        QCOMPARE(rig.faulty.transferCount(), 8);
        QCOMPARE(rig.faulty.faults().size(), 1);
        QCOMPARE(rig.faulty.faults().first().transfer, n);
    }

    void failedWriteNeverReachesTheDevice()
    {
        Rig rig(1);
        QVERIFY(openNormal(rig.faulty));
        rig.faulty.failTransfer(1, -EIO);
        traffic(rig.faulty, 1);
        QVERIFY(rig.device.commands().isEmpty());
    }

    void sameSeedGivesTheSameFaults()
    {
        Rig first(42);
        Rig second(42);
        Rig other(43);
        for (Rig *rig : {&first, &second, &other}) {
            QVERIFY(openNormal(rig->faulty));
            rig->faulty.setRates(mixedRates());
            traffic(rig->faulty, 100);
        }
        // More than five faults are required so that two equal logs say something; seed 43 must
        // then differ.
        QVERIFY(first.faulty.faults().size() > 5);
        QCOMPARE(first.faulty.faults(), second.faulty.faults());
        QVERIFY(first.faulty.faults() != other.faulty.faults());
    }

    void shortAndEmptyReads_data()
    {
        QTest::addColumn<bool>("empty");
        QTest::newRow("short") << false;
        QTest::newRow("empty") << true;
    }

    void shortAndEmptyReads()
    {
        QFETCH(bool, empty);
        Rig rig(5);
        QVERIFY(openNormal(rig.faulty));
        FaultyBackend::Rates rates;
        (empty ? rates.emptyRead : rates.shortRead) = 1;
        rig.faulty.setRates(rates);
        const QList<int> results = traffic(rig.faulty, 20);
        for (int i = 0; i < results.size(); i += 2) {
            QCOMPARE(results[i], 8);
            if (empty)
                QCOMPARE(results[i + 1], 0);
            else
                QVERIFY(results[i + 1] >= 1 && results[i + 1] < 8 + 14);
        }
    }

    void cutsExactlyTheNthRead()
    {
        Rig rig(1);
        QVERIFY(openNormal(rig.faulty));
        // Transfer 4 is the second read and is cut to 3 bytes; transfer 5 is a write, so the cut
        // planned for it is ignored and not logged.
        rig.faulty.cutTransfer(4, 3);
        // A cut planned for a write leaves it whole.
        rig.faulty.cutTransfer(5, 3);
        const QList<int> results = traffic(rig.faulty, 3);
        QCOMPARE(results, (QList<int>{8, 22, 8, 3, 8, 22}));
        QCOMPARE(rig.faulty.faults().size(), 1);
        QCOMPARE(rig.faulty.faults().first().kind, FaultyBackend::Kind::ShortRead);
    }

    void timeOutWaitsTheWholeTimeOut()
    {
        Rig rig(5);
        QVERIFY(openNormal(rig.faulty));
        FaultyBackend::Rates rates;
        rates.timeOut = 1;
        rig.faulty.setRates(rates);
        const QByteArray request = packet(0, 3, 0);
        // With a certain time-out the fake clock runs the full 700 ms before -ETIMEDOUT returns,
        // and the device sees no command.
        QCOMPARE(rig.faulty.bulkWrite(0x01, request.constData(), int(request.size()), 700), -ETIMEDOUT);
        QCOMPARE(rig.clock.nowUs(), 700'000);
        QVERIFY(rig.device.commands().isEmpty());
    }

    void slowTransfersStillGoThrough()
    {
        Rig rig(5);
        QVERIFY(openNormal(rig.faulty));
        FaultyBackend::Rates rates;
        rates.slow = 1;
        rates.slowMs = 40;
        rig.faulty.setRates(rates);
        // Both transfers of the exchange are slowed by 40 ms, 80 ms in all, yet still return their
        // full sizes.
        QCOMPARE(traffic(rig.faulty, 1), (QList<int>{8, 8 + 14}));
        QCOMPARE(rig.clock.nowUs(), 80'000);
    }

    void evenRatesShareTheRateAmongTheKinds()
    {
        Rig rig(11);
        QVERIFY(openNormal(rig.faulty));
        // evenRates(0.5) shares 0.5 among the five kinds, 0.1 each; the bounds 50 to 110 leave
        // room for chance around the expected 80.
        rig.faulty.setRates(FaultyBackend::evenRates(0.5));
        traffic(rig.faulty, 400);
        QMap<FaultyBackend::Kind, int> kinds;
        for (const FaultyBackend::Fault &fault : rig.faulty.faults())
            ++kinds[fault.kind];
        // About 80 draws of each kind in 800 transfers; short and empty reads hit only the reads.
        QCOMPARE(kinds.size(), 5);
        for (FaultyBackend::Kind kind :
             {FaultyBackend::Kind::Fail, FaultyBackend::Kind::TimeOut, FaultyBackend::Kind::Slow})
            QVERIFY2(kinds[kind] > 50 && kinds[kind] < 110, qPrintable(QString::number(kinds[kind])));
        QVERIFY(kinds[FaultyBackend::Kind::ShortRead] > 20);
        QVERIFY(kinds[FaultyBackend::Kind::EmptyRead] > 20);
    }

    void ownsTheBackendItWraps()
    {
        FakeClock clock;
        // The QPointer turns null when the controller is deleted, which can only happen through
        // the wrapper once ownership has moved into it.
        auto device = std::make_unique<VirtualController>(clock);
        const QPointer<VirtualController> watched(device.get());
        auto faulty = std::make_unique<FaultyBackend>(std::move(device), clock, 1);
        QVERIFY(openNormal(*faulty));
        QCOMPARE(traffic(*faulty, 1), (QList<int>{8, 8 + 14}));
        faulty.reset();
        QVERIFY(watched.isNull());
    }

    void forwardsDeviceChanges()
    {
        Rig rig(1);
        // Unplugging the wrapped device emits devicesChanged on the wrapper once, and scan then
        // finds no device.
        QSignalSpy changes(&rig.faulty, &UsbBackend::devicesChanged);
        rig.device.unplug();
        QCOMPARE(changes.size(), 1);
        QCOMPARE(rig.faulty.scan(), 0);
    }
};

QTEST_GUILESS_MAIN(TestFaultyBackend)
#include "tst_faultybackend.moc"
