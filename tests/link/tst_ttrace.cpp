#include "traceformat.h"
#include "traceframes.h"
#include "ttrace.h"

#include <QTest>

namespace {
// A time of day whose every byte counts: 22:13:20.
constexpr quint32 LateInTheDay = 80000000;

QByteArray bytesOf(const TraceFrames::Frame &frame)
{
    return QByteArray(reinterpret_cast<const char *>(frame.record.data()), qsizetype(frame.record.size()));
}

bool push(TTrace &trace, const QByteArray &bytes, quint32 time = 0)
{
    return trace.push(time, reinterpret_cast<const quint8 *>(bytes.constData()), int(bytes.size()));
}

// The bytes of frame i: no two frames alike, and the channel number changes with i.
QByteArray frameBytes(int i, int size)
{
    QByteArray bytes(size, '\0');
    for (int j = 0; j < size; ++j)
        bytes[j] = char(i + j * 13);
    return bytes;
}

QList<QByteArray> takeAll(TTrace &trace)
{
    TraceFrames taken;
    trace.takeAll(taken);
    QList<QByteArray> frames;
    for (const TraceFrames::Frame &frame : taken)
        frames.append(bytesOf(frame));
    return frames;
}
} // namespace

class TestTTrace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void batchHoldsTheFramesAsTheyCame_data();
    void batchHoldsTheFramesAsTheyCame();
    void framesComeOutInOrderAcrossTheRingEnd();
    void fullQueueCountsWhatItRefuses();
    void batchTakenAgainHoldsOnlyTheNewFrames();
    void announcedOnceUntilTaken();
    void clearForgetsFramesAndDrops();
    void clearedQueueAnnouncesItsNextFrame();
};

void TestTTrace::batchHoldsTheFramesAsTheyCame_data()
{
    QTest::addColumn<int>("capacity");
    // Where in the ring the frames start: those before them are pushed and taken first.
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<int>>("sizes");
    // The frames the queue had room for, by their place in sizes; the others are counted as dropped.
    QTest::addColumn<QList<int>>("kept");

    const int most = TTrace::MaxFrameSize;
    QTest::newRow("empty, one byte, the channel alone, the largest")
        << TTrace::DefaultCapacity << 0 << QList<int>{0, 1, 2, 3, most} << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("longer than the largest is cut")
        << TTrace::DefaultCapacity << 0 << QList<int>{most + 1, 1500, 5} << QList<int>{0, 1, 2};
    QTest::newRow("bytes across the ring's end")
        << 1500 << 1006 << QList<int>{300, 0, 1, 2, 700} << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("a frame's head across the ring's end")
        << 1500 << 1497 << QList<int>{2, 1, 0, most} << QList<int>{0, 1, 2, 3};
    QTest::newRow("full queue refuses and counts")
        << 1500 << 0 << QList<int>{1000, 1000, most, 100, 400} << QList<int>{0, 3};
    QTest::newRow("full queue across the ring's end")
        << 1500 << 1206 << QList<int>{800, 0, 900, 600, 1} << QList<int>{0, 1, 3, 4};
}

void TestTTrace::batchHoldsTheFramesAsTheyCame()
{
    QFETCH(int, capacity);
    QFETCH(int, start);
    QFETCH(QList<int>, sizes);
    QFETCH(QList<int>, kept);

    TTrace trace(capacity);
    // Each frame takes its bytes and a head of six in the ring.
    QList<QByteArray> before;
    for (int left = start; left > 0; left -= int(before.last().size()) + 6) {
        before.append(QByteArray(std::min(left - 6, int(TTrace::MaxFrameSize)), 'x'));
        QVERIFY(push(trace, before.last()));
    }
    QCOMPARE(takeAll(trace), before);
    for (int i = 0; i < sizes.size(); ++i)
        QCOMPARE(push(trace, frameBytes(i, sizes[i]), quint32(LateInTheDay + i)), kept.contains(i));
    QCOMPARE(trace.size(), kept.size());

    TraceFrames taken;
    trace.takeAll(taken);
    QVERIFY(trace.isEmpty());
    QCOMPARE(taken.size(), kept.size());
    QCOMPARE(taken.dropped(), quint64(sizes.size() - kept.size()));
    int at = 0;
    for (const TraceFrames::Frame &frame : taken) {
        const int i = kept[at++];
        const QByteArray bytes = frameBytes(i, std::min(sizes[i], int(TTrace::MaxFrameSize)));
        QCOMPARE(frame.msecsOfDay, quint32(LateInTheDay + i));
        QCOMPARE(bytesOf(frame), bytes);
        const int channel = bytes.size() < 2 ? TraceFormat::NoChannel : quint8(bytes[0]) << 8 | quint8(bytes[1]);
        QCOMPARE(frame.channel, channel);
    }
    QCOMPARE(at, kept.size());
}

