/*
 * Checks how MonitorStream joins device reads into frames of FrameSize bytes. For each step, the
 * read's bytes are copied to end() first, and then take() gets the read's result and whether it
 * ran out its time-out. take() answers Pending, Whole or Broken. The test keeps its own copy of
 * every byte since the last finished frame. After Whole or Broken it checks the channel, the size
 * and that room is back to a full frame, and for Whole it also compares the frame byte for byte.
 */
#include "monitorstream.h"

#include <QTest>
#include <cerrno>
#include <cstring>

namespace {
// A frame of a channel whose every byte after the channel number tells the frame and its place.
QByteArray frame(quint8 channel, quint8 mark)
{
    // Byte 0 stays zero and byte 1 names the channel. Each later byte is mark + 7 × its place,
    // wrapping at 256, so bytes copied to a wrong place or taken from another frame do not compare
    // equal.
    QByteArray bytes(MonitorStream::FrameSize, '\0');
    bytes[1] = char(channel);
    for (int i = 2; i < bytes.size(); ++i)
        bytes[i] = char(mark + i * 7);
    return bytes;
}

// One read: the bytes it brings (a result of their size) or a bare result, and whether it ran out its time-out.
struct Read
{
    QByteArray bytes;
    // Either the number of bytes brought or a negative errno for a failed read.
    int result;
    // True when the transfer was cut by its time-out rather than ending short.
    bool ranOut;
};

Read bytesRead(const QByteArray &bytes, bool ranOut = false)
{
    return {bytes, int(bytes.size()), ranOut};
}

Read failedRead(int result)
{
    // A failed read brings no bytes, only its negative result.
    return {{}, result, false};
}

struct Step
{
    Read read;
    MonitorStream::Outcome outcome;
    int channel;
};
} // namespace

// Lets QFETCH carry a whole list of steps as one column value.
Q_DECLARE_METATYPE(QList<Step>)

class TestMonitorStream : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsMakeFramesOrDropThem_data();
    void readsMakeFramesOrDropThem();
};

void TestMonitorStream::readsMakeFramesOrDropThem_data()
{
    using O = MonitorStream::Outcome;
    QTest::addColumn<QList<Step>>("steps");
    const QByteArray a = frame(1, 10);
    const QByteArray b = frame(3, 90);
    // Expected wherever no frame has finished yet, or when a broken piece was too short to hold
    // byte 1.
    const int none = MonitorStream::NoChannel;

    QTest::newRow("whole frames") << QList<Step>{{bytesRead(a), O::Whole, 1}, {bytesRead(b), O::Whole, 3}};
    // The pieces that ran out their time-out keep the frame open, and so does a -ETIMEDOUT in the
    // middle. The last piece takes the bytes from 576 to the end, which completes the frame.
    QTest::newRow("rest after a read that ran out its time-out")
        << QList<Step>{{bytesRead(a.left(512), true), O::Pending, none},
                       {failedRead(-ETIMEDOUT), O::Pending, none},
                       {bytesRead(a.mid(512, 64), true), O::Pending, none},
                       {bytesRead(a.mid(576)), O::Whole, 1}};
    // The rest of the frame was lost on the way: the next read is a frame of its own.
    QTest::newRow("short read") << QList<Step>{{bytesRead(a.left(300)), O::Broken, 1}, {bytesRead(b), O::Whole, 3}};
    // A short read that did not run out its time-out, after an open piece, breaks the frame. The
    // channel still comes from the first piece.
    QTest::newRow("short read in the rest") << QList<Step>{{bytesRead(a.left(128), true), O::Pending, none},
                                                           {bytesRead(a.mid(128, 100)), O::Broken, 1},
                                                           {bytesRead(b), O::Whole, 3}};
    // A transfer cut by its time-out hands over whole packets only.
    QTest::newRow("ran out on a broken packet")
        << QList<Step>{{bytesRead(a.left(300), true), O::Broken, 1}, {bytesRead(b), O::Whole, 3}};
    // While a frame is open, an empty read or a failed one breaks it. At a frame start, empty
    // reads, time-outs and -EPIPE all leave the stream Pending.
    QTest::newRow("empty read in the rest")
        << QList<Step>{{bytesRead(a.left(64), true), O::Pending, none}, {bytesRead({}), O::Broken, 1}};
    QTest::newRow("failed read in the rest")
        << QList<Step>{{bytesRead(a.left(64), true), O::Pending, none}, {failedRead(-EOVERFLOW), O::Broken, 1}};
    // The channel is byte 1, so a single byte cannot name it.
    QTest::newRow("one byte names no channel")
        << QList<Step>{{bytesRead(a.left(1)), O::Broken, none}, {bytesRead(b), O::Whole, 3}};
    QTest::newRow("nothing at a frame start") << QList<Step>{{bytesRead({}), O::Pending, none},
                                                             {failedRead(-ETIMEDOUT), O::Pending, none},
                                                             {failedRead(-EPIPE), O::Pending, none},
                                                             {bytesRead(b), O::Whole, 3}};
}

void TestMonitorStream::readsMakeFramesOrDropThem()
{
    QFETCH(QList<Step>, steps);
    MonitorStream stream;
    QByteArray collected;
    for (int i = 0; i < steps.size(); ++i) {
        const Step &step = steps[i];
        // A read may only fill what is left of the frame buffer.
        QVERIFY(step.read.bytes.size() <= stream.room());
        // The bytes land at end() before take() is called, as a device read would leave them.
        std::memcpy(stream.end(), step.read.bytes.constData(), size_t(step.read.bytes.size()));
        collected += step.read.bytes;
        const MonitorStream::Outcome outcome = stream.take(step.read.result, step.read.ranOut);
        QVERIFY2(outcome == step.outcome, qPrintable(QString("read %1").arg(i)));
        // While pending, the stream reports it is collecting exactly when some bytes have arrived
        // since the last frame.
        if (outcome == MonitorStream::Outcome::Pending) {
            QCOMPARE(stream.collecting(), !collected.isEmpty());
            continue;
        }
        QCOMPARE(stream.channel(), step.channel);
        // The size counts every byte of the frame, including the bytes of a broken one.
        QCOMPARE(stream.size(), int(collected.size()));
        QVERIFY(!stream.collecting());
        // A finished or dropped frame gives back the whole buffer for the next one.
        QCOMPARE(stream.room(), int(MonitorStream::FrameSize));
        if (outcome == MonitorStream::Outcome::Whole)
            QCOMPARE(QByteArray(reinterpret_cast<const char *>(stream.frame()), MonitorStream::FrameSize), collected);
        // Each frame is compared only with its own reads.
        collected.clear();
    }
}

QTEST_APPLESS_MAIN(TestMonitorStream)
#include "tst_monitorstream.moc"
