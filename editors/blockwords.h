#pragma once

#include "settingdefaults.h"

#include <QtEndian>
#include <QtGlobal>
#include <cstring>

// The 16-bit words of a block in the working copy (host order, so little-endian as the image
// stores them). The working copy is a byte array, so words are read and written bytewise.
class BlockWords
{
public:
    explicit BlockWords(quint8 *bytes) : bytes(bytes) {}

    quint16 word(int i) const
    {
        quint16 value;
        std::memcpy(&value, bytes + 2 * i, sizeof value);
        return qFromLittleEndian(value);
    }
    void setWord(int i, quint16 value)
    {
        value = qToLittleEndian(value);
        std::memcpy(bytes + 2 * i, &value, sizeof value);
    }
    quint8 low(int i) const { return quint8(word(i)); }
    quint8 high(int i) const { return quint8(word(i) >> 8); }
    void setLow(int i, quint8 value) { setWord(i, quint16((word(i) & 0xFF00) | value)); }
    void setHigh(int i, quint8 value) { setWord(i, quint16(value << 8 | low(i))); }

    // Words named by their image offsets (a block's defaults) into this block, which holds the image
    // bytes from blockOffset on.
    void setImageWords(const SettingDefaults::Words &words, int blockOffset)
    {
        for (const auto &[offset, value] : words)
            setWord((offset - blockOffset) / 2, value);
    }

    // Where word i starts, for the live writes that send it.
    const quint8 *at(int i) const { return bytes + 2 * i; }

private:
    quint8 *bytes;
};
