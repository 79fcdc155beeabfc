#include "realclock.h"

#include <QElapsedTimer>
#include <QTest>
#include <ctime>

namespace {

qint64 threadCpuUs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

} // namespace

class TestRealClock : public QObject
{
    Q_OBJECT

private slots:
    void waitsAtLeastTheAskedTime_data()
    {
        QTest::addColumn<qint64>("us");
        QTest::newRow("nothing") << qint64(0);
        QTest::newRow("below the old spin") << qint64(80);
        QTest::newRow("a monitor frame") << qint64(400);
        QTest::newRow("a page program") << qint64(3000);
        QTest::newRow("a sector erase") << qint64(40000);
    }
    void waitsAtLeastTheAskedTime()
    {
        QFETCH(qint64, us);
        RealClock clock;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer wall;
            wall.start();
            const qint64 before = clock.nowUs();
            clock.sleepUs(us);
            QVERIFY2(wall.nsecsElapsed() / 1000 >= us, qPrintable(QString::number(wall.nsecsElapsed() / 1000)));
            QVERIFY(clock.nowUs() - before >= us);
        }
    }

    void negativeWaitReturnsAtOnce()
    {
        RealClock clock;
        QElapsedTimer wall;
        wall.start();
        clock.sleepUs(-5000000);
        QVERIFY(wall.elapsed() < 1000);
    }

    // The monitor's waits are a frame apart, far below a millisecond: the waiting thread must
    // leave the processor to the windows instead of spinning until each frame is due.
    void shortWaitsLeaveTheProcessor()
    {
        RealClock clock;
        constexpr int Waits = 400;
        constexpr qint64 WaitUs = 100;
        const qint64 cpuBefore = threadCpuUs();
        for (int i = 0; i < Waits; ++i)
            clock.sleepUs(WaitUs);
        const qint64 cpuUs = threadCpuUs() - cpuBefore;
        // A spinning wait burns all of the waited time; a sleeping one a wake-up's worth, which a loaded
        // machine makes dearer.
        QVERIFY2(cpuUs < Waits * WaitUs / 2, qPrintable(QString("%1 µs CPU").arg(cpuUs)));
    }

    // The flash's pauses add up to what was asked: a long run of waits lasts at least their sum.
    void waitsAddUp()
    {
        RealClock clock;
        constexpr int Waits = 100;
        constexpr qint64 WaitUs = 2000;
        QElapsedTimer wall;
        wall.start();
        for (int i = 0; i < Waits; ++i)
            clock.sleepUs(WaitUs);
        const qint64 elapsedUs = wall.nsecsElapsed() / 1000;
        // How close to the sum they end is a figure of bench_flash (its pause ratio), not a test.
        QVERIFY(elapsedUs >= Waits * WaitUs);
    }
};

QTEST_GUILESS_MAIN(TestRealClock)
#include "tst_realclock.moc"
