/*
 * Simulates a running controller's counters as fractional doubles that grow with clock time and
 * serialises them into fixed-size big-endian reply blocks. Every read, clear or state change first
 * calls advance(), which adds each rate over the time since the last advance. The rates depend on
 * the negotiated Ethernet mode, the enabled channels and the talk spurts of each channel's audio
 * source. Values are truncated to wrapping 32-bit counters only on output. Overrides for idle
 * count, window size and pin levels replace the computed values when a block is built.
 */
#include "countermodel.h"

#include "clock.h"
#include "controllermodel.h"
#include "devicesettings.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace {
// Words of the processor block.
enum CpuWord {
    // Index equals the word's position in the 52-byte block. RunTime and IdleCount are computed in
    // cpuBlock, so their slots are never used.
    RunTime,
    IdleCount,
    ErrEth,
    ErrIp,
    ErrUdp,
    ErrLink,
    ErrCrc,
    Overrun,
    OvrEth,
    TxPackets,
    TxBytes,
    RxPackets,
    RxBytes
};
// Words of the Ethernet block.
enum EthWord { Flags, TxOneCollision, TxMultiCollision, TxFrames, RxCrcErrors, RxAlignErrors, RxFrames };
// Words of an IP channel block.
enum LinkWord {
    // Sixteen words, 64 bytes. AverageDelay, RetransmitTimer, WindowLoad and WindowSize are
    // computed in linkBlock rather than accumulated.
    Connections,
    ErrorPackets,
    AverageDelay,
    ControlTx,
    ControlTxBytes,
    Retransmissions,
    RetransmitTimer,
    ControlRx,
    ControlRxBytes,
    AudioTx,
    AudioTxBytes,
    AudioRx,
    AudioRxBytes,
    AudioLost,
    WindowLoad,
    WindowSize
};
// Words of a decoder block.
enum DecoderWord { Jitter, BufferFill, DecodedFrames, LostFrames };

// Radio type values as settings.radioType reports them; any other type gets no radio page and is
// not an audio source.
constexpr quint16 SimpleRadio = 0;
constexpr quint16 MotorolaGm = 1;
// One retransmit or check tick is 1/32 s.
constexpr double TickSeconds = 0.03125;
constexpr double Hour = 3600;

// Talk spurts: every source repeats the same twelve seconds, the local side
// talking first, then after a pause the far side. Sources start apart.
constexpr double TalkPeriod = 12;
constexpr double LocalStart = 0;
constexpr double FarStart = 6;
constexpr double TalkLength = 4;
constexpr double SourceOffset[4] = {0, 5, 2, 8};
constexpr double FramesPerSecond = 50;

// Control packets count at 28 bytes each. Broadcasts arrive at 2 per second of 64 bytes and are
// counted only on the MCU's receive side.
constexpr double ControlPacketBytes = 28;
constexpr double BroadcastFramesPerSecond = 2;
constexpr double BroadcastFrameBytes = 64;

// The idle count is (1 - load%) × clock frequency ÷ cycles per idle pass.
constexpr double DspFrequency = 96'000'000;
constexpr double DspCyclesPerIdlePass = 29;
constexpr double McuFrequency = 120'000'000;
constexpr double McuCyclesPerIdlePass = 15;

// A counter as the controller keeps it: 32 bits that wrap.
quint32 counter(double value)
{
    // Going through 64 bits drops the fraction, and the cast to 32 bits wraps: 2^32 + 5 becomes 5.
    return quint32(quint64(value));
}

// 16.16 fixed point seconds from milliseconds.
quint32 fixedSeconds(double ms)
{
    // For example, 4.5 ms gives 4.5 × 65536 / 1000 = 294.9, truncated to 294.
    return quint32(ms * 65536 / 1000);
}

// Raw 12-bit reading of a pin behind the controller's 6.77:1 divider.
quint16 rawVolts(double volts)
{
    // One count is about 5.45 mV at the pin's input, so 13.6 V reads as 2493.
    return quint16(volts / (3.3 / 4096 * 6.76923076923077));
}

// A small steady variation, 0..1, that changes every second.
double wobble(qint64 seconds, int salt)
{
    // Steps of 0.1. For seconds 2 and salt 1: (14 + 3) % 11 = 6, giving 0.6.
    return double((seconds * 7 + salt * 3) % 11) / 10;
}

