#include "settingdefaults.h"

#include "blockkinds.h"
#include "codecregisters.h"
#include "controllermodel.h"
#include "tdev.h"

#include <array>

namespace {
using Words = SettingDefaults::Words;

// The channel matrix words of an IP channel record: GPIO, radio, audio and a spare word.
constexpr int MatrixWord = 23;
constexpr int BasePort = 30010;
constexpr quint16 NoUnit = 2;
// The recorder's level block is output selector 4, with its registers.
constexpr int RecorderOutputIndex = 4;
constexpr quint16 GmRadio = 1;
constexpr quint16 RadioOff = 4;

// A run of words from an image offset.
void put(Words &words, int offset, std::initializer_list<quint16> values)
{
    for (const quint16 value : values) {
        words.append({offset, value});
        offset += 2;
    }
}

quint16 highLow(quint8 high, quint8 low)
{
    return quint16(high << 8 | low);
}

using Level = std::array<quint8, CodecRegisters::OutputWords>;

Words levelBlock(int offset, const Level &regs, const Level &lows)
{
    Words words;
    for (int i = 0; i < CodecRegisters::OutputWords; ++i)
        words.append({offset + 2 * i, highLow(regs[i], lows[i])});
    return words;
}
} // namespace

Words SettingDefaults::words(quint16 model, BlockView::Kind kind, int index)
{
    if (!BlockView::isValid(kind, index))
        return {};
    return BlockKinds::of(kind).defaults(ControllerModel::isLT(model), index);
}

Words SettingDefaults::link(bool lt, int index)
{
    if (!BlockView::isValid(BlockView::Link, index))
        return {};
    Words words;
    const quint16 port = quint16(BasePort + index);
    // Gateway 192.168.1.1, mask 255.255.255.0, own address .10 (LT) or .26 (NT), the LT's remote
    // controller at .26 (the NT has none); the matrix words 23..26 are the matrix window's.
    put(words, BlockView::blockOffset(BlockView::Link, index),
        {0xC0A8, 0x0101, 0xFFFF, 0xFF00, 0xC0A8, quint16(lt ? 0x010A : 0x011A), quint16(lt ? 0xC0A8 : 0),
         quint16(lt ? 0x011A : 0), port, quint16(lt ? port : 0),
         // ToS, TTL, N0, N1 (512 bytes), N2, N3, K
         0, 128, 10, 31, 10, 5, 16,
         // T0 (1000 ms, none on the NT), T1 375 ms, T2 62.5 ms, T3 1000 ms, loss time T3 x (N3 + 1)
         quint16(lt ? 32 : 0), 12, 2, 32, 192,
         // enabled (channel 1 only) and acknowledgements
         quint16(index == 0 ? 5 : 1)});
    return words;
}

Words SettingDefaults::mux()
{
    Words words;
    // The first channel carries GPIO 1, radio 1 and audio 1; the others carry nothing.
    for (int c = 0; c < BlockView::count(BlockView::Link); ++c) {
        const quint16 unit = c == 0 ? 0 : NoUnit;
        put(words, BlockView::blockOffset(BlockView::Link, c) + 2 * MatrixWord, {unit, unit, unit, 0});
    }
    return words;
}

Words SettingDefaults::codec()
{
    const auto &registers = CodecRegisters::codec();
    static constexpr std::array<quint8, CodecRegisters::CodecWords> Values = {0x00, 0x80, 0x00, 0x00, 0x00, 0x20, 0x1E,
                                                                              0x00, 0x01, 0x91, 0x0A, 0xC0, 0x40, 0xD0,
                                                                              0xC0, 0x16, 0x80, 0x4A, 0x00, 0x00};
    Words words;
    for (int i = 0; i < CodecRegisters::CodecWords; ++i)
        words.append({BlockView::blockOffset(BlockView::Codec, 0) + 2 * i, highLow(registers[i], Values[i])});
    return words;
}

quint16 SettingDefaults::radioType(int index)
{
    // The first interface a GM radio, the second one off.
    return index == 0 ? GmRadio : RadioOff;
}

