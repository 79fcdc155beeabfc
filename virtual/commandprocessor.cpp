/*
 * Answers the host's command packets for a simulated controller. handle decodes the Pkt header and
 * logs it, cuts the payload to what both the header and the packet allow, and lets answer produce
 * the reply data and the time it becomes ready. It then wraps the data in a reply header that
 * echoes Id, Op and Ch, with RdS set to the data size. answer sends live writes to the settings
 * model and routes other requests by Id to the counter, trace, monitor, flash and MCU models,
 * which share the clock given at construction. powerOn resets these models in order, flash before
 * settings because settings load from it.
 */
#include "commandprocessor.h"

#include "clock.h"
#include "commandtable.h"

#include <QtEndian>
#include <cstring>

namespace {
using namespace CommandTable;

constexpr int CommandNameSize = 4;

// 0x1234 becomes the bytes 0x12, 0x34.
QByteArray bigEndianWord(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}
} // namespace

CommandProcessor::CommandProcessor(Clock &clock)
    : flash(clock), counters(clock, settings), monitor(clock, settings), trace(clock), clock(clock)
{}

CommandProcessor::Reply CommandProcessor::handle(const QByteArray &packet)
{
    // A packet shorter than four bytes gets a default Reply and is neither logged nor answered.
    if (packet.size() < CommandNameSize)
        return {};
    // The monitor switch carries only Id, Op and Ch; missing header bytes read as zero.
    quint8 head[Pkt::HeaderSize] = {};
    std::memcpy(head, packet.constData(), qMin<qsizetype>(packet.size(), Pkt::HeaderSize));
    Pkt header;
    header.decode(head);
    // Only the newest MaxLoggedCommands headers are kept; the oldest is dropped first.
    if (commands.size() == MaxLoggedCommands)
        commands.removeFirst();
    commands.append(header);
    // WdS is the sender's claim; only the bytes that arrived count. The serial
    // pass-through is swapped pairwise as a whole: an odd WdS travels with a spare byte.
    const bool serial = header.Id == General && header.Op == Op::McuSerial;
    // On the serial pass-through WdS 5 gives 6 carried bytes and WdS 6 stays 6; any other command
    // carries exactly WdS bytes.
    const qsizetype carried = serial ? (header.WdS + 1) & ~1 : header.WdS;
    const qsizetype arrived = qMax<qsizetype>(packet.size() - Pkt::HeaderSize, 0);
    // A packet with 3 bytes after the header but WdS 10 yields 3 data bytes.
    const QByteArray data = packet.mid(Pkt::HeaderSize, qMin<qsizetype>(carried, arrived));

    // Ready now by default; answer may move this later for trace frames or MCU busy time.
    qint64 readyAtUs = clock.nowUs();
    const QByteArray replyData = answer(header, data, readyAtUs);
    Pkt replyHeader;
    replyHeader.Id = header.Id;
    replyHeader.Op = header.Op;
    replyHeader.Ch = header.Ch;
    // The reply's RdS is the actual size of the data, whatever the request asked for.
    replyHeader.RdS = quint16(replyData.size());
    QByteArray bytes(Pkt::HeaderSize, '\0');
    replyHeader.encode(reinterpret_cast<quint8 *>(bytes.data()));
    return {bytes + replyData, readyAtUs};
}

void CommandProcessor::powerOn()
{
    monitor.switchAllOff();
    trace.setMask(0);
    flash.powerCycle();
    // Settings reload from flash after its power cycle; counters then restart for the identity's
    // model.
    settings.powerOn(flash);
    counters.restart(identity.model);
    mcu.powerOn();
}

