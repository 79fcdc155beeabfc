#include "devicesettings.h"

#include "crc16usb.h"
#include "spiflash.h"

#include <QtEndian>

namespace {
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
constexpr quint8 MaxAmpGain = 63;
constexpr quint8 PulseWidth = 0xD5;
constexpr quint8 SigmaDelta = 0xD6;

constexpr quint16 PhyId = 2;
constexpr quint16 DecoderId = 8;
constexpr quint16 CodecId = 11;
constexpr quint16 RecorderId = 12;
} // namespace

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
    const int index = (imageOffset - FirstOffset) / 2;
    if (imageOffset < FirstOffset || index >= int(words.size()))
        return 0;
    return words[index];
}

void DeviceSettings::setWord(int imageOffset, quint16 value)
{
    const int index = (imageOffset - FirstOffset) / 2;
    if (imageOffset >= FirstOffset && index < int(words.size()))
        words[index] = value;
}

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
    if (write.op != 0)
        return false;
    switch (write.id) {
    case PhyId:
        if (write.ch != 0 || size != PhySize)
            return false;
        storeWords(PhyOffset, write.data);
        return true;
    case DecoderId:
        if (write.ch >= DecoderCount || size != DecoderSize)
            return false;
        storeWords(DecoderOffset + DecoderSize * write.ch, write.data);
        return true;
    case CodecId:
        if (write.ch == 0 && size == 2) {
            applyCodecWord(qFromBigEndian<quint16>(write.data.constData()));
            return true;
        }
        if (write.ch == 1 && size == 1)
            return applyAmplifier(quint8(write.data.at(0)));
        return false;
    case RecorderId:
        if (write.ch == 0 && size == RecorderLevelSize)
            storeWords(RecorderLevelOffset, write.data);
        else if (write.ch == 1 && size == RecorderSelectorSize)
            storeWords(RecorderSelectorOffset, write.data);
        else
            return false;
        return true;
    }
    return false;
}

void DeviceSettings::storeWords(int imageOffset, const QByteArray &data)
{
    for (int i = 0; i + 1 < data.size(); i += 2)
        setWord(imageOffset + i, qFromBigEndian<quint16>(data.constData() + i));
}

void DeviceSettings::applyCodecWord(quint16 registerWrite)
{
    const int reg = registerWrite >> 8;
    for (int offset = CodecWritesOffset; offset < CodecWritesEnd; offset += 2) {
        if (word(offset) >> 8 == reg) {
            setWord(offset, registerWrite);
            return;
        }
    }
}

bool DeviceSettings::applyAmplifier(quint8 value)
{
    if (value <= MaxAmpGain)
        setWord(AmpGainOffset, quint16(value << 8));
    else if (value == PulseWidth || value == SigmaDelta)
        setWord(AmpModulationOffset, quint16(value << 8));
    else
        return false;
    return true;
}
