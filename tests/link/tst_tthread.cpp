#include "fakeclock.h"
#include "faultybackend.h"
#include "gatepermit.h"
#include "monitorsamples.h"
#include "recordingbackend.h"
#include "scripteddevice.h"
#include "tmem.h"
#include "traceframes.h"
#include "transferfault.h"
#include "tthread.h"
#include "virtualcontroller.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <atomic>

namespace {

QByteArray bytesOf(const TraceFrames::Frame &frame)
{
    return QByteArray(reinterpret_cast<const char *>(frame.record.data()), qsizetype(frame.record.size()));
}

// A worker on a virtual controller with simulated time; the spies record what
// the worker emits. settle() waits until the worker has served its queue.
struct Rig
{
    explicit Rig(const VirtualOptions &options = {}) : device(clock, options), usb(device), thread(&usb, &clock) {}

    void connectLink()
    {
        thread.checkDev();
        settle();
        QCOMPARE(conn.count(), 1);
        QCOMPARE(conn.at(0).at(0).toBool(), true);
        usb.clear();
        mes.clear();
        conn.clear();
    }
    void settle() { thread.wait(); }
    QStringList messages() const
    {
        QStringList out;
        for (const auto &args : mes)
            out.append(args.at(0).toString());
        return out;
    }
    QList<bool> flags(const QSignalSpy &spy) const
    {
        QList<bool> out;
        for (const auto &args : spy)
            out.append(args.at(0).toBool());
        return out;
    }

    FakeClock clock;
    VirtualController device;
    RecordingBackend usb;
    TThread thread;
    QSignalSpy mes{&thread, &TThread::mes};
    QSignalSpy conn{&thread, &TThread::conn};
    QSignalSpy tmr{&thread, &TThread::reportTmr};
    QSignalSpy rdy{&thread, &TThread::reportRdy};
};

} // namespace

class TestTThread : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void announcesAndReadsIdentity();
    void controllerWithoutIdentityIsLetGo();
    void unplugIsReportedOnce();
    void unplugWhilePollingCounters();
    void reportTimerFollowsTheFirstAndLastReport();
    void pollReadsOnlyTheMaskedBlocks();
    void resetReportSequences_data();
    void resetReportSequences();
    void unknownCodeIsDiscarded();
    void requestsAfterAnIdleWorkerAreServed();
    void liveWriteSendsTheHighByteOfAnOddLength();
    void monitorDropsFramesOfChannelsSwitchedOff();
    void monitorStreamLostEndsTheLink_data();
    void monitorStreamLostEndsTheLink();
    void monitorFrameThatLostBytesIsDropped_data();
    void monitorFrameThatLostBytesIsDropped();
    void traceFetchHeaderAndData();
    void emptyTraceReplyIsPolledAgain();
    void traceReplyCutOnItsWayIsNoFrame();
    void traceAndMonitorBothKeepUp();
    void traceFramesCutToTheRecord();
    void bootStreamGoesOutInChunks();
    void bootStreamRefusedWhileConnected();
};

void TestTThread::announcesAndReadsIdentity()
{
    VirtualOptions options;
    options.model = 0x0401;
    Rig rig(options);
    rig.thread.checkDev();
    rig.settle();
    QCOMPARE(rig.messages(), QStringList{"Контроллер KORA T-530A подключен к шине USB"});
    QCOMPARE(rig.flags(rig.conn), QList<bool>{true});
    QCOMPARE(rig.thread.report()->ident[0], quint16(0x0401));
    QCOMPARE(rig.thread.report()->ident[1], quint16(0x0104));
}