void TestTTrace::framesComeOutInOrderAcrossTheRingEnd()
{
    // Room for a little more than one largest frame: the ring wraps often.
    TTrace trace(1500);
    TraceFrames taken;
    for (int i = 0; i < 200; ++i) {
        const QByteArray bytes = QByteArray(2, '\0') + QByteArray(i % 37, char(i));
        QVERIFY(push(trace, bytes, quint32(i)));
        QVERIFY(push(trace, QByteArray::fromHex("0001")));
        QCOMPARE(trace.size(), 2);
        trace.takeAll(taken);
        QCOMPARE(taken.size(), 2);
        QCOMPARE(taken.at(0).msecsOfDay, quint32(i));
        QCOMPARE(bytesOf(taken.at(0)), bytes);
        QCOMPARE(bytesOf(taken.at(1)), QByteArray::fromHex("0001"));
        QCOMPARE(taken.at(1).channel, 1);
    }
    trace.takeAll(taken);
    QVERIFY(taken.isEmpty());
    QCOMPARE(taken.dropped(), quint64(0));
}

void TestTTrace::fullQueueCountsWhatItRefuses()
{
    TTrace trace(1500);
    const QByteArray big(1000, 'x');
    QVERIFY(push(trace, big));
    QVERIFY(!push(trace, big));
    QVERIFY(!push(trace, big));
    // A smaller frame still fits behind the first.
    QVERIFY(push(trace, QByteArray(100, 'y')));
    QCOMPARE(trace.size(), 2);
    // A frame that never arrived whole counts with the refused ones.
    trace.noteLost();

    TraceFrames taken;
    trace.takeAll(taken);
    QCOMPARE(taken.size(), 2);
    QCOMPARE(taken.dropped(), quint64(3));
    QVERIFY(push(trace, big));
    trace.takeAll(taken);
    QCOMPARE(taken.dropped(), quint64(0));
    QCOMPARE(bytesOf(taken.at(0)), big);
}

void TestTTrace::batchTakenAgainHoldsOnlyTheNewFrames()
{
    TTrace trace;
    TraceFrames taken;
    for (int i = 0; i < 50; ++i)
        push(trace, frameBytes(i, 600));
    trace.takeAll(taken);
    QCOMPARE(taken.size(), 50);

    push(trace, "ab", 7);
    trace.takeAll(taken);
    QCOMPARE(taken.size(), 1);
    QCOMPARE(taken.at(0).msecsOfDay, quint32(7));
    QCOMPARE(bytesOf(taken.at(0)), QByteArray("ab"));
}

void TestTTrace::announcedOnceUntilTaken()
{
    TTrace trace;
    push(trace, "ab");
    QVERIFY(trace.announce());
    push(trace, "cd");
    QVERIFY(!trace.announce());
    QCOMPARE(takeAll(trace), (QList<QByteArray>{"ab", "cd"}));
    push(trace, "ef");
    QVERIFY(trace.announce());
    push(trace, "gh");
    QVERIFY(!trace.announce());
    // A reader that found nothing new still leaves the next frame to be announced.
    takeAll(trace);
    QVERIFY(takeAll(trace).isEmpty());
    push(trace, "ij");
    QVERIFY(trace.announce());
}

void TestTTrace::clearForgetsFramesAndDrops()
{
    TTrace trace(1100);
    push(trace, QByteArray(1000, 'x'));
    push(trace, QByteArray(1000, 'x'));
    trace.clear();
    QVERIFY(trace.isEmpty());
    TraceFrames taken;
    trace.takeAll(taken);
    QVERIFY(taken.isEmpty());
    QCOMPARE(taken.dropped(), quint64(0));
}

void TestTTrace::clearedQueueAnnouncesItsNextFrame()
{
    // A window closed while the trace ran: the frames announced to it are never taken, and the
    // switch that follows clears them. The next run's first frame must be announced again.
    TTrace trace;
    push(trace, "ab");
    QVERIFY(trace.announce());
    trace.clear();
    push(trace, "cd");
    QVERIFY(trace.announce());
}

QTEST_APPLESS_MAIN(TestTTrace)
#include "tst_ttrace.moc"
