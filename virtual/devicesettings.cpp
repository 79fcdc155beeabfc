/*
 * Keeps the controller's configuration as 16-bit words indexed by image offset, loads it from the
 * serial flash record on power-on, lets live writes replace parts of it, and decodes the parts the
 * live signals depend on. powerOn comes first: it checks the record's CRC and either copies the
 * big-endian record in or leaves every word zero. apply routes each live write through take to a
 * block handler, and each handler ends in setWord; apply also counts refusals. The getters read
 * words back through word() at fixed offsets and turn codes into dB, milliseconds or unit numbers.
 */
#include "devicesettings.h"

#include "commandtable.h"
#include "crc16usb.h"
#include "spiflash.h"

#include <QtEndian>
#include <algorithm>

namespace {
// Image offsets and byte sizes of the configuration blocks; a block repeated per interface or
// channel is found at offset plus size times index.
constexpr int RadioOffset = 4;
constexpr int RadioSize = 26;
constexpr int EncoderOffset = 202;
constexpr int EncoderSize = 10;
constexpr int ChannelOffset = 270;
constexpr int ChannelSize = 54;
constexpr int DecoderOffset = 222;
constexpr int DecoderSize = 6;
constexpr int DecoderCount = 8;
constexpr int RecorderLevelOffset = 172;
constexpr int RecorderLevelSize = 10;
constexpr int RecorderSelectorOffset = 196;
constexpr int RecorderSelectorSize = 6;
constexpr int PhyOffset = 734;
constexpr int PhySize = 64;

// The blocks made of codec register writes: initial registers, inputs, output selectors.
constexpr int CodecWritesOffset = 56;
constexpr int CodecWritesEnd = 192;
constexpr int AmpGainOffset = 192;
constexpr int AmpModulationOffset = 194;
// Amplifier bytes up to MaxAmpGain are gain codes; PulseWidth and SigmaDelta are the only other
// bytes applyAmplifier takes.
constexpr quint8 MaxAmpGain = 63;
constexpr quint8 PulseWidth = 0xD5;
constexpr quint8 SigmaDelta = 0xD6;

constexpr int InputOffset = 96;
constexpr int InputSize = 18;
constexpr int OutputOffset = 132;
constexpr int OutputSize = 10;
constexpr int LineOff = 15;
constexpr int MaxLineCode = 8;
constexpr int MaxGainCode = 119;
constexpr int OutputOff = 118;
constexpr int MaxOutputGain = 9;
// Target levels of the input AGC by code, in dB.
constexpr double AgcTargets[8] = {-5.5, -8, -10, -12, -14, -17, -20, -24};
// Output attenuation of steps 104..117, in dB; the steps below follow a rule.
constexpr double DeepSteps[14] = {-52.2, -52.7, -53.7, -54.2, -55.3, -56.7, -58.3,
                                  -60.2, -62.7, -64.3, -66.2, -68.7, -72.2, -78.3};

// A line code gives -1.5 dB a step, capped at MaxLineCode: code 3 gives -4.5 dB, code 12 gives -12
// dB, and LineOff gives none.
std::optional<double> lineDb(int code)
{
    if (code == LineOff)
        return std::nullopt;
    return -1.5 * std::min(code, MaxLineCode);
}

double outputStepDb(int step)
{
    if (step >= 104)
        return DeepSteps[step - 104];
    const double extra = step < 38 ? 0 : step < 72 ? 0.1 : step < 99 ? 0.2 : 0.3;
    return -(step * 0.5 + extra);
}

// Words of an IP channel record.
constexpr int ChannelWindowWord = 16;
constexpr int ChannelT1Word = 18;
constexpr int ChannelT3Word = 20;
constexpr int ChannelFlagsWord = 22;
constexpr int ChannelRadioWord = 24;
constexpr int ChannelAudioWord = 25;

// Byte offset of a word in a channel record; e.g. channel 2, flags word 22 gives 270 + 108 + 44 =
// 422.
int channelOffset(int channel, int word)
{
    return ChannelOffset + ChannelSize * channel + 2 * word;
}

// 0 or 1 names one of the two units; anything else is none.
int unit(quint16 value)
{
    return value <= 1 ? int(value) : DeviceSettings::NoUnit;
}
} // namespace

// The record is a big-endian check word followed by Size bytes. Words are cleared before the
// check, so a record that fails it leaves every word zero, while rejected keeps its count.
void DeviceSettings::powerOn(const SpiFlash &flash)
{
    const QByteArray record = flash.read(RecordAddress, 2 + Size);
    const auto *bytes = reinterpret_cast<const quint8 *>(record.constData());
    const quint16 stored = quint16(bytes[0] << 8 | bytes[1]);
    valid = Crc16Usb::shared().compute(bytes + 2, Size) == stored;
    words.fill(0);
    if (valid)
        storeWords(FirstOffset, record.mid(2));
}

