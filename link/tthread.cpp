#include "tthread.h"

#include "accesslevel.h"
#include "clock.h"
#include "gatepermit.h"
#include "mcubootloader.h"
#include "monitorsamples.h"
#include "operations.h"
#include "tmem.h"
#include "transferfault.h"

#include <QMetaMethod>
#include <QMutexLocker>
#include <QTime>
#include <algorithm>
#include <cerrno>
#include <cstring>

TThread::TThread(UsbBackend *usb, Clock *clock, QObject *parent)
    : QThread(parent), link(*usb, *clock, *this), flash(link, *this), transfer(link, *this, flash)
{
    // Direct: the transfer runs on the worker, and these are emitted from there as the thread's own.
    connect(&transfer, &ConfigTransfer::readStt, this, &TThread::readStt, Qt::DirectConnection);
    connect(&transfer, &ConfigTransfer::readStp, this, &TThread::handOver, Qt::DirectConnection);
    connect(&transfer, &ConfigTransfer::readErr, this, &TThread::readErr, Qt::DirectConnection);
    for (int i = 0; i < int(memory.size()); ++i) {
        memory[i] = new TMem(this);
        // Queued to this object's thread, after every signal of the load that went before.
        connect(memory[i], &TMem::Stp, this, [this, i] { loading[i] = false; });
        connect(memory[i], &TMem::Err, this, [this, i] { loading[i] = false; });
    }
}

void TThread::handOver(TDev *dev)
{
    // The image belongs to whoever receives it. A read window cancelled while
    // the read ran has let go of the signal; nobody would free the image then.
    if (isSignalConnected(QMetaMethod::fromSignal(&TThread::readStp)))
        Q_EMIT readStp(dev);
    else
        delete dev;
}

TThread::~TThread()
{
    stopDev();
    wait();
}

void TThread::linkMessage(const QString &text)
{
    Q_EMIT mes(text);
}

void TThread::linkConnected(bool on)
{
    Q_EMIT conn(on);
}

void TThread::linkReadCount(quint32 count)
{
    Q_EMIT readCnt(count);
}

void TThread::linkClosed()
{
    poll.clear();
}

void TThread::append(quint16 code, quint8 arg1, quint8 arg2, const QByteArray &data)
{
    QMutexLocker locker(&queueLock);
    appendLocked(Request{code, arg1, arg2, quint32(data.size()), data});
}

void TThread::appendLocked(Request request)
{
    queue.enqueue(std::move(request));
    if (serving || stopFlag)
        return;
    // The worker may have found the queue empty and be on its way out of run();
    // it no longer needs the lock, so waiting for it here is safe, and start()
    // then serves this request instead of leaving it for the next one.
    if (isRunning())
        wait();
    serving = true;
    start();
}

void TThread::checkDev()
{
    append(CheckDev);
}

void TThread::setLevel(quint8 level)
{
    append(SetLevel, level, 0, QByteArray(1, char(level)));
}

void TThread::readDev()
{
    append(ReadDev);
}

void TThread::queueLoad(quint16 code, MemIndex record, const void *data, quint32 length, quint8 arg1)
{
    loading[record] = true;
    append(code, arg1, 0, QByteArray(static_cast<const char *>(data), qsizetype(length)));
}

void TThread::loadDev(const void *image, quint32 length)
{
    queueLoad(LoadDev, MemDev, image, length);
}

void TThread::loadBrd(const void *block, quint32 length)
{
    queueLoad(LoadBrd, MemBrd, block, length);
}

void TThread::loadMcu(const void *image, quint32 length)
{
    queueLoad(LoadMcu, MemMcu, image, length);
}

void TThread::loadDsp(const void *image, quint32 length, FlashProgrammer::EraseWait eraseWait)
{
    queueLoad(LoadDsp, MemDsp, image, length, quint8(eraseWait));
}

void TThread::loadBoot(const void *image, quint32 length)
{
    queueLoad(LoadBoot, MemDsp, image, length);
}

void TThread::queueLiveWrite(quint16 code, quint8 op, quint8 ch, const void *data, quint16 length)
{
    // The caller gives 16-bit words: the copy covers whole words and is put
    // into controller order now; the packet carries its first length bytes.
    QByteArray copy(static_cast<const char *>(data), (length + 1) & ~1);
    swapPairs(reinterpret_cast<quint8 *>(copy.data()), int(copy.size()));
    QMutexLocker locker(&queueLock);
    appendLocked(Request{code, op, ch, length, copy});
}

void TThread::testCodec(quint8 op, quint8 ch, const void *data, quint16 length)
{
    queueLiveWrite(TestCodec, op, ch, data, length);
}

void TThread::testDecoder(quint8 op, quint8 ch, const void *data, quint16 length)
{
    queueLiveWrite(TestDecoder, op, ch, data, length);
}

