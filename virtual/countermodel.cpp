#include "countermodel.h"

#include "clock.h"

#include <QtEndian>

namespace {
constexpr qint64 PerSecond = 3600;

// Builds a reply block word by word in controller order.
class BlockWriter
{
public:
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

// 16.16 fixed point seconds from microseconds.
quint32 fixedSeconds(qint64 us)
{
    return quint32(us * 65536 / 1000000);
}

// Raw 12-bit reading of a supply pin behind the controller's 6.77:1 divider.
quint16 rawVolts(double volts)
{
    return quint16(volts / (3.3 / 4096 * 6.76923076923077));
}

bool validChannel(int channel)
{
    return channel >= 0 && channel < CounterModel::Channels;
}
} // namespace

CounterModel::CounterModel(Clock &clock) : clock(clock)
{
    restart();
}

void CounterModel::restart()
{
    poweredOnUs = clock.nowUs();
    cpuClearedUs.fill(poweredOnUs);
    ethClearedUs = poweredOnUs;
    linkClearedUs.fill(poweredOnUs);
    decoderClearedUs.fill(poweredOnUs);
    radioClearedUs.fill(poweredOnUs);
}

QByteArray CounterModel::cpuBlock(Processor processor) const
{
    const bool dsp = processor == Processor::Dsp;
    const qint64 cleared = cpuClearedUs[dsp ? 0 : 1];
    const qint64 seconds = secondsSince(poweredOnUs);
    // Idle passes that give a load of about 35 % (DSP) and 20 % (MCU), wobbling a little.
    const quint32 idle = (dsp ? 2151724 : 6400000) + quint32(seconds % 7) * 1000;
    const qint64 txRate = dsp ? 50 : 120;
    const qint64 rxRate = dsp ? 48 : 110;

    BlockWriter block(CpuBlockSize);
    block.put32(quint32(seconds));
    block.put32(idle);
    block.put32(grown(cleared, 6));
    block.put32(grown(cleared, 4));
    block.put32(grown(cleared, 3));
    block.put32(grown(cleared, 12));
    block.put32(grown(cleared, 2));
    block.put32(grown(cleared, 1));
    block.put32(dsp ? 0 : grown(cleared, 2));
    block.put32(grown(cleared, txRate * PerSecond));
    block.put32(grown(cleared, txRate * 172 * PerSecond));
    block.put32(grown(cleared, rxRate * PerSecond));
    block.put32(grown(cleared, rxRate * 180 * PerSecond));
    return block.result();
}

QByteArray CounterModel::ethBlock() const
{
    constexpr quint32 LinkUp100FullDuplex = 0x7;
    BlockWriter block(EthBlockSize);
    block.put32(LinkUp100FullDuplex);
    block.put32(grown(ethClearedUs, 30));
    block.put32(grown(ethClearedUs, 6));
    block.put32(grown(ethClearedUs, 170 * PerSecond));
    block.put32(grown(ethClearedUs, 2));
    block.put32(grown(ethClearedUs, 1));
    block.put32(grown(ethClearedUs, 168 * PerSecond));
    return block.result();
}

QByteArray CounterModel::linkBlock(int channel) const
{
    BlockWriter block(LinkBlockSize);
    if (!validChannel(channel))
        return block.result();
    const qint64 cleared = linkClearedUs[channel];
    block.put32(1 + grown(cleared, 1));
    block.put32(grown(cleared, 7));
    block.put32(fixedSeconds(12000 + 1000 * channel));
    block.put32(grown(cleared, 2 * PerSecond));
    block.put32(grown(cleared, 2 * 24 * PerSecond));
    block.put32(grown(cleared, 18));
    block.put32(quint32(8 + channel));
    block.put32(grown(cleared, 2 * PerSecond));
    block.put32(grown(cleared, 2 * 24 * PerSecond));
    block.put32(grown(cleared, 50 * PerSecond));
    block.put32(grown(cleared, 50 * 86 * PerSecond));
    block.put32(grown(cleared, 50 * PerSecond));
    block.put32(grown(cleared, 50 * 86 * PerSecond));
    block.put32(grown(cleared, 60 / (channel + 1)));
    block.put32(quint32(secondsSince(poweredOnUs) % 4));
    block.put32(8);
    return block.result();
}

QByteArray CounterModel::decoderBlock(int channel) const
{
    BlockWriter block(DecoderBlockSize);
    if (!validChannel(channel))
        return block.result();
    const qint64 cleared = decoderClearedUs[channel];
    block.put32(fixedSeconds(3500 + 500 * channel));
    block.put32(fixedSeconds(60000));
    block.put32(grown(cleared, 50 * PerSecond));
    block.put32(grown(cleared, 30 / (channel + 1)));
    return block.result();
}

QByteArray CounterModel::radioBlock(int interface, quint16 model) const
{
    BlockWriter block(RadioBlockSize);
    if (interface < 0 || interface >= RadioInterfaces)
        return block.result();
    constexpr quint16 Simple = 0;
    constexpr quint16 MotorolaGm = 1;
    const qint64 cleared = radioClearedUs[interface];
    const quint16 type = interface == 0 ? MotorolaGm : Simple;
    const quint16 channels = interface == 0 ? 0x03 : 0x0C;
    const bool keyed = (secondsSince(poweredOnUs) / 5) % 2 == 1;
    const bool nt = model & 1;
    const quint32 rxErrors = grown(cleared, 60);
    const quint32 retries = grown(cleared, 120);
    const quint16 events = quint16(grown(cleared, 360));

    block.put16(type);
    block.put16(channels);
    if (!nt && type == Simple) {
        block.put16(keyed ? channels : 0);
        block.put16(keyed ? 0x05 : 0x01);
    } else if (!nt) {
        block.put32(rxErrors);
        block.put32(retries);
        block.put16(events);
        block.put16(0);
        block.put16(channels);
        block.put16(channels);
    } else if (type == Simple) {
        block.put16(rawVolts(13.8));
        block.put16(rawVolts(5.0));
        block.put16(keyed ? channels : 0);
        block.put16(0x05);
        block.put16(0x02);
    } else {
        block.put16(rawVolts(13.8));
        block.put16(rawVolts(5.0));
        block.put32(rxErrors);
        block.put32(retries);
        block.put16(events);
        block.put16(0x03);
    }
    return block.result();
}

void CounterModel::clearCpu(Processor processor)
{
    cpuClearedUs[processor == Processor::Dsp ? 0 : 1] = clock.nowUs();
}

void CounterModel::clearEth()
{
    ethClearedUs = clock.nowUs();
}

void CounterModel::clearLink(int channel)
{
    if (validChannel(channel))
        linkClearedUs[channel] = clock.nowUs();
}

void CounterModel::clearDecoder(int channel)
{
    if (validChannel(channel))
        decoderClearedUs[channel] = clock.nowUs();
}

void CounterModel::clearRadio(int interface)
{
    if (interface >= 0 && interface < RadioInterfaces)
        radioClearedUs[interface] = clock.nowUs();
}

qint64 CounterModel::secondsSince(qint64 startUs) const
{
    return (clock.nowUs() - startUs) / 1000000;
}

quint32 CounterModel::grown(qint64 startUs, qint64 perHour) const
{
    return quint32((clock.nowUs() - startUs) / 1000 * perHour / 3600000);
}