quint16 DeviceSettings::word(int imageOffset) const
{
    // An odd offset maps to the word below it, so 5 and 4 both give index 0; offsets below 4 or
    // from 798 up read 0.
    const int index = (imageOffset - FirstOffset) / 2;
    if (imageOffset < FirstOffset || index >= int(words.size()))
        return 0;
    return words[index];
}

void DeviceSettings::setWord(int imageOffset, quint16 value)
{
    // Writes outside the configuration are dropped silently.
    const int index = (imageOffset - FirstOffset) / 2;
    if (imageOffset >= FirstOffset && index < int(words.size()))
        words[index] = value;
}

// Only refused writes are counted; apply returns take's answer unchanged.
bool DeviceSettings::apply(const LiveWrite &write)
{
    const bool taken = take(write);
    if (!taken)
        ++rejected;
    return taken;
}

bool DeviceSettings::take(const LiveWrite &write)
{
    const int size = int(write.data.size());
    // Besides the operation, each block checks its channel number and exact byte length before
    // storing anything.
    if (write.op != CommandTable::Op::LiveWrite)
        return false;
    switch (write.id) {
    case CommandTable::Phy:
        if (write.ch != 0 || size != PhySize)
            return false;
        storeWords(PhyOffset, write.data);
        return true;
    case CommandTable::Decoder:
        // Decoder writes go to that channel's record, DecoderSize bytes apart.
        if (write.ch >= DecoderCount || size != DecoderSize)
            return false;
        storeWords(DecoderOffset + DecoderSize * write.ch, write.data);
        return true;
    case CommandTable::Codec:
        // A register write is one big-endian word. It is taken even when no stored write has that
        // register, in which case nothing changes.
        if (write.ch == CommandTable::LiveChannel::CodecRegister && size == 2) {
            applyCodecWord(qFromBigEndian<quint16>(write.data.constData()));
            return true;
        }
        if (write.ch == CommandTable::LiveChannel::CodecAmplifier && size == 1)
            return applyAmplifier(quint8(write.data.at(0)));
        return false;
    case CommandTable::Recorder:
        if (write.ch == CommandTable::LiveChannel::RecorderLevels && size == RecorderLevelSize)
            storeWords(RecorderLevelOffset, write.data);
        else if (write.ch == CommandTable::LiveChannel::RecorderSelector && size == RecorderSelectorSize)
            storeWords(RecorderSelectorOffset, write.data);
        else
            return false;
        return true;
    }
    return false;
}

void DeviceSettings::storeWords(int imageOffset, const QByteArray &data)
{
    // A trailing odd byte is ignored.
    for (int i = 0; i + 1 < data.size(); i += 2)
        setWord(imageOffset + i, qFromBigEndian<quint16>(data.constData() + i));
}

void DeviceSettings::applyCodecWord(quint16 registerWrite)
{
    const int reg = registerWrite >> 8;
    // The first stored write whose high byte names the register is replaced; later ones with the
    // same register stay.
    for (int offset = CodecWritesOffset; offset < CodecWritesEnd; offset += 2) {
        if (word(offset) >> 8 == reg) {
            setWord(offset, registerWrite);
            return;
        }
    }
}

bool DeviceSettings::applyAmplifier(quint8 value)
{
    // The code goes into the high byte of the word; e.g. gain 20 is stored as 0x1400.
    if (value <= MaxAmpGain)
        setWord(AmpGainOffset, quint16(value << 8));
    else if (value == PulseWidth || value == SigmaDelta)
        setWord(AmpModulationOffset, quint16(value << 8));
    else
        return false;
    return true;
}

quint16 DeviceSettings::radioType(int interface) const
{
    return word(RadioOffset + RadioSize * interface);
}

quint16 DeviceSettings::radioPinFunction(int interface, int pin) const
{
    // Interface blocks are RadioSize bytes apart. Pin functions start at word 4 and pin levels at
    // word 1, so the function of interface 1, pin 2 is at 4 + 26 + 12 = 42.
    return word(RadioOffset + RadioSize * interface + 2 * (4 + pin));
}

quint16 DeviceSettings::radioPinLevel(int interface, int pin) const
{
    return word(RadioOffset + RadioSize * interface + 2 * (1 + pin));
}