void TestTThread::controllerWithoutIdentityIsLetGo()
{
    FakeClock clock;
    ScriptedDevice device;
    const auto standard = device.answer;
    bool whole = false;
    device.answer = [&](const Pkt &request, const QByteArray &data) {
        if (request.Id == 0 && request.Op == 3 && !whole)
            return ScriptedDevice::reply(0, 3, 0, QByteArray::fromHex("0401010400010002"));
        return standard(request, data);
    };
    TThread thread(&device, &clock);
    QSignalSpy mes(&thread, &TThread::mes);
    QSignalSpy conn(&thread, &TThread::conn);
    thread.checkDev();
    thread.wait();

    QCOMPARE(conn.count(), 2);
    QCOMPARE(conn.at(0).at(0).toBool(), true);
    QCOMPARE(conn.at(1).at(0).toBool(), false);
    QCOMPARE(mes.count(), 4);
    QCOMPARE(mes.at(1).at(0).toString(), QString("Ошибка приема идентификатора устройства"));
    QCOMPARE(mes.at(2).at(0).toString(), QString("Контроллер KORA T-530A отключен от шины USB"));
    QCOMPARE(mes.at(3).at(0).toString(),
             QString("Связь с контроллером потеряна: контроллер не сообщил свою модель и версию ПО"));

    // The next presence check opens the controller again.
    whole = true;
    thread.checkDev();
    thread.wait();
    QCOMPARE(device.opens, 2);
    QCOMPARE(conn.count(), 3);
    QCOMPARE(conn.at(2).at(0).toBool(), true);
    QCOMPARE(thread.report()->ident[0], quint16(0x0400));
    QCOMPARE(thread.report()->ident[1], quint16(0x0104));
}

void TestTThread::unplugIsReportedOnce()
{
    Rig rig;
    rig.connectLink();
    rig.device.unplug();
    rig.thread.checkDev();
    rig.settle();
    // The line of record (with its Cyrillic А), then what it means to a technician.
    QCOMPARE(rig.messages(), (QStringList{"Контроллер KORA T-530А отключен от шины USB",
                                          "Связь с контроллером потеряна: контроллер отключен от шины USB"}));
    QCOMPARE(rig.flags(rig.conn), QList<bool>{false});

    rig.thread.checkDev();
    rig.settle();
    QCOMPARE(rig.mes.count(), 2);
    QCOMPARE(rig.conn.count(), 1);

    // Plugged back, the next check connects again.
    rig.device.plug();
    rig.thread.checkDev();
    rig.settle();
    QCOMPARE(rig.flags(rig.conn), (QList<bool>{false, true}));
}

void TestTThread::unplugWhilePollingCounters()
{
    Rig rig;
    rig.connectLink();
    rig.thread.addReport(0, 0);
    rig.thread.pollReport();
    rig.settle();
    QCOMPARE(rig.rdy.count(), 1);

    rig.device.unplug();
    rig.thread.pollReport();
    rig.settle();
    const QStringList lines = rig.messages();
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[0].startsWith("Ошибка передачи команды: 0 ошибка=-"), qPrintable(lines[0]));
    QCOMPARE(lines[1], QString("Контроллер KORA T-530A отключен от шины USB"));
    QVERIFY2(lines[2].startsWith("Связь с контроллером потеряна: "), qPrintable(lines[2]));
    QCOMPARE(rig.flags(rig.conn), QList<bool>{false});
    QCOMPARE(rig.rdy.count(), 1);

    // The masks went with the link: the next tick polls nothing.
    rig.usb.clear();
    rig.thread.pollReport();
    rig.settle();
    QVERIFY(rig.usb.transfers().isEmpty());
}

void TestTThread::reportTimerFollowsTheFirstAndLastReport()
{
    Rig rig;
    // Nothing is registered while the link is closed.
    rig.thread.addReport(1, 2);
    rig.settle();
    QCOMPARE(rig.tmr.count(), 0);

    rig.connectLink();
    rig.thread.addReport(1, 2);
    rig.thread.addReport(2, 0);
    rig.settle();
    QCOMPARE(rig.flags(rig.tmr), QList<bool>{true});
    rig.thread.removeReport(1, 2);
    rig.settle();
    QCOMPARE(rig.tmr.count(), 1);
    rig.thread.removeReport(2, 0);
    rig.settle();
    QCOMPARE(rig.flags(rig.tmr), (QList<bool>{true, false}));
}

void TestTThread::pollReadsOnlyTheMaskedBlocks()
{
    Rig rig;
    rig.connectLink();
    rig.thread.addReport(1, 3);
    rig.settle();
    rig.usb.clear();
    rig.tmr.clear();
    rig.thread.pollReport();
    rig.settle();

    QList<QByteArray> sent;
    for (const auto &t : rig.usb.transfers()) {
        if (t.write)
            sent.append(t.bytes);
    }
    QCOMPARE(sent,
             (QList<QByteArray>{QByteArray::fromHex("0003020300000000"), QByteArray::fromHex("0008020300000000")}));
    QCOMPARE(rig.rdy.count(), 1);
    QCOMPARE(rig.flags(rig.tmr), QList<bool>{true});
    // The channel counters arrived in host order: the virtual controller's connection count is running.
    QVERIFY(rig.thread.report()->link[3].word[0] > 0);
}