void TThread::testPhy(quint8 op, quint8 ch, const void *data, quint16 length)
{
    queueLiveWrite(TestPhy, op, ch, data, length);
}

void TThread::testRecord(quint8 op, quint8 ch, const void *data, quint16 length)
{
    queueLiveWrite(TestRecord, op, ch, data, length);
}

void TThread::setMonitor(quint8 channel, bool on)
{
    append(SetMonitor, channel, on ? 1 : 0);
}

void TThread::setTrace(quint8 mask)
{
    append(SetTrace, mask);
}

void TThread::resetReport(quint8 kind, quint8 index)
{
    append(ResetReport, kind, index);
}

void TThread::addReport(quint8 kind, quint8 index)
{
    append(AddReport, kind, index);
}

void TThread::removeReport(quint8 kind, quint8 index)
{
    append(RemoveReport, kind, index);
}

void TThread::pollReport()
{
    append(PollReport);
}

void TThread::listDev(bool ask)
{
    append(ListDev, ask ? 1 : 0);
}

void TThread::chooseDev(const DeviceChoice &choice)
{
    append(ChooseDev, 0, 0, choice.text().toUtf8());
}

void TThread::stopDev()
{
    QMutexLocker locker(&queueLock);
    stopFlag = true;
}

void TThread::run()
{
    for (;;) {
        Request request;
        {
            QMutexLocker locker(&queueLock);
            if (stopFlag || queue.isEmpty()) {
                serving = false;
                return;
            }
            request = queue.dequeue();
            // The presence check runs with the queue locked: nothing is queued
            // while the link is being opened or found gone.
            if (request.code == CheckDev) {
                servePresenceCheck();
                continue;
            }
            if (request.code == ChooseDev) {
                serveChoice(request);
                continue;
            }
        }
        serve(request);
    }
}

void TThread::servePresenceCheck()
{
    if (!link.presenceCheck())
        return;
    quint16 ident[7];
    if (!link.identity(ident)) {
        // A controller without its identity would be shown as the wrong model:
        // it is let go, and the next presence check tries again.
        if (link.isOpen())
            link.disconnect(QStringLiteral("контроллер не сообщил свою модель и версию ПО"));
        return;
    }
    const GatePermit writer(repGate, ReportPermits);
    std::memcpy(rep.ident, ident, sizeof ident);
}

void TThread::serveChoice(const Request &request)
{
    // Written by chooseDev from a choice, so it reads back; empty is any controller.
    const QString text = QString::fromUtf8(request.data);
    DeviceChoice choice;
    QString error;
    if (!text.isEmpty())
        DeviceChoice::parse(text, &choice, &error);
    link.choose(choice);
    servePresenceCheck();
}

void TThread::serve(Request &request)
{
    switch (request.code) {
    case ListDev:
        Q_EMIT devListed(link.survey(request.arg1 != 0));
        break;
    case SetLevel:
        link.setLevel(request.arg1);
        break;
    case ReadDev:
        transfer.readDev();
        break;
    case LoadDev:
        transfer.loadDev(fillRecord(request, MemDev, ConfigTransfer::RecordAddress), request.data);
        break;
    case LoadBrd:
        flash.program(fillRecord(request, MemBrd, ConfigTransfer::IdentifiersAddress));
        break;
    case LoadMcu:
        McuBootLoader(link, *this).load(fillRecord(request, MemMcu, McuBootLoader::FlashBase));
        break;
    case LoadDsp: {
        // Anything but the poll asked for by name waits the fixed pause.
        const bool poll = request.arg1 == quint8(FlashProgrammer::EraseWait::Poll);
        flash.program(fillRecord(request, MemDsp, 0),
                      poll ? FlashProgrammer::EraseWait::Poll : FlashProgrammer::EraseWait::Pause);
        break;
    }
    case LoadBoot:
        link.bootStream(fillRecord(request, MemDsp, 0));
        break;
    case TestCodec:
        serveLiveWrite(PacketId::Codec, request);
        break;
    case TestDecoder:
        serveLiveWrite(PacketId::Decoder, request);
        break;
    case TestPhy:
        serveLiveWrite(PacketId::Phy, request);
        break;
    case TestRecord:
        serveLiveWrite(PacketId::Recorder, request);
        break;
    case SetMonitor:
        serveMonitorSwitch(request.arg1, request.arg2 != 0);
        break;
    case PollMonitor:
        serveMonitorPoll();
        break;
    case SetTrace:
        serveTraceSwitch(request.arg1);
        break;
    case PollTrace:
        serveTracePoll();
        break;
    case ResetReport:
        serveResetReport(request.arg1, request.arg2);
        break;
    case AddReport:
        serveAddReport(request.arg1, request.arg2);
        break;
    case RemoveReport:
        serveRemoveReport(request.arg1, request.arg2);
        break;
    case PollReport:
        servePollReport();
        break;
    default:
        // Codes without an entry are taken off the queue and dropped.
        break;
    }
}

