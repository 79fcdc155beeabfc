#include "factoryimage.h"

#include "controllermodel.h"
#include "crc16usb.h"
#include "identifiers.h"
#include "spiflash.h"
#include "tdev.h"

#include <QDate>
#include <QList>
#include <QtEndian>
#include <iterator>

namespace {
const QDate ProductionDate(2024, 3, 15);

// The codec's blocks are lists of register writes, register number in the high byte: the initial
// registers, the two inputs and the six output selectors, in image order from offset 56.
constexpr int CodecBlocksOffset = 56;
constexpr quint8 CodecRegisters[] = {
    0x00, 0x01, 0x02, 0x65, 0x66, 0x04, 0x05, 0x06, 0x0B, 0x03, 0x07, 0x08, 0x09, 0x0C, 0x25, 0x26, 0x28, 0x2A, 0x2B,
    0x2C, 22,   18,   16,   30,   31,   105,  106,  35,   29,   19,   17,   15,   27,   28,   103,  104,  34,   26,
};
// Output selectors on a T-530NT; the LT's codec takes each radio's receiver and microphone on swapped inputs.
constexpr quint8 OutputRegisters[6][5] = {
    {0x5B, 0x5C, 0x58, 0x59, 0x5D}, {0x54, 0x55, 0x51, 0x52, 0x56}, {0x3F, 0x40, 0x3C, 0x3D, 0x41},
    {0x46, 0x47, 0x43, 0x44, 0x48}, {0x31, 0x32, 0x2E, 0x2F, 0x33}, {0x38, 0x39, 0x35, 0x36, 0x3A},
};

QList<quint8> codecRegisters(quint16 model)
{
    QList<quint8> regs(std::begin(CodecRegisters), std::end(CodecRegisters));
    for (const auto &output : OutputRegisters) {
        const int first = int(regs.size());
        regs.append(QList<quint8>(std::begin(output), std::end(output)));
        if (ControllerModel::isLT(model)) {
            regs.swapItemsAt(first, first + 1);
            regs.swapItemsAt(first + 2, first + 3);
        }
    }
    return regs;
}

// Writes words in controller order at image offsets into the configuration area.
class ConfigurationWriter
{
public:
    explicit ConfigurationWriter(quint8 *configuration) : configuration(configuration) {}

    void words(int imageOffset, std::initializer_list<quint16> values)
    {
        int offset = imageOffset - TDev::ConfigOffset;
        for (quint16 value : values) {
            qToBigEndian(value, configuration + offset);
            offset += 2;
        }
    }

private:
    quint8 *configuration;
};

constexpr quint16 PhyDefaultsLT[16] = {0x4000, 0x016E, 0x0000, 0x4800, 0x0004, 0x03E8, 0x7CE0, 0x001F,
                                       0x00B0, 0x0500, 0x0300, 0x0400, 0x009F, 0x8000, 0xFFFF, 0xA800};
constexpr quint16 PhyDefaultsNT[16] = {0x0000, 0x0004, 0xF801, 0x0020, 0x010B, 0x0001};

// The input and output register values a controller is shipped with: lines, amplifier and AGC of the
// inputs; sources and amplifier of the output selectors.
constexpr int InputOffset = 96;
constexpr int InputWords = 9;
constexpr int OutputOffset = 132;
constexpr int OutputWords = 5;
constexpr quint8 InputValuesLT[2][InputWords] = {{0x7C, 0xF0, 0, 0x80, 0xAB, 0x88, 0x88, 0x44, 0x40},
                                                 {0x7C, 0x0F, 0, 0x80, 0xAB, 0x88, 0x88, 0x44, 0x40}};
constexpr quint8 InputValuesNT[InputWords] = {0x04, 0xFF, 0, 0x80, 0xAB, 0x88, 0x88, 0x44, 0x40};
constexpr quint8 OutputValuesLT[6][OutputWords] = {{0x80, 0, 0, 0, 9},           {0, 0, 0x80, 0, 9},
                                                   {0x80, 0, 0, 0, 13},          {0, 0, 0, 0, 5},
                                                   {0x80, 0x80, 0x80, 0x80, 13}, {0, 0, 0, 0, 6}};
constexpr quint8 OutputValuesNT[6][OutputWords] = {{0, 150, 0, 17, 9}, {0, 22, 0, 145, 9},           {0, 0, 0, 0, 6},
                                                   {0, 0, 0, 0, 5},    {0x80, 0x80, 0x80, 0x80, 13}, {0, 0, 0, 0, 6}};

// Low bytes of the input and output words, so the monitor signals are full tones.
void putAudioValues(quint8 *configuration, quint16 model)
{
    const bool lt = ControllerModel::isLT(model);
    for (int k = 0; k < 2; ++k) {
        for (int w = 0; w < InputWords; ++w)
            configuration[InputOffset + 18 * k + 2 * w + 1 - TDev::ConfigOffset] =
                lt ? InputValuesLT[k][w] : InputValuesNT[w];
    }
    for (int k = 0; k < 6; ++k) {
        for (int w = 0; w < OutputWords; ++w)
            configuration[OutputOffset + 10 * k + 2 * w + 1 - TDev::ConfigOffset] =
                lt ? OutputValuesLT[k][w] : OutputValuesNT[k][w];
    }
}
} // namespace