void TestTThread::resetReportSequences_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<QByteArray>>("headers");

    // A reset sets Id, Op and Ch only: the first one carries the lengths of the identity
    // reply before it (WdS 0, RdS 14), the next ones those of the empty reset replies.
    QTest::newRow("general") << 0 << 0
                             << QList<QByteArray>{QByteArray::fromHex("000004000000000E"),
                                                  QByteArray::fromHex("0005000000000000"),
                                                  QByteArray::fromHex("0001020000000000")};
    QTest::newRow("channel") << 1 << 5
                             << QList<QByteArray>{QByteArray::fromHex("000301050000000E"),
                                                  QByteArray::fromHex("0008010500000000")};
    QTest::newRow("radio") << 2 << 1 << QList<QByteArray>{QByteArray::fromHex("000601010000000E")};
    QTest::newRow("unknown kind") << 3 << 0 << QList<QByteArray>{};
}

void TestTThread::resetReportSequences()
{
    QFETCH(int, kind);
    QFETCH(int, index);
    QFETCH(QList<QByteArray>, headers);

    Rig rig;
    rig.connectLink();
    rig.thread.resetReport(quint8(kind), quint8(index));
    rig.settle();
    QList<QByteArray> sent;
    for (const auto &t : rig.usb.transfers()) {
        if (t.write)
            sent.append(t.bytes);
    }
    QCOMPARE(sent, headers);
}

void TestTThread::unknownCodeIsDiscarded()
{
    Rig rig;
    rig.connectLink();
    QSignalSpy err(rig.thread.mem(TThread::MemDev), &TMem::Err);
    rig.thread.append(9, 1, 2, QByteArray("data"));
    rig.thread.append(27);
    rig.settle();
    QVERIFY(rig.usb.transfers().isEmpty());
    QCOMPARE(rig.mes.count(), 0);
    QCOMPARE(err.count(), 0);

    // The queue goes on after it.
    rig.thread.addReport(0, 0);
    rig.settle();
    QCOMPARE(rig.tmr.count(), 1);
}

void TestTThread::requestsAfterAnIdleWorkerAreServed()
{
    // Each request arrives just as the worker finishes the previous one and goes idle; none may be
    // left waiting. The gap between the worker letting go of the queue and its thread ending is
    // too short to be hit on purpose: this sweeps the arrival time across the worker's way out.
    Rig rig;
    rig.connectLink();
    rig.thread.addReport(0, 0);
    rig.settle();
    QElapsedTimer delay;
    for (int i = 1; i <= 2000; ++i) {
        rig.thread.pollReport();
        // Spin rather than sleep, then hold back a little longer each round.
        QDeadlineTimer deadline(2000);
        while (rig.tmr.count() < i + 1 && !deadline.hasExpired())
            QThread::yieldCurrentThread();
        QCOMPARE(rig.rdy.count(), i);
        delay.start();
        while (delay.nsecsElapsed() < (i % 40) * 1000)
            ;
    }
}

void TestTThread::liveWriteSendsTheHighByteOfAnOddLength()
{
    Rig rig;
    rig.connectLink();
    const quint16 amplifier = 0x1234;
    const quint16 decoder[3] = {0x0102, 0x0304, 0x0506};
    rig.thread.testCodec(0, 1, &amplifier, 1);
    rig.thread.testDecoder(0, 6, decoder, 6);
    rig.settle();

    const auto writes = rig.device.liveWrites();
    QCOMPARE(writes.size(), 2);
    QCOMPARE(writes[0].id, quint16(11));
    QCOMPARE(writes[0].ch, quint8(1));
    QCOMPARE(writes[0].data, QByteArray::fromHex("12"));
    QCOMPARE(writes[1].id, quint16(8));
    QCOMPARE(writes[1].ch, quint8(6));
    QCOMPARE(writes[1].data, QByteArray::fromHex("010203040506"));
}

