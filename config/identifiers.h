#pragma once

#include <QDate>
#include <QString>
#include <array>

// Fields of the 212-byte identifiers block (image offset 798). The block comes from a file or
// from the controller's flash, so every read stays inside it whatever its length byte says.
class Identifiers
{
public:
    using Mac = std::array<quint8, 6>;

    static constexpr int Size = 212;
    static constexpr int MacOffset = 0;
    static constexpr int SerialOffset = 6;
    static constexpr int YearOffset = 8;
    static constexpr int MonthOffset = 10;
    static constexpr int DayOffset = 11;
    static constexpr int DescriptionLengthOffset = 12;
    static constexpr int DescriptionOffset = 13;
    static constexpr int DescriptionCapacity = 199;
    static constexpr Mac DefaultMac = {0x02, 0xA7, 0x3C, 0xD1, 0x00, 0x00};

    static Mac mac(const quint8 *block);
    static void setMac(quint8 *block, const Mac &mac);
    static quint16 serial(const quint8 *block);
    static void setSerial(quint8 *block, quint16 serial);
    static quint16 year(const quint8 *block);
    static quint8 month(const quint8 *block) { return block[MonthOffset]; }
    static quint8 day(const quint8 *block) { return block[DayOffset]; }
    static void setDate(quint8 *block, QDate date);
    // The stored length, capped at the capacity of the text field.
    static int descriptionLength(const quint8 *block);
    static QString description(const quint8 *block);
    // Encoded in Windows-1251 and cut to the capacity; the unused rest of the field is cleared.
    static void setDescription(quint8 *block, const QString &text);

    static void setDefaults(quint8 *block, QDate today);
    // The MAC address that goes with a serial number: 02:A7:3C:D1 and a 16-bit tail, high byte first.
    static Mac derivedMac(quint16 serial, quint16 model);
};