// Seconds spent up to time t in the part [start, start + TalkLength) of every talk period.
double phaseSeconds(double t, double start)
{
    // For t = 15: with start 0 this is 4 + clamp(3) = 7; with start 6 it is 4 + clamp(-3) = 4. The
    // difference between two times gives the talk time between them across any number of periods.
    const double periods = std::floor(t / TalkPeriod);
    return periods * TalkLength + std::clamp(t - periods * TalkPeriod - start, 0.0, TalkLength);
}

bool inPhase(double t, double start)
{
    // For t = 14.5: into is 2.5, which is in the local phase [0, 4).
    const double into = std::fmod(t, TalkPeriod);
    return into >= start && into < start + TalkLength;
}

// Adds packets of one size: the byte count grows by whole packets only.
void addPackets(double &packets, double &bytes, double count, double size)
{
    // Fractions carry over in packets. Going from 2.7 to 3.2 crosses one whole packet, so bytes
    // grow by exactly one size.
    const double before = std::floor(packets);
    packets += count;
    bytes += (std::floor(packets) - before) * size;
}

bool validChannel(int channel)
{
    return channel >= 0 && channel < CounterModel::Channels;
}

bool validInterface(int interface)
{
    return interface >= 0 && interface < CounterModel::RadioInterfaces;
}
} // namespace

// Builds a reply block word by word in controller order.
class CounterModel::BlockWriter
{
public:
    // The block starts zero-filled at its final size. A write that would overflow is dropped but
    // still moves the cursor, so words never written stay zero.
    explicit BlockWriter(int size) : block(size, '\0') {}

    void put32(quint32 value)
    {
        if (at + 4 <= block.size())
            qToBigEndian(value, block.data() + at);
        at += 4;
    }
    void put16(quint16 value)
    {
        if (at + 2 <= block.size())
            qToBigEndian(value, block.data() + at);
        at += 2;
    }
    QByteArray result() const { return block; }

private:
    QByteArray block;
    int at = 0;
};

// Starting at model 0 makes the run time count from construction until the first powerOn.
CounterModel::CounterModel(Clock &clock, const DeviceSettings &settings) : clock(clock), settings(settings)
{
    restart(0);
}

// The cable state and the overrides survive a restart. advancedUs equals poweredOnUs, so the
// closing advance adds no time; with linkWasUp false, it counts a connection for each enabled
// channel if the link is up.
void CounterModel::restart(quint16 powerOnModel)
{
    model = powerOnModel;
    poweredOnUs = clock.nowUs();
    advancedUs = poweredOnUs;
    linkWasUp = false;
    cpu = {};
    eth = {};
    link = {};
    decoder = {};
    radio = {};
    advance();
}

void CounterModel::setModel(quint16 newModel)
{
    // The first advance credits elapsed time at the old model's rates. The second picks up a
    // link-up edge under the new model.
    advance();
    model = newModel;
    advance();
}

QByteArray CounterModel::cpuBlock(Processor processor)
{
    advance();
    const bool dsp = processor == Processor::Dsp;
    const CpuCounters &counters = cpu[dsp ? 0 : 1];
    const qint64 seconds = qint64(secondsOn());
    int running = 0;
    // A channel runs only when the link is up and the channel is enabled.
    for (int c = 0; c < Channels; ++c)
        running += ethernet().up && settings.channelEnabled(c);
    // The DSP works for every source that talks; the MCU for every link it keeps.
    const double load =
        dsp ? 14 + 11 * talkingSources() + 2 * wobble(seconds, 1) : 7 + 1.5 * running + 2 * wobble(seconds, 2);
    // With no talking sources and wobble 0, the DSP load is 14%: 0.86 × 96e6 / 29 ≈ 2,846,896. For
    // the MCU with two running channels, the load is 10%: 0.9 × 120e6 / 15 = 7,200,000.
    const double idle = dsp ? (1 - load / 100) * DspFrequency / DspCyclesPerIdlePass
                            : (1 - load / 100) * McuFrequency / McuCyclesPerIdlePass;

    BlockWriter block(CpuBlockSize);
    block.put32(quint32(seconds));
    block.put32(idleOverride.value_or(quint32(idle)));
    // Eleven counter words follow run time and idle count, filling 13 × 4 = 52 bytes.
    for (int word = ErrEth; word <= RxBytes; ++word)
        block.put32(counter(counters[word]));
    return block.result();
}

QByteArray CounterModel::ethBlock()
{
    advance();
    BlockWriter block(EthBlockSize);
    block.put32(ethernet().flags());
    for (int word = TxOneCollision; word <= RxFrames; ++word)
        block.put32(counter(eth[word]));
    return block.result();
}