void TestTThread::monitorDropsFramesOfChannelsSwitchedOff()
{
    Rig rig;
    rig.connectLink();
    QSignalSpy frames(&rig.thread, &TThread::monitorRdy);
    // A reader as a window is one: on each signal it takes every block of every channel.
    QList<int> blocksOf(4);
    QObject reader;
    connect(&rig.thread, &TThread::monitorRdy, &reader, [&](TMon *mon) {
        const GatePermit permit(rig.thread.monitorGate());
        TMonChannel block;
        quint64 missing = 0;
        for (int c = 0; c < 4; ++c) {
            while (mon->take(c, block, missing)) {
                QCOMPARE(block.count, quint16(1020));
                ++blocksOf[c];
            }
        }
    });
    rig.device.injectMonitorFrame(2);
    rig.thread.setMonitor(1, true);
    QTRY_VERIFY(blocksOf[1] >= 2);
    rig.thread.setMonitor(1, false);
    rig.settle();
    QCoreApplication::processEvents();
    QCOMPARE(blocksOf[2], 0);
    QCOMPARE(blocksOf[0] + blocksOf[3], 0);

    // The injected frame was read first and dropped without a signal.
    bool injectedRead = false;
    for (const auto &t : rig.usb.transfers()) {
        if (!t.write && t.endpoint == 0x82 && t.bytes.size() >= 2) {
            injectedRead = quint8(t.bytes[0]) == 0 && quint8(t.bytes[1]) == 2;
            break;
        }
    }
    QVERIFY(injectedRead);

    // The polling stopped with the last channel, and what was left for channel 1 went with it.
    QCOMPARE(rig.thread.monitor()->size(1), 0);
    const int count = frames.count();
    rig.thread.checkDev();
    rig.settle();
    QCOMPARE(frames.count(), count);
}

void TestTThread::monitorStreamLostEndsTheLink_data()
{
    QTest::addColumn<int>("result");
    QTest::newRow("I/O error") << -EIO;
    // What libusb on Linux reports for a device that left the bus during the read.
    QTest::newRow("device gone") << -ENXIO;
}

void TestTThread::monitorStreamLostEndsTheLink()
{
    QFETCH(int, result);
    FakeClock clock;
    VirtualController device(clock);
    FaultyBackend faulty(device, clock, 1);
    TThread thread(&faulty, &clock);
    QSignalSpy mes(&thread, &TThread::mes);
    QSignalSpy conn(&thread, &TThread::conn);
    thread.setLevel(10);
    thread.checkDev();
    thread.wait();
    QCOMPARE(conn.count(), 1);
    mes.clear();

    // The switch's request and reply, then the first read of the stream.
    faulty.failTransfer(faulty.transferCount() + 3, result);
    thread.setMonitor(0, true);
    QTRY_COMPARE(conn.count(), 2);
    thread.wait();
    QCOMPARE(conn.at(1).at(0).toBool(), false);
    QStringList lines;
    for (const auto &args : mes)
        lines << args.at(0).toString();
    QCOMPARE(lines, (QStringList{"Ошибка монитора= " + QString::number(result),
                                 "Контроллер KORA T-530A отключен от шины USB",
                                 "Связь с контроллером потеряна: " + TransferFault::describe(result)}));
}

void TestTThread::monitorFrameThatLostBytesIsDropped_data()
{
    QTest::addColumn<int>("cutTo");
    QTest::newRow("most of a frame") << 1000;
    QTest::newRow("its head and a little") << 300;
    // Not even its channel number came: a gap for every channel that is on.
    QTest::newRow("one byte") << 1;
}

