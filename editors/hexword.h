#pragma once

#include <QString>

// A register word in a four-digit hexadecimal line edit.
class HexWord
{
public:
    // Upper case, zero-padded to four digits.
    static QString text(quint16 value);
    // Read from the last character to the first, each giving the next higher nibble; letters of either
    // case count from 10. An empty text is 0.
    static quint16 value(const QString &text);
};
