#include "fakeclock.h"
#include "gatepermit.h"
#include "monitorrecorder.h"
#include "monitorsamples.h"
#include "tthread.h"
#include "virtualcontroller.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

namespace {
constexpr int Block = MonitorSamples::MaxSamples;

// A block of the counting signal: sample i of the channel carries i in its high half.
TMonChannel countingBlock(int first)
{
    TMonChannel block{};
    for (int i = 0; i < Block; ++i)
        block.samples[2 * i] = quint16(first + i);
    block.count = 4 * Block;
    return block;
}

// Where the counting signal does not go up by one from a sample to the next.
QList<int> breaks(const QList<qint32> &samples)
{
    QList<int> at;
    for (int i = 1; i < samples.size(); ++i) {
        if (quint16((quint32(samples[i]) >> 16) - (quint32(samples[i - 1]) >> 16)) != 1)
            at.append(i);
    }
    return at;
}
} // namespace

class TestMonitorRecorder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyBlockReachesTheRecordingWhileTheReaderLags();
    void gapsAreKeptWhereTheyHappened();
};

void TestMonitorRecorder::everyBlockReachesTheRecordingWhileTheReaderLags()
{
    FakeClock clock;
    VirtualOptions options;
    options.monitorWave = MonitorSource::Wave::Count;
    VirtualController device(clock, options);
    TThread thread(&device, &clock);
    thread.checkDev();
    thread.wait();
    constexpr int Wanted = 40 * Block;
    MonitorRecorder recorder(thread, 2, Wanted);
    QSignalSpy complete(&recorder, &MonitorRecorder::complete);
    recorder.start();
    // The worker goes on in simulated time, many blocks ahead of a reader that is busy elsewhere.
    QThread::msleep(200);
    QTRY_COMPARE(complete.count(), 1);
    thread.wait();

    QCOMPARE(recorder.samples().size(), Wanted);
    QCOMPARE(breaks(recorder.samples()), QList<int>());
    QVERIFY(recorder.gaps().isEmpty());
    QVERIFY(!recorder.isOn());
}

void TestMonitorRecorder::gapsAreKeptWhereTheyHappened()
{
    // The link stays closed: the test plays the worker.
    FakeClock clock;
    VirtualController device(clock);
    TThread thread(&device, &clock);
    MonitorRecorder recorder(thread, 1, 4 * Block);
    QSignalSpy complete(&recorder, &MonitorRecorder::complete);
    recorder.start();
    TMon *mon = thread.monitor();
    auto arrive = [&](std::initializer_list<int> firsts, int missingAfter) {
        {
            const GatePermit writer(thread.monitorGate(), TThread::MonitorPermits);
            for (int first : firsts)
                mon->push(1, countingBlock(first));
            mon->noteMissing(1, quint64(missingAfter));
        }
        emit thread.monitorRdy(mon);
    };
    arrive({0}, 2);
    arrive({3 * Block, 4 * Block}, 0);
    QCOMPARE(complete.count(), 0);
    arrive({5 * Block, 6 * Block}, 0);
    QCOMPARE(complete.count(), 1);

    QCOMPARE(recorder.samples().size(), 4 * Block);
    QCOMPARE(breaks(recorder.samples()), QList<int>{Block});
    QCOMPARE(recorder.gaps(), (QList<MonitorRecorder::Gap>{{Block, 2 * Block}}));
    QCOMPARE(recorder.lostSamples(), qint64(2 * Block));
    // Enough came: the block beyond what was wanted stays where it was.
    QCOMPARE(mon->size(1), 1);
}

QTEST_GUILESS_MAIN(TestMonitorRecorder)
#include "tst_monitorrecorder.moc"