QByteArray CommandProcessor::answer(const Pkt &header, const QByteArray &data, qint64 &readyAtUs)
{
    using Processor = CounterModel::Processor;

    // A LiveWrite to any Id other than Mcu, Trace and Monitor is logged, applied to settings, and
    // answered with empty data; for those three Ids the switch below handles the Op.
    if (header.Op == Op::LiveWrite && header.Id != Mcu && header.Id != Trace && header.Id != Monitor) {
        const LiveWrite write{header.Id, header.Op, header.Ch, data};
        if (liveWrites.size() == MaxLoggedLiveWrites)
            liveWrites.removeFirst();
        liveWrites.append(write);
        settings.apply(write);
        return {};
    }
    switch (header.Id) {
    case General:
        return general(header, data, readyAtUs);
    case Ethernet:
        if (header.Op == Op::ResetEthernetCounters)
            counters.clearEth();
        else if (header.Op == Op::EthernetCounters)
            return counters.ethBlock();
        break;
    case Channel:
        if (header.Op == Op::ResetCounters)
            counters.clearLink(header.Ch);
        else if (header.Op == Op::Counters)
            return counters.linkBlock(header.Ch);
        break;
    case Mcu:
        if (header.Op == Op::ResetMcuCounters)
            counters.clearCpu(Processor::Mcu);
        else if (header.Op == Op::McuCounters)
            return counters.cpuBlock(Processor::Mcu);
        break;
    case Radio:
        if (header.Op == Op::ResetCounters)
            counters.clearRadio(header.Ch);
        else if (header.Op == Op::Counters)
            return counters.radioBlock(header.Ch);
        break;
    case Decoder:
        if (header.Op == Op::ResetCounters)
            counters.clearDecoder(header.Ch);
        else if (header.Op == Op::Counters)
            return counters.decoderBlock(header.Ch);
        break;
    case Trace:
        if (header.Op == Op::TraceSwitch) {
            // Ch carries the mask of traced channels.
            trace.setMask(header.Ch);
        } else if (header.Op == Op::TraceFetch && trace.isOn()) {
            // The reply is due when the next frame is, so a fetch may be answered later than now;
            // takeFrame gets that same time.
            readyAtUs = trace.nextFrameAtUs();
            return trace.takeFrame(readyAtUs);
        }
        break;
    case Monitor:
        // Other monitor Ops are ignored and get empty data.
        if (header.Op == Op::MonitorOff || header.Op == Op::MonitorOn)
            monitor.setChannel(header.Ch, header.Op == Op::MonitorOn);
        break;
    }
    return {};
}

QByteArray CommandProcessor::general(const Pkt &header, const QByteArray &data, qint64 &readyAtUs)
{
    switch (header.Op) {
    case Op::FlashPassThrough:
        // The request's RdS goes to the flash model with the data.
        return flash.transfer(data, header.RdS);
    case Op::BufferSize:
        return bigEndianWord(bufferSize);
    case Op::Identity:
        return identityRecord();
    case Op::ResetDspCounters:
        counters.clearCpu(CounterModel::Processor::Dsp);
        break;
    case Op::DspCounters:
        return counters.cpuBlock(CounterModel::Processor::Dsp);
    case Op::McuLines:
        return mcuLineControl(data);
    case Op::McuSerial:
        return mcuSerial(header, data, readyAtUs);
    }
    return {};
}

QByteArray CommandProcessor::identityRecord() const
{
    QByteArray record;
    // All big-endian words: model, version, each serial word, then processor id; three serial
    // words would give 2+2+6+2 = 12 bytes.
    record += bigEndianWord(identity.model);
    record += bigEndianWord(identity.version);
    for (quint16 word : identity.serial)
        record += bigEndianWord(word);
    record += bigEndianWord(identity.processorId);
    return record;
}

// The MCU commands travel as long requests, swapped pairwise: the line-control words arrive high byte first.
QByteArray CommandProcessor::mcuLineControl(const QByteArray &data)
{
    // With fewer than four bytes the request is ignored.
    if (data.size() >= 4)
        mcu.lineControl(qFromBigEndian<quint16>(data.constData()), qFromBigEndian<quint16>(data.constData() + 2));
    return {};
}

// The serial bytes are swapped back into line order; the answer goes back as it came, after the MCU's busy time.
QByteArray CommandProcessor::mcuSerial(const Pkt &header, const QByteArray &data, qint64 &readyAtUs)
{
    QByteArray line = data;
    // After swapping back, truncating to WdS drops the spare byte of an odd count: WdS 5 arrives
    // as 6 bytes, and 5 reach the MCU.
    swapPairs(reinterpret_cast<quint8 *>(line.data()), int(line.size()));
    line.truncate(header.WdS);
    const QByteArray answer = mcu.serial(line, header.RdS);
    // The MCU's busy time for this request delays the reply.
    readyAtUs += mcu.busyUs();
    return answer;
}
