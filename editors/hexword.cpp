#include "hexword.h"

QString HexWord::text(quint16 value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

quint16 HexWord::value(const QString &text)
{
    quint16 value = 0;
    int shift = 0;
    for (qsizetype i = text.size() - 1; i >= 0 && shift < 16; --i, shift += 4) {
        int digit = text.at(i).unicode();
        if (digit > '9')
            digit -= 55; // 'A' and 'a' both end in 10 in their low four bits
        value |= quint16((digit & 0xF) << shift);
    }
    return value;
}
