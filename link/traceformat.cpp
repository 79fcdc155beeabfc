/*
 * Builds each trace line as bytes: a fixed-width time stamp, then a ten-character channel prefix
 * with every frame byte as "0xHH; ". A record naming no traced channel gets an error text instead,
 * followed by its number when it has one. lineLength adds up the same pieces without building the
 * line.
 */
#include "traceformat.h"

namespace {
constexpr const char *Prefixes[TraceFormat::Channels] = {"Bus+ RxD=>", "Bus+ TxD=>", "Link RxD=>", "Link TxD=>"};
// Every prefix is exactly ten characters, so appendText copies PrefixSize bytes without looking
// for the terminator.
constexpr int PrefixSize = 10;
constexpr int StampSize = 11;
// One frame byte takes six characters: "0x", two hex digits, a semicolon and a space.
constexpr int ByteSize = 6;
const QByteArray ChannelError = QByteArrayLiteral("ошибка канала=");
constexpr char Hex[] = "0123456789ABCDEF";

// Writes two decimal digits, so value must lie within 0..99.
void appendTwoDigits(char *out, int value)
{
    out[0] = char('0' + value / 10);
    out[1] = char('0' + value % 10);
}
} // namespace

int TraceFormat::channel(const quint8 *record, int count)
{
    // The channel is read big-endian: the bytes 0x00 0x02 name channel 2.
    return count < HeadSize ? NoChannel : record[0] << 8 | record[1];
}

void TraceFormat::appendStamp(QByteArray &out, int msecsOfDay)
{
    // For 32703000 ms: 32703 s gives hour 9, minute 5 and second 3, so the stamp is "09:05:03-> ".
    // The % 24 wraps any time past midnight.
    const int seconds = msecsOfDay / 1000;
    char stamp[StampSize] = {0, 0, ':', 0, 0, ':', 0, 0, '-', '>', ' '};
    appendTwoDigits(stamp, seconds / 3600 % 24);
    appendTwoDigits(stamp + 3, seconds / 60 % 60);
    appendTwoDigits(stamp + 6, seconds % 60);
    out.append(stamp, StampSize);
}

void TraceFormat::appendText(QByteArray &out, const quint8 *record, int count)
{
    const int number = channel(record, count);
    if (!isTraced(number)) {
        out.append(ChannelError);
        // A record too short to name its channel leaves the number out.
        if (number != NoChannel)
            out.append(QByteArray::number(number));
        return;
    }
    out.append(Prefixes[number], PrefixSize);
    const qsizetype start = out.size();
    // The output grows once, and the bytes are then written in place. A record of 4 bytes adds 12
    // characters for its 2 frame bytes.
    out.resize(start + qsizetype(count - HeadSize) * ByteSize);
    char *p = out.data() + start;
    for (int i = HeadSize; i < count; ++i, p += ByteSize) {
        p[0] = '0';
        p[1] = 'x';
        p[2] = Hex[record[i] >> 4];
        p[3] = Hex[record[i] & 0x0F];
        p[4] = ';';
        p[5] = ' ';
    }
}

void TraceFormat::appendLine(QByteArray &out, int msecsOfDay, const quint8 *record, int count)
{
    appendStamp(out, msecsOfDay);
    appendText(out, record, count);
}

QString TraceFormat::line(int msecsOfDay, const quint8 *record, int count)
{
    QByteArray bytes;
    appendLine(bytes, msecsOfDay, record, count);
    return QString::fromUtf8(bytes);
}

int TraceFormat::lineLength(const quint8 *record, int count)
{
    const int number = channel(record, count);
    if (isTraced(number))
        return StampSize + PrefixSize + (count - HeadSize) * ByteSize;
    const int digits = number == NoChannel ? 0 : int(QByteArray::number(number).size());
    // The error text is measured as a QString because its letters take more than one byte each in
    // UTF-8.
    return StampSize + int(QString::fromUtf8(ChannelError).size()) + digits;
}