QByteArray CounterModel::linkBlock(int channel)
{
    BlockWriter block(LinkBlockSize);
    // An out-of-range channel gets an all-zero block without advancing.
    if (!validChannel(channel))
        return block.result();
    advance();
    const LinkCounters &counters = link[channel];
    const EthernetMode mode = ethernet();
    const bool running = mode.up && settings.channelEnabled(channel);
    const qint64 seconds = qint64(secondsOn());
    const quint16 window = qMin<quint16>(settings.channelWindowSize(channel), 32);
    quint32 timer = settings.channelRetransmitTicks(channel);
    // Adaptive timers move by -1, 0 or +1 as seconds % 3 cycles, never below 1. A timer of 10 at
    // second 5 reports 11.
    if (running && settings.channelAdaptiveTimers(channel))
        timer = quint32(qMax<qint64>(1, timer + seconds % 3 - 1));
    // For channel 2 on a fast link with wobble 0.5: 1.5 + 0.8 + 0.3 = 2.6 ms.
    const double delayMs = running ? (mode.fast ? 1.5 : 4.5) + 0.4 * channel + 0.6 * wobble(seconds, channel) : 0;
    // While the local side talks, 1 to 3 packets are outstanding, never more than the window.
    const quint32 unacknowledged =
        running && localSideTalking(channel) ? quint32(qMin<qint64>(window, 1 + seconds % 3)) : 0;

    for (int word = Connections; word <= AudioLost; ++word) {
        if (word == AverageDelay)
            block.put32(fixedSeconds(delayMs));
        else if (word == RetransmitTimer)
            block.put32(timer);
        else
            block.put32(counter(counters[word]));
    }
    // WindowLoad and WindowSize follow the 14 words up to AudioLost.
    block.put32(unacknowledged);
    block.put32(windowOverride.value_or(window));
    return block.result();
}

QByteArray CounterModel::decoderBlock(int channel)
{
    BlockWriter block(DecoderBlockSize);
    if (!validChannel(channel))
        return block.result();
    advance();
    const DecoderCounters &counters = decoder[channel];
    // Jitter and fill stay zero unless the link is up, the channel is enabled and it carries an
    // audio source.
    const bool receiving = ethernet().up && settings.channelEnabled(channel) && audioSource(channel) >= 0;
    const double jitterMs = receiving ? 1.2 + 0.8 * wobble(qint64(secondsOn()), 4 + channel) : 0;
    const int bufferMs = settings.decoderBufferMs(channel);
    // An adaptive buffer follows the jitter up to its limit; a fixed one stays at its length.
    const double fillMs = !receiving                          ? 0
                          : settings.decoderAdaptive(channel) ? qMin(double(bufferMs), 20 + 6 * jitterMs)
                                                              : bufferMs;
    block.put32(fixedSeconds(jitterMs));
    block.put32(fixedSeconds(fillMs));
    block.put32(counter(counters[DecodedFrames]));
    block.put32(counter(counters[LostFrames]));
    return block.result();
}

QByteArray CounterModel::radioBlock(int interface)
{
    BlockWriter block(RadioBlockSize);
    if (!validInterface(interface))
        return block.result();
    advance();
    const quint16 type = settings.radioType(interface);
    block.put16(type);
    block.put16(channelsOf(interface));
    // Words the page does not write stay zero; an unknown type leaves only the 4-byte head.
    radioPage(block, interface, type);
    return block.result();
}