void TestTThread::monitorFrameThatLostBytesIsDropped()
{
    QFETCH(int, cutTo);
    FakeClock clock;
    VirtualOptions options;
    options.monitorWave = MonitorSource::Wave::Count;
    VirtualController device(clock, options);
    FaultyBackend faulty(device, clock, 1);
    TThread thread(&faulty, &clock);
    QSignalSpy mes(&thread, &TThread::mes);
    thread.setLevel(10);
    thread.checkDev();
    thread.wait();

    struct Block
    {
        QList<quint16> counts;
        quint64 missingBefore;
    };
    // Taken on the worker as each block comes: the test's simulated time runs far ahead of any reader.
    QList<Block> blocks;
    std::atomic<int> count = 0;
    QObject reader;
    connect(
        &thread, &TThread::monitorRdy, &reader,
        [&](TMon *mon) {
            const GatePermit permit(thread.monitorGate());
            TMonChannel block;
            quint64 missing = 0;
            while (mon->take(0, block, missing)) {
                Block taken{{}, missing};
                for (int i = 0; i < MonitorSamples::count(block); ++i)
                    taken.counts.append(quint16(quint32(MonitorSamples::sample(block, i)) >> 16));
                blocks.append(taken);
                ++count;
            }
        },
        Qt::DirectConnection);
    // The switch's request and reply, then the first read of the stream, which loses the rest of its frame.
    faulty.cutTransfer(faulty.transferCount() + 3, cutTo);
    thread.setMonitor(0, true);
    QTRY_VERIFY(count >= 6);
    thread.setMonitor(0, false);
    thread.wait();

    // Every block is one whole frame of the controller, frame b + 1 (its 16-bit count wraps): the frame
    // that lost its bytes left a gap, said where it is, and nothing else went missing.
    constexpr int Samples = MonitorSamples::MaxSamples;
    for (int b = 0; b < blocks.size(); ++b) {
        QCOMPARE(blocks[b].counts.size(), Samples);
        for (int i = 0; i < Samples; ++i)
            QCOMPARE(blocks[b].counts[i], quint16((b + 1) * Samples + i));
        QCOMPARE(blocks[b].missingBefore, quint64(b == 0 ? 1 : 0));
    }
    QStringList lines;
    for (const auto &args : mes)
        lines << args.at(0).toString();
    QVERIFY2(lines.contains("Монитор, канал 0: потеряно отсчетов 255"), qPrintable(lines.join('\n')));
    const QString cut = cutTo >= 2 ? QString(" канала 0") : QString();
    QVERIFY2(lines.contains(QString("Кадр монитора%1 принят не полностью: %2 байт из 1024").arg(cut).arg(cutTo)),
             qPrintable(lines.join('\n')));
}

void TestTThread::traceFetchHeaderAndData()
{
    Rig rig;
    rig.connectLink();
    QSignalSpy chunks(&rig.thread, &TThread::traceRdy);
    // A reader as the trace window is one: it takes every waiting frame on each signal.
    QList<QByteArray> frames;
    QObject reader;
    connect(&rig.thread, &TThread::traceRdy, &reader, [&](TTrace *trace) {
        QCOMPARE(trace, rig.thread.trace());
        const GatePermit permit(rig.thread.traceGate());
        TraceFrames taken;
        trace->takeAll(taken);
        for (const TraceFrames::Frame &frame : taken)
            frames.append(bytesOf(frame));
    });
    rig.thread.setTrace(0x05);
    QTRY_VERIFY(frames.size() >= 6);
    rig.thread.setTrace(0);
    rig.settle();

    const auto switches = rig.usb.commands(9, 0);
    QCOMPARE(switches.first(), QByteArray::fromHex("0009000500000000"));
    QCOMPARE(switches.last(), QByteArray::fromHex("0009000000000000"));
    const auto fetches = rig.usb.commands(9, 1);
    QVERIFY(!fetches.isEmpty());
    for (const QByteArray &fetch : fetches)
        QCOMPARE(fetch, QByteArray::fromHex("0009010000000000"));

    // Channels 0 and 2 take turns on the controller: each frame came once, in order.
    for (int i = 0; i < frames.size(); ++i) {
        QVERIFY(frames[i].size() > 2);
        QCOMPARE(frames[i].left(2), QByteArray::fromHex(i % 2 ? "0002" : "0000"));
    }
    // A signal is not sent for each frame, only when the reader has caught up.
    QVERIFY(chunks.count() <= frames.size());

    // Switched off: no fetch follows, and what was still waiting is gone.
    QVERIFY(rig.thread.trace()->isEmpty());
    const int sent = rig.usb.commands(9, 1).size();
    rig.thread.checkDev();
    rig.settle();
    QCOMPARE(rig.usb.commands(9, 1).size(), sent);
}