TMem &TThread::fillRecord(const Request &request, int memIndex, quint32 address)
{
    TMem &record = *memory[memIndex];
    record.addr = address;
    record.data = reinterpret_cast<const quint8 *>(request.data.constData());
    record.size = quint32(request.data.size());
    return record;
}

void TThread::serveLiveWrite(quint16 packetId, const Request &request)
{
    link.liveWrite(packetId, request.arg1, request.arg2, reinterpret_cast<const quint8 *>(request.data.constData()),
                   int(std::min<quint32>(request.length, quint32(request.data.size()))));
}

void TThread::serveMonitorSwitch(quint8 channel, bool on)
{
    if (!link.monitorSwitch(channel, on) || channel >= 16)
        return;
    {
        // Blocks of an earlier run belong to nobody now.
        const GatePermit writer(monGate, MonitorPermits);
        mon.clear(channel);
    }
    const quint16 bit = quint16(1u << channel);
    if (!on) {
        poll.monitorMask &= quint16(~bit);
        return;
    }
    const bool wasIdle = poll.monitorMask == 0;
    poll.monitorMask |= bit;
    if (wasIdle)
        append(PollMonitor);
}

void TThread::serveMonitorPoll()
{
    if (!link.isOpen())
        return;
    MonitorStream &stream = poll.monitor;
    // Alone, the monitor waits for its next frame, a read a poll. With the trace on, a poll takes every
    // frame that has come and waits for none: the trace's fetches must never wait behind a monitor frame
    // that is not there yet, nor leave frames to pile up in the controller while they run.
    const int reads = poll.traceOn ? MostMonitorReadsPerPoll : 1;
    const qint64 startUs = link.clock().nowUs();
    for (int read = 0; read < reads && link.clock().nowUs() - startUs < qint64(StreamBatchMs) * 1000; ++read) {
        const int timeoutMs = stream.collecting() ? MonitorRestMs : poll.traceOn ? MonitorPeekMs : MonitorFrameMs;
        bool ranOut = false;
        const int result = link.monitorRead(stream.end(), stream.room(), timeoutMs, ranOut);
        // An I/O error, or the device gone from the bus: what Windows reports as -EIO, libusb on Linux
        // reports as a vanished device (-ENXIO).
        if (result == -EIO || result == -ENXIO) {
            if (AccessLevel::may(link.level(), AccessLevel::LogPackets))
                Q_EMIT mes(QStringLiteral("Ошибка монитора= ") + QString::number(result));
            link.disconnect(TransferFault::describe(result));
            return;
        }
        const MonitorStream::Outcome outcome = stream.take(result, ranOut);
        if (outcome == MonitorStream::Outcome::Whole)
            handOverMonitorFrame(stream.channel(), stream.frame() + MonitorStream::HeadSize);
        else if (outcome == MonitorStream::Outcome::Broken)
            dropMonitorFrame();
        else if (!stream.collecting() || result <= 0)
            break;
    }
    if (poll.monitorMask != 0)
        append(PollMonitor);
}

void TThread::dropMonitorFrame()
{
    const int channel = poll.monitor.channel();
    if (AccessLevel::may(link.level(), AccessLevel::LogPackets)) {
        const QString which =
            channel == MonitorStream::NoChannel ? QString() : QStringLiteral(" канала %1").arg(channel);
        Q_EMIT mes(QStringLiteral("Кадр монитора%1 принят не полностью: %2 байт из %3")
                       .arg(which)
                       .arg(poll.monitor.size())
                       .arg(MonitorStream::FrameSize));
    }
    // Its samples are missing from the channel's recording; when even its channel number did not
    // come, from every channel that is on.
    const GatePermit writer(monGate, MonitorPermits);
    for (int c = 0; c < TMon::Channels; ++c) {
        if ((poll.monitorMask >> c & 1) && (channel == c || channel == MonitorStream::NoChannel))
            mon.noteMissing(c);
    }
}

void TThread::handOverMonitorFrame(int channel, const quint8 *samples)
{
    // Frames of channels no window asked for are dropped.
    if (channel >= TMon::Channels || !(poll.monitorMask >> channel & 1))
        return;
    TMonChannel block{};
    block.count = sizeof block.samples;
    std::memcpy(block.samples, samples, sizeof block.samples);
    swapPairs(reinterpret_cast<quint8 *>(block.samples), sizeof block.samples);
    quint64 missing = 0;
    bool pushed = false;
    bool announce = false;
    {
        const GatePermit writer(monGate, MonitorPermits);
        missing = mon.missingAtEnd(channel);
        pushed = mon.push(channel, block);
        announce = pushed && mon.announce(channel);
    }
    // One line for each gap, once it has closed and its size is known.
    if (pushed && missing > 0)
        Q_EMIT mes(QStringLiteral("Монитор, канал %1: потеряно отсчетов %2")
                       .arg(channel)
                       .arg(missing * MonitorSamples::MaxSamples));
    if (announce)
        Q_EMIT monitorRdy(&mon);
}

