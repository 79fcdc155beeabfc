#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <array>

class Clock;

// The live counters a running controller keeps. Every counter grows at its own
// steady rate from the moment it was last cleared, so its value follows from the
// clock alone. Blocks come out in controller order: 32-bit values as two
// big-endian words, high word first; radio pages as big-endian 16-bit words.
class CounterModel
{
public:
    enum class Processor { Dsp, Mcu };

    static constexpr int Channels = 8;
    static constexpr int RadioInterfaces = 2;
    static constexpr int CpuBlockSize = 52;
    static constexpr int EthBlockSize = 28;
    static constexpr int LinkBlockSize = 64;
    static constexpr int DecoderBlockSize = 16;
    static constexpr int RadioBlockSize = 32;

    explicit CounterModel(Clock &clock);

    // Power on: run times start now and every counter is clear.
    void restart();

    QByteArray cpuBlock(Processor processor) const;
    QByteArray ethBlock() const;
    QByteArray linkBlock(int channel) const;
    QByteArray decoderBlock(int channel) const;
    // The page layout depends on the model (bit 0 set: NT) and on the interface type.
    QByteArray radioBlock(int interface, quint16 model) const;

    void clearCpu(Processor processor);
    void clearEth();
    void clearLink(int channel);
    void clearDecoder(int channel);
    void clearRadio(int interface);

private:
    qint64 secondsSince(qint64 startUs) const;
    // A counter cleared at startUs that grows by `perHour` events an hour.
    quint32 grown(qint64 startUs, qint64 perHour) const;

    Clock &clock;
    qint64 poweredOnUs = 0;
    std::array<qint64, 2> cpuClearedUs{};
    qint64 ethClearedUs = 0;
    std::array<qint64, Channels> linkClearedUs{};
    std::array<qint64, Channels> decoderClearedUs{};
    std::array<qint64, RadioInterfaces> radioClearedUs{};
};
