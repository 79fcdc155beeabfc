#pragma once

#include <QtGlobal>
#include <array>

// CRC-16/USB (reflected polynomial 0x8005, initial value 0xFFFF, result complemented),
// table-driven. Callers store the result high byte first.
class Crc16Usb
{
public:
    Crc16Usb();

    quint16 compute(const quint8 *data, int size) const;

    // One table for the whole program, built on first use.
    static const Crc16Usb &shared();

private:
    std::array<quint16, 256> m_table;
};