void CounterModel::radioPage(BlockWriter &page, int interface, quint16 type) const
{
    // The model picks one of two page layouts for each radio type.
    const bool nt = ControllerModel::isNT(model);
    const RadioCounters &counters = radio[interface];
    const quint16 keyed = keyedChannels(interface);
    // The line mask lists the interface's routed channels only while the link is up.
    const quint16 linesOn = ethernet().up ? channelsOf(interface) : 0;
    const qint64 seconds = qint64(secondsOn());
    // The supply varies between 13.6 and 13.8 V.
    const double supply = 13.6 + 0.2 * wobble(seconds, 6 + interface);

    if (type == SimpleRadio && !nt) {
        // The PTT input follows the local talk phase of this interface's own radio source.
        const bool pttInput = inPhase(secondsOn() + SourceOffset[interface], LocalStart);
        page.put16(keyed);
        // Bit 0: microphone supply on; bit 2: PTT input on.
        page.put16(1 | (pttInput ? 4 : 0));
    } else if (type == SimpleRadio) {
        // Each watched pin with the PTT function drives its level pair: when keyed, when not.
        static constexpr int OnLevel[4] = {-1, 1, -1, 1};
        static constexpr int OffLevel[4] = {0, 0, 1, -1};
        quint16 high = 0;
        quint16 low = 0;
        // Only watched pins 0 to 2 set to function 1 are driven.
        for (int pin = 0; pin < 3; ++pin) {
            if (settings.radioPinFunction(interface, pin) != 1)
                continue;
            const quint16 stored = settings.radioPinLevel(interface, pin);
            const quint16 levels = stored <= 3 ? stored : 0;
            // keyed is a channel mask, so any keyed channel counts as keyed.
            const int level = keyed ? OnLevel[levels] : OffLevel[levels];
            if (level > 0)
                high |= 1 << pin;
            else if (level < 0)
                low |= 1 << pin;
        }
        if (pinsBothLevels) {
            high |= 0x7;
            low |= 0x7;
        }
        // The second measured pin: RADIO pin 7 (watched pin 2), ACCESSORY pin 2 (watched pin 0).
        const int measured = interface == 0 ? 2 : 0;
        // A low reading wins over a high one.
        const double second = low >> measured & 1 ? 0.04 : high >> measured & 1 ? 4.95 : 0.0;
        page.put16(rawVolts(supply));
        page.put16(rawVolts(second));
        page.put16(keyed);
        page.put16(high);
        page.put16(low);
    } else if (type == MotorolaGm && !nt) {
        // The event count is cut to its low 16 bits; the line mask is sent twice after a zero
        // word.
        page.put32(counter(counters.receiveErrors));
        page.put32(counter(counters.retransmissions));
        page.put16(quint16(counter(counters.events)));
        page.put16(0);
        page.put16(linesOn);
        page.put16(linesOn);
    } else if (type == MotorolaGm) {
        page.put16(rawVolts(supply));
        page.put16(rawVolts(4.9 + 0.1 * wobble(seconds, 8 + interface)));
        page.put32(counter(counters.receiveErrors));
        page.put32(counter(counters.retransmissions));
        page.put16(quint16(counter(counters.events)));
        // Bit 0: BAT line on; bit 1: VDD line on.
        page.put16(0x3);
    }
}

void CounterModel::clearCpu(Processor processor)
{
    // Advancing first credits time up to the clear and then discards it; counting restarts from
    // this moment.
    advance();
    cpu[processor == Processor::Dsp ? 0 : 1] = {};
}

void CounterModel::clearEth()
{
    advance();
    eth = {};
}

void CounterModel::clearLink(int channel)
{
    advance();
    // An out-of-range index is ignored, but time is still advanced.
    if (validChannel(channel))
        link[channel] = {};
}

void CounterModel::clearDecoder(int channel)
{
    advance();
    if (validChannel(channel))
        decoder[channel] = {};
}

void CounterModel::clearRadio(int interface)
{
    advance();
    if (validInterface(interface))
        radio[interface] = {};
}

void CounterModel::setEthernetCable(bool connected)
{
    // Advancing before charges elapsed time to the old link state. Advancing after lets a
    // reconnect count its new connections at once.
    advance();
    cable = connected;
    advance();
}

void CounterModel::presetCounters(quint32 value)
{
    advance();
    // Run time and idle count are left alone. For links, AverageDelay, RetransmitTimer, WindowLoad
    // and WindowSize are skipped because they are computed at read time.
    for (CpuCounters &counters : cpu)
        std::fill(counters.begin() + ErrEth, counters.end(), value);
    std::fill(eth.begin() + TxOneCollision, eth.end(), value);
    for (LinkCounters &counters : link) {
        for (int word = Connections; word <= AudioLost; ++word) {
            if (word != AverageDelay && word != RetransmitTimer)
                counters[word] = value;
        }
    }
    for (DecoderCounters &counters : decoder)
        counters[DecodedFrames] = counters[LostFrames] = value;
    for (RadioCounters &counters : radio)
        counters = {double(value), double(value), double(value)};
}

void CounterModel::setIdleCount(std::optional<quint32> count)
{
    // Applied only when a CPU block is built; nothing stored is changed.
    idleOverride = count;
}

void CounterModel::setWindowSize(std::optional<quint32> size)
{
    windowOverride = size;
}

void CounterModel::setPinsBothLevels(bool on)
{
    pinsBothLevels = on;
}

