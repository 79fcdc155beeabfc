#pragma once

#include "ethernetmode.h"

#include <QByteArray>
#include <QtGlobal>
#include <array>
#include <optional>

class Clock;
class DeviceSettings;

// The live counters a running controller keeps, following its settings: the
// Ethernet link the PHY registers give, the IP channels that are enabled, the
// radio interfaces and audio lines the channel matrix connects them to. Audio
// flows in talk spurts: the local side talks (the encoder sends), then the far
// side (the decoder plays and the radio is keyed). Counters grow by their rates
// over the time since they were last brought up to date, so they never run
// backwards when a setting changes.
//
// Blocks come out in controller order: 32-bit values as two big-endian words,
// high word first; radio pages as big-endian 16-bit words.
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

    CounterModel(Clock &clock, const DeviceSettings &settings);

    // Power on: run times start now and every counter is clear.
    void restart(quint16 model);
    // The model decides the PHY's register set and the radio pages.
    void setModel(quint16 model);

    QByteArray cpuBlock(Processor processor);
    QByteArray ethBlock();
    QByteArray linkBlock(int channel);
    QByteArray decoderBlock(int channel);
    QByteArray radioBlock(int interface);

    void clearCpu(Processor processor);
    void clearEth();
    void clearLink(int channel);
    void clearDecoder(int channel);
    void clearRadio(int interface);

    // Behaviours on demand.
    void setEthernetCable(bool connected);
    // Every event counter jumps to this value and grows on from there (wrapping at 2^32).
    void presetCounters(quint32 value);
    // Both processors report this idle count instead of the one their load gives; nullopt ends it.
    void setIdleCount(std::optional<quint32> count);
    // Every IP channel reports this window size; nullopt ends it.
    void setWindowSize(std::optional<quint32> size);
    // The watched pins of a simple radio report their high-level and low-level bits both set.
    void setPinsBothLevels(bool on);

private:
    // Counters by their word in the block; run time, idle count and the flags are not counters.
    using CpuCounters = std::array<double, CpuBlockSize / 4>;
    using EthCounters = std::array<double, EthBlockSize / 4>;
    using LinkCounters = std::array<double, LinkBlockSize / 4>;
    using DecoderCounters = std::array<double, DecoderBlockSize / 4>;
    struct RadioCounters
    {
        double receiveErrors = 0;
        double retransmissions = 0;
        double events = 0;
    };

    // Brings every counter up to now.
    void advance();
    void advanceChannel(int channel, double from, double to, double &controlTx, double &controlRx, double &audioTx,
                        double &audioRx);
    EthernetMode ethernet() const;
    double secondsOn() const;
    // The audio source an IP channel carries (radio 0, 1, audio line 0, 1), or -1.
    int audioSource(int channel) const;
    bool farSideTalking(int channel) const;
    bool localSideTalking(int channel) const;
    int talkingSources() const;
    quint16 channelsOf(int interface) const;
    quint16 keyedChannels(int interface) const;
    class BlockWriter;
    void radioPage(BlockWriter &page, int interface, quint16 type) const;

    Clock &clock;
    const DeviceSettings &settings;
    quint16 model = 0;
    qint64 poweredOnUs = 0;
    qint64 advancedUs = 0;
    bool cable = true;
    bool linkWasUp = false;
    std::optional<quint32> idleOverride;
    std::optional<quint32> windowOverride;
    bool pinsBothLevels = false;

    std::array<CpuCounters, 2> cpu{};
    EthCounters eth{};
    std::array<LinkCounters, Channels> link{};
    std::array<DecoderCounters, Channels> decoder{};
    std::array<RadioCounters, RadioInterfaces> radio{};
};