void TestTThread::traceFramesCutToTheRecord()
{
    Rig rig;
    rig.connectLink();
    QByteArray longFrame = QByteArray::fromHex("0001");
    for (int i = 0; i < 1200; ++i)
        longFrame.append(char(i));
    rig.device.injectTraceFrame(longFrame);
    rig.device.injectTraceFrame(QByteArray::fromHex("0003"));
    QList<QByteArray> frames;
    QObject reader;
    connect(&rig.thread, &TThread::traceRdy, &reader, [&](TTrace *trace) {
        TraceFrames taken;
        rig.thread.traceGate().acquire();
        trace->takeAll(taken);
        rig.thread.traceGate().release();
        for (const TraceFrames::Frame &frame : taken)
            frames.append(bytesOf(frame));
    });
    rig.thread.setTrace(0x02);
    QTRY_VERIFY(frames.size() >= 3);
    rig.thread.setTrace(0);
    rig.settle();
    QCOMPARE(frames[0], longFrame.left(TTrace::MaxFrameSize));
    QCOMPARE(frames[1], QByteArray::fromHex("0003"));
    QCOMPARE(frames[2].left(2), QByteArray::fromHex("0001"));
}

void TestTThread::emptyTraceReplyIsPolledAgain()
{
    FakeClock clock;
    ScriptedDevice device;
    std::atomic<int> fetches = 0;
    const auto standard = device.answer;
    device.answer = [&](const Pkt &request, const QByteArray &data) {
        if (request.Id == 9 && request.Op == 1)
            ++fetches;
        return standard(request, data);
    };
    TThread thread(&device, &clock);
    QSignalSpy chunks(&thread, &TThread::traceRdy);
    thread.checkDev();
    thread.setTrace(1);
    QTRY_VERIFY(fetches >= 3);
    thread.setTrace(0);
    thread.wait();
    QCOMPARE(chunks.count(), 0);
}

void TestTThread::traceReplyCutOnItsWayIsNoFrame()
{
    FakeClock clock;
    ScriptedDevice device;
    std::atomic<int> fetches = 0;
    const auto standard = device.answer;
    device.answer = [&](const Pkt &request, const QByteArray &data) {
        if (request.Id != 9 || request.Op != 1)
            return standard(request, data);
        switch (++fetches) {
        case 1:
            // Twelve bytes said, five came.
            return ScriptedDevice::reply(9, 1, 0, QByteArray::fromHex("000001A0B1C2D3E4F5061728")).left(8 + 5);
        case 2:
            return ScriptedDevice::reply(9, 1, 0, QByteArray::fromHex("00020102"));
        default:
            return standard(request, data);
        }
    };
    TThread thread(&device, &clock);
    QSignalSpy mes(&thread, &TThread::mes);
    QSignalSpy conn(&thread, &TThread::conn);
    thread.checkDev();
    thread.setTrace(0x05);
    QTRY_VERIFY(fetches >= 3);
    // Stopped while the frames are still queued, so the test can look at them.
    thread.stopDev();
    thread.wait();

    TraceFrames taken;
    thread.trace()->takeAll(taken);
    QList<QByteArray> frames;
    for (const TraceFrames::Frame &frame : taken)
        frames.append(bytesOf(frame));
    QCOMPARE(frames, QList<QByteArray>{QByteArray::fromHex("00020102")});
    // The frame the cut reply stood for is counted as lost, and the link stays open.
    QCOMPARE(taken.dropped(), quint64(1));
    QStringList lines;
    for (const auto &args : mes)
        lines << args.at(0).toString();
    QVERIFY2(lines.contains("Ошибка приема блока 9: получено 5 байт из 12"), qPrintable(lines.join('\n')));
    QCOMPARE(conn.count(), 1);
}

