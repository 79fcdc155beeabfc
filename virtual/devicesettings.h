#pragma once

#include "livewrite.h"

#include <QtGlobal>
#include <array>
#include <optional>

class SpiFlash;

// The settings a running controller works with: the configuration blocks,
// 16-bit words in host order, addressed by their offset in the configuration
// image (4..797). At power-on they come from the configuration record in the
// serial flash (a record with a bad check word leaves them all zero, as a
// controller that refuses a damaged configuration); live writes change them
// until the next power-on. Live data, monitor and trace signals follow them.
class DeviceSettings
{
public:
    static constexpr int FirstOffset = 4;
    static constexpr int Size = 794;
    static constexpr int RecordAddress = 0x70000;

    // Reads the configuration record from the flash.
    void powerOn(const SpiFlash &flash);
    bool recordValid() const { return valid; }

    // The word at an image offset; 0 outside the configuration.
    quint16 word(int imageOffset) const;
    void setWord(int imageOffset, quint16 value);

    // Applies a live write whose data are in wire order (16-bit words high byte
    // first). False when the controller does not take it (unknown block or a
    // length the block does not have); such writes change nothing.
    bool apply(const LiveWrite &write);
    // Live writes the controller did not take since it was made; a power-on keeps the count.
    int rejectedWrites() const { return rejected; }

    // The settings the live figures follow, by meaning.
    static constexpr int NoUnit = -1;
    // 0 simple radio, 1 MOTOROLA GM, 2 CM, 3 DM, 4 off.
    quint16 radioType(int interface) const;
    // Watched pins 0..2 of a simple radio: function (1: PTT control) and level pair (0..3).
    quint16 radioPinFunction(int interface, int pin) const;
    quint16 radioPinLevel(int interface, int pin) const;
    bool channelEnabled(int channel) const;
    bool channelAckRequest(int channel) const;
    bool channelAdaptiveTimers(int channel) const;
    // Link protocol figures of an IP channel: window size K, timers T1 and T3 in ticks.
    quint16 channelWindowSize(int channel) const;
    quint16 channelRetransmitTicks(int channel) const;
    quint16 channelCheckTicks(int channel) const;
    // The radio interface and the audio line an IP channel carries (0, 1 or NoUnit).
    int channelRadio(int channel) const;
    int channelAudio(int channel) const;
    // Audio packet duration of the encoder of a radio interface, in milliseconds.
    int encoderPacketMs(int interface) const;
    // Jitter buffer of an IP channel's decoder: its length (the limit when adaptive) in milliseconds.
    bool decoderAdaptive(int channel) const;
    int decoderBufferMs(int channel) const;
    // Ethernet PHY register 0..15.
    quint16 phyRegister(int index) const;
    // Audio input k (0, 1) as its codec register writes set it. Each gain is in dB; a line that is not
    // connected, an amplifier that is off and an AGC that is off have none.
    struct AudioInput
    {
        std::optional<double> mainDb;
        std::optional<double> extraDb;
        std::optional<double> amplifierDb;
        std::optional<double> agcTargetDb;
    };
    AudioInput audioInput(int k) const;
    // Audio output k (0..5): the level in dB of each source mixed into it (receiver 1, microphone 1,
    // receiver 2, microphone 2; none when off) and the gain of its amplifier (none when off).
    struct AudioOutput
    {
        std::array<std::optional<double>, 4> sourceDb;
        std::optional<double> amplifierDb;
    };
    AudioOutput audioOutput(int k) const;

private:
    bool take(const LiveWrite &write);
    // A codec register write (register number high, value low) changes the stored write of that
    // register; the amplifier takes a gain code or a modulation byte.
    void applyCodecWord(quint16 registerWrite);
    bool applyAmplifier(quint8 value);
    // Copies big-endian words into the settings from an image offset on.
    void storeWords(int imageOffset, const QByteArray &data);

    std::array<quint16, Size / 2> words{};
    bool valid = false;
    int rejected = 0;
};