void TThread::serveTraceSwitch(quint8 mask)
{
    if (!link.command(Operations::TraceSwitch, mask))
        return;
    // Frames of an earlier run belong to nobody now.
    {
        const GatePermit writer(trcGate, TracePermits);
        trc.clear();
    }
    poll.traceOn = mask != 0;
    if (poll.traceOn)
        append(PollTrace);
}

void TThread::serveTracePoll()
{
    if (!link.isOpen() || !poll.traceOn)
        return;
    // A fetch brings one frame: each poll takes what the controller has captured, for a while at most,
    // so that the monitor and the windows' requests get their turn in between.
    const qint64 startUs = link.clock().nowUs();
    for (int fetched = 0; fetched < MostTraceFetchesPerPoll; ++fetched) {
        if (!link.command(Operations::TraceFetch, 0))
            return;
        if (!link.replyWhole(Operations::TraceFetch, TTrace::MaxFrameSize)) {
            // Shown as a frame it would be one the controller never sent: the window says a frame was lost.
            const GatePermit writer(trcGate, TracePermits);
            trc.noteLost();
            continue;
        }
        const int count = link.replyDataSize();
        if (count == 0)
            break;
        // Stamped on arrival, so a window that catches up later still shows when each frame came.
        const quint32 arrived = quint32(QTime::currentTime().msecsSinceStartOfDay());
        bool announce = false;
        {
            const GatePermit writer(trcGate, TracePermits);
            trc.push(arrived, link.data(), count);
            announce = trc.announce();
        }
        if (announce)
            Q_EMIT traceRdy(&trc);
        if (link.clock().nowUs() - startUs >= qint64(StreamBatchMs) * 1000)
            break;
    }
    append(PollTrace);
}

void TThread::serveResetReport(quint8 kind, quint8 index)
{
    switch (ReportKind(kind)) {
    case ReportKind::General:
        link.reset(Operations::ResetDspCounters, 0) && link.reset(Operations::ResetMcuCounters, 0) &&
            link.reset(Operations::ResetEthernetCounters, 0);
        break;
    case ReportKind::Channel:
        link.reset(Operations::ResetChannelCounters, index);
        link.reset(Operations::ResetDecoderCounters, index);
        break;
    case ReportKind::Radio:
        link.reset(Operations::ResetRadioCounters, index);
        break;
    }
}

void TThread::serveAddReport(quint8 kind, quint8 index)
{
    if (!link.isOpen() || kind >= PollState::ReportKinds || index >= 16)
        return;
    const bool wasIdle = !poll.reporting();
    poll.reportMask[kind] |= quint16(1u << index);
    if (wasIdle)
        Q_EMIT reportTmr(true);
}

void TThread::serveRemoveReport(quint8 kind, quint8 index)
{
    if (kind >= PollState::ReportKinds || index >= 16)
        return;
    poll.reportMask[kind] &= quint16(~(1u << index));
    if (!poll.reporting())
        Q_EMIT reportTmr(false);
}

void TThread::servePollReport()
{
    if (!poll.reporting())
        return;
    const quint16 *mask = poll.reportMask;
    if (!link.isOpen()) {
        Q_EMIT reportTmr(false);
        return;
    }
    auto read = [this](PacketOp operation, quint8 ch, void *area, int size) {
        return link.blockRead(operation, ch, area, size, repGate, ReportPermits);
    };
    if (mask[int(ReportKind::General)] != 0) {
        if (!read(Operations::DspCounters, 0, &rep.dsp, sizeof rep.dsp) ||
            !read(Operations::McuCounters, 0, &rep.mcu, sizeof rep.mcu) ||
            !read(Operations::EthernetCounters, 0, &rep.eth, sizeof rep.eth))
            return;
    }
    for (quint8 c = 0; c < 8; ++c) {
        if (!(mask[int(ReportKind::Channel)] >> c & 1))
            continue;
        if (!read(Operations::ChannelCounters, c, &rep.link[c], sizeof rep.link[c]) ||
            !read(Operations::DecoderCounters, c, &rep.dec[c], sizeof rep.dec[c]))
            return;
    }
    for (quint8 r = 0; r < 2; ++r) {
        if ((mask[int(ReportKind::Radio)] >> r & 1) &&
            !read(Operations::RadioState, r, &rep.radio[r], sizeof rep.radio[r]))
            return;
    }
    Q_EMIT reportRdy(&rep);
    Q_EMIT reportTmr(true);
}