void TestTThread::traceAndMonitorBothKeepUp()
{
    // A busy trace and all four monitor channels at the controller's own rate, for a simulated second.
    FakeClock clock;
    VirtualOptions options;
    options.traceFrameRate = 10000;
    VirtualController device(clock, options);
    TThread thread(&device, &clock);
    thread.checkDev();
    thread.wait();
    // Readers on the worker, as fast as it hands over, so only the worker's own pace counts.
    std::atomic<qint64> traced = 0;
    std::atomic<qint64> blocks = 0;
    QObject readers;
    connect(
        &thread, &TThread::traceRdy, &readers,
        [&](TTrace *trace) {
            const GatePermit permit(thread.traceGate());
            TraceFrames taken;
            trace->takeAll(taken);
            traced += taken.size();
        },
        Qt::DirectConnection);
    connect(
        &thread, &TThread::monitorRdy, &readers,
        [&](TMon *mon) {
            const GatePermit permit(thread.monitorGate());
            TMonChannel block;
            quint64 missing = 0;
            for (int c = 0; c < 4; ++c) {
                while (mon->take(c, block, missing))
                    ++blocks;
            }
        },
        Qt::DirectConnection);
    for (quint8 c = 0; c < 4; ++c)
        thread.setMonitor(c, true);
    thread.setTrace(0x0F);
    QDeadlineTimer deadline(30000);
    while (clock.nowUs() < 1000000 && !deadline.hasExpired())
        QThread::msleep(1);
    // The bus goes quiet: what was captured is all fetched before the switch-off. The time is read first:
    // the worker may move the clock on before the bus is quiet, never after.
    const qint64 simulatedUs = clock.nowUs();
    device.setTraceQuiet(true);
    while (clock.nowUs() < simulatedUs + 100000 && !deadline.hasExpired())
        QThread::msleep(1);
    const qint64 captured = device.traceFramesCaptured();
    thread.setTrace(0);
    for (quint8 c = 0; c < 4; ++c)
        thread.setMonitor(c, false);
    thread.wait();

    QVERIFY(simulatedUs >= 1000000);
    QCOMPARE(device.traceFramesLost(), 0);
    QCOMPARE(device.monitorFramesLost(), 0);
    QCOMPARE(traced, captured);
    QVERIFY(captured >= 10000 * simulatedUs / 1000000 - 10);
    // Four channels of 8000 samples a second, 255 to a block.
    QVERIFY2(blocks >= 4 * 8000 * simulatedUs / 1000000 / 255 - 8, qPrintable(QString::number(blocks)));
}

void TestTThread::bootStreamGoesOutInChunks()
{
    VirtualOptions options;
    options.bootMode = true;
    Rig rig(options);
    TMem *record = rig.thread.mem(TThread::MemDsp);
    QSignalSpy stt(record, &TMem::Stt);
    QSignalSpy cnt(record, &TMem::Cnt);
    QSignalSpy stp(record, &TMem::Stp);
    QSignalSpy err(record, &TMem::Err);

    QByteArray image(130, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 7);
    rig.thread.loadBoot(image.constData(), quint32(image.size()));
    rig.settle();

    QList<int> sizes;
    QByteArray streamed;
    for (const QByteArray &chunk : rig.device.bootChunks()) {
        sizes.append(int(chunk.size()));
        streamed += chunk;
    }
    QCOMPARE(sizes, (QList<int>{64, 64, 2}));
    QCOMPARE(streamed, image);
    QList<quint32> counts;
    for (const auto &args : cnt)
        counts.append(args.at(0).toUInt());
    QCOMPARE(counts, (QList<quint32>{64, 128, 130}));
    QCOMPARE(stt.count(), 1);
    QCOMPARE(stt.at(0).at(0).toUInt(), 0u);
    QCOMPARE(stp.count(), 1);
    QCOMPARE(err.count(), 0);
    QCOMPARE(rig.messages(), (QStringList{"Процесс загрузки ПО (boot_mode) запущен",
                                          "Процесс загрузки ПО (boot_mode) завершен. Передано 130 байт"}));
    QVERIFY(rig.conn.isEmpty());
}

void TestTThread::bootStreamRefusedWhileConnected()
{
    Rig rig;
    rig.connectLink();
    TMem *record = rig.thread.mem(TThread::MemDsp);
    QSignalSpy err(record, &TMem::Err);
    QSignalSpy stt(record, &TMem::Stt);
    const QByteArray image(10, '\1');
    rig.thread.loadBoot(image.constData(), 10);
    rig.settle();
    QCOMPARE(err.count(), 1);
    QCOMPARE(stt.count(), 0);
    QCOMPARE(rig.mes.count(), 0);
    QVERIFY(rig.device.bootChunks().isEmpty());
}

QTEST_GUILESS_MAIN(TestTThread)
#include "tst_tthread.moc"