bool DeviceSettings::channelEnabled(int channel) const
{
    // In the flags word, bit value 4 is enabled, 1 is acknowledge request and 2 is adaptive
    // timers.
    return word(channelOffset(channel, ChannelFlagsWord)) & 4;
}

bool DeviceSettings::channelAckRequest(int channel) const
{
    return word(channelOffset(channel, ChannelFlagsWord)) & 1;
}

bool DeviceSettings::channelAdaptiveTimers(int channel) const
{
    return word(channelOffset(channel, ChannelFlagsWord)) & 2;
}

quint16 DeviceSettings::channelWindowSize(int channel) const
{
    return word(channelOffset(channel, ChannelWindowWord));
}

quint16 DeviceSettings::channelRetransmitTicks(int channel) const
{
    return word(channelOffset(channel, ChannelT1Word));
}

quint16 DeviceSettings::channelCheckTicks(int channel) const
{
    return word(channelOffset(channel, ChannelT3Word));
}

int DeviceSettings::channelRadio(int channel) const
{
    // Values other than 0 or 1 become NoUnit.
    return unit(word(channelOffset(channel, ChannelRadioWord)));
}

int DeviceSettings::channelAudio(int channel) const
{
    return unit(word(channelOffset(channel, ChannelAudioWord)));
}

// Example: a stored 0 counts as 1, giving 20 ms, and 3 gives 60 ms.
int DeviceSettings::encoderPacketMs(int interface) const
{
    // Word 2 counts 20 ms steps, 1..8.
    return 20 * qBound(1, int(word(EncoderOffset + EncoderSize * interface + 4)), 8);
}

bool DeviceSettings::decoderAdaptive(int channel) const
{
    return word(DecoderOffset + DecoderSize * channel) & 1;
}

// Example: 0 gives 20 ms, 4 gives 100 ms, and anything from 8 up gives 180 ms.
int DeviceSettings::decoderBufferMs(int channel) const
{
    // Word 1 counts 20 ms steps from 20 ms, up to 180 ms.
    return 20 * (qMin(int(word(DecoderOffset + DecoderSize * channel + 2)), 8) + 1);
}

// Example: register 3 reads offset 734 + 12 + 2 = 748.
quint16 DeviceSettings::phyRegister(int index) const
{
    // Each register has a 32-bit slot; its value is the slot's second word.
    return word(PhyOffset + 4 * index + 2);
}

DeviceSettings::AudioInput DeviceSettings::audioInput(int k) const
{
    AudioInput input;
    // An index other than 0 or 1 gives an input with no gains at all.
    if (k < 0 || k > 1)
        return input;
    const int base = InputOffset + InputSize * k;
    // Only the low byte of each word is used: extra line, main lines, amplifier and AGC.
    const quint8 extra = quint8(word(base));
    const quint8 main = quint8(word(base + 2));
    const quint8 amplifier = quint8(word(base + 4));
    const quint8 agc = quint8(word(base + 16));
    input.extraDb = lineDb(extra >> 3 & 15);
    // Both inputs share the main-line byte: input 0 reads its low nibble, input 1 its high nibble.
    input.mainDb = lineDb(k == 0 ? main & 15 : main >> 4);
    // Bit 7 of the amplifier byte set means off, which also leaves the AGC unset. Otherwise 0x14
    // gives 10 dB, and codes over 119 count as 119.
    if (!(amplifier & 0x80)) {
        input.amplifierDb = 0.5 * std::min(amplifier & 127, MaxGainCode);
        // The AGC needs its bit 7, and bits 4..6 pick the target; e.g. 0xB0 picks code 3, -12 dB.
        if (agc & 0x80)
            input.agcTargetDb = AgcTargets[agc >> 4 & 7];
    }
    return input;
}

DeviceSettings::AudioOutput DeviceSettings::audioOutput(int k) const
{
    AudioOutput output;
    if (k < 0 || k > 5)
        return output;
    const int base = OutputOffset + OutputSize * k;
    for (int source = 0; source < 4; ++source) {
        const quint8 level = quint8(word(base + 2 * source));
        const int step = level & 127;
        // A source counts only with bit 7 set and a step below OutputOff; e.g. 0xA8 is step 40,
        // -20.1 dB.
        if ((level & 0x80) && step < OutputOff)
            output.sourceDb[source] = outputStepDb(step);
    }
    const quint8 amplifier = quint8(word(base + 8));
    // Bit 0 or bit 3 set means the amplifier is on; its gain is the high nibble capped at 9, so
    // 0x31 gives 3.
    if (amplifier & 0x09)
        output.amplifierDb = std::min(amplifier >> 4, MaxOutputGain);
    return output;
}