void CounterModel::advance()
{
    const qint64 now = clock.nowUs();
    // Both ends are in seconds since power on.
    const double from = (advancedUs - poweredOnUs) / 1e6;
    const double to = (now - poweredOnUs) / 1e6;
    advancedUs = now;
    const EthernetMode mode = ethernet();
    // Connections are counted only on a down-to-up edge, once per enabled channel.
    if (mode.up && !linkWasUp) {
        // Every enabled channel connects anew once the link is up.
        for (int c = 0; c < Channels; ++c)
            link[c][Connections] += settings.channelEnabled(c);
    }
    linkWasUp = mode.up;
    const double seconds = to - from;
    // This comes after the edge check, so a state change with no elapsed time still registers
    // connections.
    if (seconds <= 0)
        return;

    CpuCounters &dsp = cpu[0];
    CpuCounters &mcu = cpu[1];
    // The DSP-MCU interface has its rare faults whatever the network does.
    dsp[ErrCrc] += seconds * 2 / Hour;
    dsp[Overrun] += seconds * 1 / Hour;
    mcu[ErrCrc] += seconds * 3 / Hour;
    mcu[Overrun] += seconds * 1 / Hour;
    // Motorola GM radio counters grow even while the Ethernet link is down.
    for (int r = 0; r < RadioInterfaces; ++r) {
        if (settings.radioType(r) != MotorolaGm)
            continue;
        radio[r].receiveErrors += seconds * 40 / Hour;
        radio[r].retransmissions += seconds * 90 / Hour;
        // The bus reports an event at each start and end of a talk spurt.
        radio[r].events += seconds * 4 / TalkPeriod;
    }
    // Network traffic and errors grow only while the link is up.
    if (!mode.up)
        return;

    double controlTx = 0;
    double controlRx = 0;
    double audioTx = 0;
    double audioRx = 0;
    for (int c = 0; c < Channels; ++c) {
        if (settings.channelEnabled(c))
            advanceChannel(c, from, to, controlTx, controlRx, audioTx, audioRx);
    }
    const double broadcasts = seconds * BroadcastFramesPerSecond;
    addPackets(mcu[TxPackets], mcu[TxBytes], controlTx, ControlPacketBytes);
    addPackets(mcu[RxPackets], mcu[RxBytes], controlRx, ControlPacketBytes);
    addPackets(mcu[RxPackets], mcu[RxBytes], broadcasts, BroadcastFrameBytes);
    dsp[ErrEth] += seconds * 4 / Hour;
    dsp[ErrIp] += seconds * 2 / Hour;
    dsp[ErrUdp] += seconds * 1 / Hour;
    mcu[ErrEth] += seconds * 3 / Hour;
    mcu[ErrIp] += seconds * 2 / Hour;
    mcu[ErrUdp] += seconds * 2 / Hour;
    // Link errors scale with packets received: 1 per 5000 on the MCU.
    mcu[ErrLink] += (controlRx + audioRx) * 0.0002;
    mcu[OvrEth] += seconds * 2 / Hour;

    const double txFrames = controlTx + audioTx;
    const double rxFrames = controlRx + audioRx + broadcasts;
    eth[TxFrames] += txFrames;
    eth[RxFrames] += rxFrames;
    // A CRC error arrives once per 50,000 received frames on a fast link and once per 10,000
    // otherwise.
    eth[RxCrcErrors] += rxFrames * (mode.fast ? 0.00002 : 0.0001);
    eth[RxAlignErrors] += rxFrames * 0.00001;
    if (!mode.fullDuplex) {
        // Only a shared, half-duplex segment has collisions.
        eth[TxOneCollision] += txFrames * 0.02;
        eth[TxMultiCollision] += txFrames * 0.003;
    }
}

