#include "factoryimage.h"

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
        if (model != TDev::ModelNT) {
            regs.swapItemsAt(first, first + 1);
            regs.swapItemsAt(first + 2, first + 3);
        }
    }
    return regs;
}
} // namespace

QByteArray FactoryImage::identifiers(quint16 model, quint16 serial)
{
    QByteArray block(Identifiers::Size, '\0');
    quint8 *bytes = reinterpret_cast<quint8 *>(block.data());
    Identifiers::setMac(bytes, Identifiers::derivedMac(serial, model));
    Identifiers::setSerial(bytes, serial);
    Identifiers::setDate(bytes, ProductionDate);
    const QString name = model == TDev::ModelNT ? QStringLiteral("T-530NT") : QStringLiteral("T-530LT");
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
    const quint16 crc = Crc16Usb::shared().compute(configuration, TDev::ConfigSize);
    qToBigEndian(crc, record.data());
    return record;
}

void FactoryImage::program(SpiFlash &flash, quint16 model, quint16 serial)
{
    flash.store(IdentifiersAddress, identifiers(model, serial));
    flash.store(RecordAddress, configurationRecord(model));
}
