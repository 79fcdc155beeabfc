#include "ttrace.h"

#include <QTest>

namespace {
QByteArray bytesOf(const TTraceFrame &frame)
{
    return QByteArray(reinterpret_cast<const char *>(frame.data), frame.count);
}

bool push(TTrace &trace, const QByteArray &bytes, quint32 time = 0)
{
    return trace.push(time, reinterpret_cast<const quint8 *>(bytes.constData()), int(bytes.size()));
}
} // namespace

class TestTTrace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void framesComeOutInOrderAcrossTheRingEnd();
    void fullQueueCountsWhatItRefuses();
    void longFrameIsCut();
    void announcedOnceUntilFoundEmpty();
    void clearForgetsFramesAndDrops();
    void clearedQueueAnnouncesItsNextFrame();
};

void TestTTrace::framesComeOutInOrderAcrossTheRingEnd()
{
    // Room for a little more than one largest frame: the ring wraps often.
    TTrace trace(1500);
    TTraceFrame frame;
    for (int i = 0; i < 200; ++i) {
        const QByteArray bytes = QByteArray(2, '\0') + QByteArray(i % 37, char(i));
        QVERIFY(push(trace, bytes, quint32(i)));
        QVERIFY(push(trace, QByteArray::fromHex("0001")));
        QCOMPARE(trace.size(), 2);
        QVERIFY(trace.take(frame));
        QCOMPARE(frame.msecsOfDay, quint32(i));
        QCOMPARE(bytesOf(frame), bytes);
        QVERIFY(trace.take(frame));
        QCOMPARE(bytesOf(frame), QByteArray::fromHex("0001"));
    }
    QVERIFY(!trace.take(frame));
    QCOMPARE(trace.takeDropped(), quint64(0));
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
    QCOMPARE(trace.takeDropped(), quint64(2));
    QCOMPARE(trace.takeDropped(), quint64(0));

    TTraceFrame frame;
    QVERIFY(trace.take(frame));
    QCOMPARE(bytesOf(frame), big);
    QVERIFY(push(trace, big));
}

void TestTTrace::longFrameIsCut()
{
    TTrace trace;
    QByteArray bytes(1500, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i);
    QVERIFY(push(trace, bytes));
    TTraceFrame frame;
    QVERIFY(trace.take(frame));
    QCOMPARE(bytesOf(frame), bytes.left(TTraceFrame::MaxSize));
}

void TestTTrace::announcedOnceUntilFoundEmpty()
{
    TTrace trace;
    TTraceFrame frame;
    push(trace, "ab");
    QVERIFY(trace.announce());
    push(trace, "cd");
    QVERIFY(!trace.announce());
    // The reader has taken some, not all: the first announcement still stands.
    QVERIFY(trace.take(frame));
    push(trace, "ef");
    QVERIFY(!trace.announce());
    while (trace.take(frame)) {
    }
    push(trace, "gh");
    QVERIFY(trace.announce());
}

void TestTTrace::clearForgetsFramesAndDrops()
{
    TTrace trace(1100);
    push(trace, QByteArray(1000, 'x'));
    push(trace, QByteArray(1000, 'x'));
    trace.clear();
    QVERIFY(trace.isEmpty());
    QCOMPARE(trace.takeDropped(), quint64(0));
    TTraceFrame frame;
    QVERIFY(!trace.take(frame));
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