Words SettingDefaults::radio(bool lt, int index, quint16 type)
{
    if (!BlockView::isValid(BlockView::Radio, index))
        return {};
    // An LT's GM radio sets its volume itself, at 127.
    Words words;
    put(words, BlockView::blockOffset(BlockView::Radio, index),
        {type, 0, quint16(type == GmRadio && lt ? 127 : 0), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    return words;
}

Words SettingDefaults::input(bool lt, int index)
{
    if (!BlockView::isValid(BlockView::Input, index))
        return {};
    const std::array<quint8, CodecRegisters::InputWords> registers = CodecRegisters::input(index);
    // LT: additional line off, main line at 0 dB; NT: additional line at 0 dB, main line off. Then the
    // amplifier at 0 dB, AGC maximum gain 32 dB, hysteresis "3 дБ" with cut-off -70 dB and limiting,
    // attack 28 ms, decay 200 ms, detection 64 ms and 4 ms, AGC off with target -14 dB.
    const std::array<quint8, CodecRegisters::InputWords> lows = {quint8(lt ? 0x7C : 0x04),
                                                                 quint8(!lt ? 0xFF : index == 0 ? 0xF0 : 0x0F),
                                                                 0x00,
                                                                 0x80,
                                                                 0xAB,
                                                                 0x88,
                                                                 0x88,
                                                                 0x44,
                                                                 0x40};
    Words words;
    for (int i = 0; i < CodecRegisters::InputWords; ++i)
        words.append({BlockView::blockOffset(BlockView::Input, index) + 2 * i, highLow(registers[i], lows[i])});
    return words;
}

Words SettingDefaults::output(bool lt, int index)
{
    if (!BlockView::isValid(BlockView::Output, index))
        return {};
    using Lows = std::array<quint8, CodecRegisters::OutputWords>;
    static constexpr std::array<Lows, 6> LtLows = {{
        {0x80, 0, 0, 0, 9},
        {0, 0, 0x80, 0, 9},
        {0x80, 0, 0, 0, 13},
        {0, 0, 0, 0, 5},
        {0x80, 0x80, 0x80, 0x80, 13},
        {0, 0, 0, 0, 6},
    }};
    static constexpr std::array<Lows, 6> NtLows = {{
        {0, 150, 0, 17, 9},
        {0, 22, 0, 145, 9},
        {0, 0, 0, 0, 6},
        {0, 0, 0, 0, 5},
        {0x80, 0x80, 0x80, 0x80, 13},
        {0, 0, 0, 0, 6},
    }};
    return levelBlock(BlockView::blockOffset(BlockView::Output, index), CodecRegisters::output(lt, index),
                      lt ? LtLows[index] : NtLows[index]);
}

Words SettingDefaults::encoder(int index)
{
    if (!BlockView::isValid(BlockView::Encoder, index))
        return {};
    // Continuous, no voice control or noise suppressor, 18.2 kbit/s, 20 ms packets, gains 126.
    Words words;
    put(words, BlockView::blockOffset(BlockView::Encoder, index), {0, 9, 1, 0x3F00, 0x3F00});
    return words;
}

Words SettingDefaults::decoder(int index)
{
    if (!BlockView::isValid(BlockView::Decoder, index))
        return {};
    // A fixed buffer of 60 ms.
    Words words;
    put(words, BlockView::blockOffset(BlockView::Decoder, index), {0, 2, 0});
    return words;
}

Words SettingDefaults::gpio(bool lt, int index)
{
    if (!BlockView::isValid(BlockView::Gpio, index))
        return {};
    // The LT's port 1 is an input and its port 2 an output; the NT's the other way round. Polled each second.
    constexpr quint16 Input = 1;
    constexpr quint16 Output = 2;
    const bool output = lt ? index == 1 : index == 0;
    Words words;
    put(words, BlockView::blockOffset(BlockView::Gpio, index), {output ? Output : Input, 32});
    return words;
}

Words SettingDefaults::mac()
{
    Words words;
    for (int i = 0; i < 12; ++i)
        words.append({BlockView::blockOffset(BlockView::Mac, 0) + 2 * i, 0});
    return words;
}

Words SettingDefaults::phy(bool lt)
{
    static constexpr std::array<quint16, 16> LtRegisters = {0x4000, 0x016E, 0x0000, 0x4800, 0x0004, 0x03E8,
                                                            0x7CE0, 0x001F, 0x00B0, 0x0500, 0x0300, 0x0400,
                                                            0x009F, 0x8000, 0xFFFF, 0xA800};
    static constexpr std::array<quint16, 16> NtRegisters = {0x0000, 0x0004, 0xF801, 0x0020, 0x010B, 0x0001};
    // Each register is the second word of its slot; the first words are left alone.
    Words words;
    for (int i = 0; i < 16; ++i)
        words.append({BlockView::blockOffset(BlockView::Phy, 0) + 4 * i + 2, lt ? LtRegisters[i] : NtRegisters[i]});
    return words;
}

Words SettingDefaults::recorderLevels(bool lt)
{
    // Every signal on at 0 dB and the amplifier on.
    return levelBlock(BlockView::RecordLevelOffset, CodecRegisters::output(lt, RecorderOutputIndex),
                      {0x80, 0x80, 0x80, 0x80, 0x0D});
}

Words SettingDefaults::recorderSelector()
{
    // No control line switches a signal.
    Words words;
    put(words, BlockView::blockOffset(BlockView::Record, 0), {0, 0, 0});
    return words;
}

Words SettingDefaults::amplifier()
{
    // Gain code 42 (15 dB), sigma-delta modulation.
    Words words;
    put(words, BlockView::blockOffset(BlockView::Amp, 0), {0x2A00, 0xD600});
    return words;
}