void CounterModel::advanceChannel(int channel, double from, double to, double &controlTx, double &controlRx,
                                  double &audioTx, double &audioRx)
{
    LinkCounters &counters = link[channel];
    const double seconds = to - from;
    // The link checks its connection every T3 and the far end answers.
    const double checkSeconds = qMax<int>(settings.channelCheckTicks(channel), 1) * TickSeconds;
    double sent = seconds * qMin(1 / checkSeconds, 8.0);
    // Every check is answered, so the received count equals the sent count before acknowledgements
    // are added.
    double received = sent;

    const int source = audioSource(channel);
    if (source >= 0) {
        CpuCounters &dsp = cpu[0];
        // Radio sources use their encoder's packet time and audio lines use 20 ms. A 40 ms packet
        // gives 25 packets per second of 12 + 92 = 104 bytes.
        const int packetMs = source < 2 ? settings.encoderPacketMs(source) : 20;
        const double packetsPerSecond = 1000.0 / packetMs;
        const double packetBytes = 12 + 46.0 * packetMs / 20;
        const double offset = SourceOffset[source];
        // Seconds of local and far talk for this source that fall within [from, to].
        const double local = phaseSeconds(to + offset, LocalStart) - phaseSeconds(from + offset, LocalStart);
        const double far = phaseSeconds(to + offset, FarStart) - phaseSeconds(from + offset, FarStart);
        const double audioSent = local * packetsPerSecond;
        const double audioReceived = far * packetsPerSecond;
        addPackets(counters[AudioTx], counters[AudioTxBytes], audioSent, packetBytes);
        addPackets(counters[AudioRx], counters[AudioRxBytes], audioReceived, packetBytes);
        counters[AudioLost] += audioReceived * 0.003;
        // Decoded frames run at 50 per second of far talk whatever the packet time.
        decoder[channel][DecodedFrames] += far * FramesPerSecond;
        decoder[channel][LostFrames] += far * FramesPerSecond * 0.004;
        addPackets(dsp[TxPackets], dsp[TxBytes], audioSent, packetBytes);
        addPackets(dsp[RxPackets], dsp[RxBytes], audioReceived, packetBytes);
        dsp[ErrLink] += audioReceived * 0.0001;
        // One acknowledgement goes out for every 4 audio packets received, and one comes back for
        // every 4 sent.
        if (settings.channelAckRequest(channel)) {
            // Audio asks for acknowledgements, one for every few packets.
            sent += audioReceived / 4;
            received += audioSent / 4;
        }
        // The totals return to advance, which adds them to the MCU and Ethernet counters.
        audioTx += audioSent;
        audioRx += audioReceived;
    }
    addPackets(counters[ControlTx], counters[ControlTxBytes], sent, ControlPacketBytes);
    addPackets(counters[ControlRx], counters[ControlRxBytes], received, ControlPacketBytes);
    counters[Retransmissions] += sent * 0.01;
    counters[ErrorPackets] += received * 0.0005;
    controlTx += sent;
    controlRx += received;
}

EthernetMode CounterModel::ethernet() const
{
    // Without the cable the mode is default-constructed; otherwise it is negotiated from the
    // settings and the model.
    return cable ? EthernetMode::negotiated(settings, model) : EthernetMode{};
}

double CounterModel::secondsOn() const
{
    return (clock.nowUs() - poweredOnUs) / 1e6;
}

int CounterModel::audioSource(int channel) const
{
    const int radioUnit = settings.channelRadio(channel);
    if (radioUnit != DeviceSettings::NoUnit) {
        const quint16 type = settings.radioType(radioUnit);
        if (type == SimpleRadio || type == MotorolaGm)
            return radioUnit;
    }
    const int audioUnit = settings.channelAudio(channel);
    return audioUnit == DeviceSettings::NoUnit ? -1 : 2 + audioUnit;
}

bool CounterModel::farSideTalking(int channel) const
{
    const int source = audioSource(channel);
    return source >= 0 && inPhase(secondsOn() + SourceOffset[source], FarStart);
}

bool CounterModel::localSideTalking(int channel) const
{
    const int source = audioSource(channel);
    return source >= 0 && inPhase(secondsOn() + SourceOffset[source], LocalStart);
}

// Distinct sources are counted, so two channels sharing one source add one.
int CounterModel::talkingSources() const
{
    if (!ethernet().up)
        return 0;
    std::array<bool, 4> talking{};
    for (int c = 0; c < Channels; ++c) {
        const int source = audioSource(c);
        if (settings.channelEnabled(c) && source >= 0 && (farSideTalking(c) || localSideTalking(c)))
            talking[source] = true;
    }
    return int(std::count(talking.begin(), talking.end(), true));
}

quint16 CounterModel::channelsOf(int interface) const
{
    // Bit c is set for each channel routed to this interface, whether or not it is enabled or the
    // link is up.
    quint16 channels = 0;
    for (int c = 0; c < Channels; ++c) {
        if (settings.channelRadio(c) == interface)
            channels |= 1 << c;
    }
    return channels;
}

quint16 CounterModel::keyedChannels(int interface) const
{
    // A channel is keyed only while the link is up, it is enabled and its far side is talking.
    if (!ethernet().up)
        return 0;
    quint16 channels = 0;
    for (int c = 0; c < Channels; ++c) {
        if (settings.channelRadio(c) == interface && settings.channelEnabled(c) && farSideTalking(c))
            channels |= 1 << c;
    }
    return channels;
}
