/*
 * Reads and writes the fields of the identifiers block at fixed offsets: MAC, serial, manufacture
 * date and a length-prefixed description. Numbers are stored little endian, the description in
 * Windows-1251 after a single length byte. The static asserts tie the block size to TDev's and
 * make the description end exactly at the end of the block.
 */
#include "identifiers.h"

#include "controllermodel.h"
#include "tdev.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>
#include <algorithm>
#include <cstring>

static_assert(Identifiers::Size == TDev::IdentifiersSize);
static_assert(Identifiers::DescriptionOffset + Identifiers::DescriptionCapacity == Identifiers::Size);

Identifiers::Mac Identifiers::mac(const quint8 *block)
{
    Mac value;
    // Copies the six bytes in the order they are stored.
    std::memcpy(value.data(), block + MacOffset, value.size());
    return value;
}

void Identifiers::setMac(quint8 *block, const Mac &mac)
{
    std::memcpy(block + MacOffset, mac.data(), mac.size());
}

quint16 Identifiers::serial(const quint8 *block)
{
    return qFromLittleEndian<quint16>(block + SerialOffset);
}

void Identifiers::setSerial(quint8 *block, quint16 serial)
{
    qToLittleEndian(serial, block + SerialOffset);
}

quint16 Identifiers::year(const quint8 *block)
{
    return qFromLittleEndian<quint16>(block + YearOffset);
}

void Identifiers::setDate(quint8 *block, QDate date)
{
    // The year is stored as 16 bits; month and day take one byte each.
    qToLittleEndian(quint16(date.year()), block + YearOffset);
    block[MonthOffset] = quint8(date.month());
    block[DayOffset] = quint8(date.day());
}

int Identifiers::descriptionLength(const quint8 *block)
{
    // A length byte above 199 is read as 199, so the decode below stays inside the block.
    return std::min<int>(block[DescriptionLengthOffset], DescriptionCapacity);
}

QString Identifiers::description(const quint8 *block)
{
    QStringDecoder decode("windows-1251");
    return decode(QByteArrayView(block + DescriptionOffset, descriptionLength(block)));
}

void Identifiers::setDescription(quint8 *block, const QString &text)
{
    QStringEncoder encode("windows-1251");
    const QByteArray bytes = encode(text);
    // Text over 199 encoded bytes is cut to 199, and the length byte records what was kept.
    const int length = std::min<int>(bytes.size(), DescriptionCapacity);
    block[DescriptionLengthOffset] = quint8(length);
    std::memcpy(block + DescriptionOffset, bytes.constData(), length);
    // Clears the rest of the field, so a shorter text leaves none of the old one behind.
    std::memset(block + DescriptionOffset + length, 0, DescriptionCapacity - length);
}

void Identifiers::setDefaults(quint8 *block, QDate today)
{
    setMac(block, DefaultMac);
    setSerial(block, 0);
    setDate(block, today);
    // Only the length is cleared; any old description bytes stay but are not read.
    block[DescriptionLengthOffset] = 0;
}

Identifiers::Mac Identifiers::derivedMac(quint16 serial, quint16 model)
{
    // Serial 100 on an NT gives 2 * 100 + 207 = 407 = 0x0197, so the MAC ends 01:97; on an LT the
    // tail is 406 = 0x0196. From serial 32665 up the sum wraps to 16 bits.
    const quint16 tail = quint16(2 * serial + (ControllerModel::isNT(model) ? 207 : 206));
    Mac value = DefaultMac;
    value[4] = quint8(tail >> 8);
    value[5] = quint8(tail & 0xFF);
    return value;
}
