/*
 * Computes the CRC with a 256-entry table built in the constructor, one entry for each value of
 * the low byte.
 */
#include "crc16usb.h"

namespace {
constexpr quint16 ReflectedPolynomial = 0xA001;
constexpr quint16 InitialValue = 0xFFFF;
constexpr quint16 FinalXor = 0xFFFF;
} // namespace

Crc16Usb::Crc16Usb()
{
    for (int n = 0; n < 256; ++n) {
        quint16 value = quint16(n);
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) ? quint16((value >> 1) ^ ReflectedPolynomial) : quint16(value >> 1);
        m_table[n] = value;
    }
}

quint16 Crc16Usb::compute(const quint8 *data, int size) const
{
    quint16 crc = InitialValue;
    for (int i = 0; i < size; ++i)
        crc = quint16((crc >> 8) ^ m_table[(crc ^ data[i]) & 0xFF]);
    return crc ^ FinalXor;
}

const Crc16Usb &Crc16Usb::shared()
{
    // Built on the first call; C++ initialises a function-local static only once, even across
    // threads.
    static const Crc16Usb instance;
    return instance;
}