// A controller that is set up and working: both radio interfaces in use, every IP
// channel enabled, the first two carrying the radios and audio lines, the PHY on its
// register defaults.
void FactoryImage::workingSettings(quint8 *configuration, quint16 model)
{
    ConfigurationWriter w(configuration);
    constexpr quint16 None = 2;
    const bool nt = ControllerModel::isNT(model);
    if (nt) {
        // Radio 1: a simple radio keyed through RADIO pins 2 (0 V / 5 V) and 7 (0 V / Z); radio 2: GM.
        w.words(4, {0, 2, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0});
        w.words(30, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    } else {
        // Radio 1: a GM radio at volume 127; radio 2: a simple radio.
        w.words(4, {1, 0, 127, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        w.words(30, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    }
    for (int r = 0; r < 2; ++r)
        w.words(202 + 10 * r, {1, 9, 1, 0x3F00, 0x3F00});
    for (int c = 0; c < 8; ++c) {
        // Decoder 2 adapts its buffer up to 180 ms; the others hold 60 ms.
        w.words(222 + 6 * c,
                c == 1 ? std::initializer_list<quint16>{1, 8, 0} : std::initializer_list<quint16>{0, 2, 0});
        const quint16 radio = c == 0 ? 0 : (c == 1 && nt ? 1 : None);
        const quint16 audio = c < 2 ? quint16(c) : None;
        const quint16 gpio = c == 0 ? 0 : None;
        const quint16 port = quint16(30010 + c);
        const quint16 remote = quint16(0x013C + c);
        // Gateway 192.168.1.1, mask 255.255.255.0, own address 192.168.1.50, remote 192.168.1.(60 + c).
        w.words(270 + 54 * c, {0xC0A8, 0x0101, 0xFFFF, 0xFF00, 0xC0A8, 0x0132, 0xC0A8, remote});
        // Ports; ToS 0, TTL 128; N0 10, N1 512 bytes, N2 5, N3 3; K 8; T0 1 s, T1 from 0.25 s one tick longer
        // on each channel (so each channel's counters can be told apart), T2 0.25 s, T3 1 s and the loss time;
        // acknowledgements, fixed timers, enabled; GPIO, radio and audio carried.
        const quint16 t1 = quint16(8 + c);
        const std::initializer_list<quint16> link = {port, port, 0,  128, 10,  31,   5,     3,     8, 32,
                                                     t1,   8,    32, 128, 0x5, gpio, radio, audio, 0};
        w.words(270 + 54 * c + 16, link);
    }
    const quint16 *phy = nt ? PhyDefaultsNT : PhyDefaultsLT;
    for (int i = 0; i < 16; ++i)
        w.words(734 + 4 * i, {0, phy[i]});
}

QByteArray FactoryImage::identifiers(quint16 model, quint16 serial)
{
    QByteArray block(Identifiers::Size, '\0');
    quint8 *bytes = reinterpret_cast<quint8 *>(block.data());
    Identifiers::setMac(bytes, Identifiers::derivedMac(serial, model));
    Identifiers::setSerial(bytes, serial);
    Identifiers::setDate(bytes, ProductionDate);
    const QString name = ControllerModel::isNT(model) ? QStringLiteral("T-530NT") : QStringLiteral("T-530LT");
    Identifiers::setDescription(bytes, QStringLiteral("Виртуальный контроллер %1").arg(name));
    return block;
}

QByteArray FactoryImage::configurationRecord(quint16 model)
{
    QByteArray record(TDev::RecordSize, '\0');
    quint8 *configuration = reinterpret_cast<quint8 *>(record.data()) + 2;
    // Varied, non-zero values; the editors replace them with their own defaults.
    for (int word = 0; word < TDev::ConfigSize / 2; ++word)
        qToBigEndian(quint16((word * 37) % 251 + 1), configuration + 2 * word);
    const QList<quint8> regs = codecRegisters(model);
    quint8 *codec = configuration + CodecBlocksOffset - TDev::ConfigOffset;
    for (int i = 0; i < regs.size(); ++i)
        codec[2 * i] = regs[i];
    workingSettings(configuration, model);
    putAudioValues(configuration, model);
    const quint16 crc = Crc16Usb::shared().compute(configuration, TDev::ConfigSize);
    qToBigEndian(crc, record.data());
    return record;
}

void FactoryImage::program(SpiFlash &flash, quint16 model, quint16 serial)
{
    flash.store(IdentifiersAddress, identifiers(model, serial));
    flash.store(RecordAddress, configurationRecord(model));
}
