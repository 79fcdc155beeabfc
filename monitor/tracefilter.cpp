/*
 * Decides whether a raw trace record passes a channel mask and a byte pattern, and turns typed hex
 * text into such a pattern. The constructor builds a Boyer-Moore-Horspool searcher once over the
 * filter's own copy of the pattern. accepts() reuses that searcher for each record and scans only
 * the frame after the record's head.
 */
#include "tracefilter.h"

#include "traceformat.h"

#include <QRegularExpression>
#include <algorithm>

// Bits above the four channels are dropped, so a mask of 0xFF becomes 0x0F and makes a filter with
// no pattern count as empty.
TraceFilter::TraceFilter(quint8 channels, const QByteArray &bytes)
    : channels(quint8(channels & AllChannels)), bytes(bytes)
{
    // The searcher points into the member, not the argument. With no pattern it stays null, and
    // accepts() skips the search.
    if (!this->bytes.isEmpty())
        searcher = std::make_shared<const Searcher>(this->bytes.constBegin(), this->bytes.constEnd());
}

// A lone digit is padded, so "0x01; A0 5" gives 01 A0 05. When a word is rejected, *bytes is left
// as it was.
bool TraceFilter::parseBytes(const QString &text, QByteArray *bytes)
{
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    static const QRegularExpression hexDigits(QStringLiteral("^[0-9A-Fa-f]+$"));
    QByteArray parsed;
    for (QString word : text.split(separators, Qt::SkipEmptyParts)) {
        if (word.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            word.remove(0, 2);
        // One digit is a byte of its own ("1" as 01); longer runs are whole bytes, two digits each.
        if (!hexDigits.match(word).hasMatch() || (word.size() > 1 && word.size() % 2 != 0))
            return false;
        parsed.append(QByteArray::fromHex(word.size() == 1 ? ('0' + word).toLatin1() : word.toLatin1()));
    }
    *bytes = parsed;
    return true;
}

bool TraceFilter::accepts(const quint8 *record, int count) const
{
    const int channel = TraceFormat::channel(record, count);
    // Records of channels the format does not trace pass without looking at the mask or the
    // pattern.
    if (!TraceFormat::isTraced(channel))
        return true;
    // Channel 2, for instance, needs bit 0x04 of the mask.
    if (!(channels & (1u << channel)))
        return false;
    if (!searcher)
        return true;
    // The search starts past the head, so pattern bytes match only inside the frame.
    const auto *begin = reinterpret_cast<const char *>(record) + TraceFormat::HeadSize;
    const auto *end = reinterpret_cast<const char *>(record) + count;
    return std::search(begin, end, *searcher) != end;
}
