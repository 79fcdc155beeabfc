#include "factoryimage.h"

#include "crc16usb.h"
#include "identifiers.h"
#include "spiflash.h"
#include "tdev.h"

#include <QDate>
#include <QtEndian>

namespace {
const QDate ProductionDate(2024, 3, 15);
}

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

QByteArray FactoryImage::configurationRecord()
{
    QByteArray record(TDev::RecordSize, '\0');
    quint8 *configuration = reinterpret_cast<quint8 *>(record.data()) + 2;
    // Varied, non-zero words; the editors replace them with their own defaults.
    for (int word = 0; word < TDev::ConfigSize / 2; ++word)
        qToBigEndian(quint16((word * 37) % 251 + 1), configuration + 2 * word);
    const quint16 crc = Crc16Usb::shared().compute(configuration, TDev::ConfigSize);
    qToBigEndian(crc, record.data());
    return record;
}

void FactoryImage::program(SpiFlash &flash, quint16 model, quint16 serial)
{
    flash.store(IdentifiersAddress, identifiers(model, serial));
    flash.store(RecordAddress, configurationRecord());
}
