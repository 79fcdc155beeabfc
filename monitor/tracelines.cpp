/*
 * Stores trace lines as fixed-size Record entries in a deque, with their bytes copied into a deque
 * of 1 MiB chunks. add() drops the oldest record once maxLines are held. reserve() then finds room
 * in the newest chunk or starts a new one, retiring the oldest chunk and all its records once
 * maxChunks are held. Chunks are numbered upward from firstChunk, so a record's chunk minus
 * firstChunk indexes the deque. Serials come from the running count added, which clear() keeps, so
 * serials keep rising across clears.
 */
#include "tracelines.h"

#include "tracefilter.h"
#include "traceformat.h"
#include "ttrace.h"

#include <algorithm>
#include <cstring>
#include <limits>

// Both bounds have floors: at least one line and two chunks. With the default 256 MiB the limit is
// 256 chunks.
TraceLines::TraceLines(int maxLines, qsizetype maxBytes)
    : maxLines(std::max(maxLines, 1)), maxChunks(int(std::max<qsizetype>(maxBytes / ChunkSize, 2)))
{}

void TraceLines::addFrame(quint32 msecsOfDay, const quint8 *record, int count)
{
    // The clamp keeps the stored length between zero and MaxFrameSize, and the same length is used
    // to size the formatted line.
    const int length = std::clamp(count, 0, TTrace::MaxFrameSize);
    add(Frame, msecsOfDay, record, length, TraceFormat::lineLength(record, length));
}

void TraceLines::addText(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    // A record's length field holds 16 bits.
    bytes.truncate(std::numeric_limits<quint16>::max());
    // The width recorded is the text's length in UTF-16 units, not the UTF-8 bytes stored.
    add(Text, 0, bytes.constData(), int(bytes.size()), int(text.size()));
}

void TraceLines::clear()
{
    records.clear();
    chunks.clear();
    firstChunk = 0;
    lastChunkUsed = 0;
    // added is kept, so serials stay unique after a clear. linesLetGo() starts again from zero.
    clearedAt = added;
    widestLine = 0;
}

QString TraceLines::line(qint64 serial) const
{
    // Records are in serial order with no gaps, so the distance from the oldest serial is the
    // deque index.
    const Record &record = records[size_t(serial - oldestSerial())];
    const quint8 *bytes = bytesOf(record);
    if (record.kind == Text)
        return QString::fromUtf8(reinterpret_cast<const char *>(bytes), record.length);
    return TraceFormat::line(int(record.msecsOfDay), bytes, record.length);
}

void TraceLines::appendLine(qint64 serial, QByteArray &out) const
{
    const Record &record = records[size_t(serial - oldestSerial())];
    const quint8 *bytes = bytesOf(record);
    if (record.kind == Text)
        out.append(reinterpret_cast<const char *>(bytes), record.length);
    else
        TraceFormat::appendLine(out, int(record.msecsOfDay), bytes, record.length);
}

void TraceLines::collect(const TraceFilter &filter, std::deque<qint64> &serials) const
{
    qint64 serial = oldestSerial();
    for (const Record &record : records) {
        // Text records are never handed to the filter, whose accepts() reads a channel number from
        // a record's first bytes.
        if (record.kind == Text || filter.accepts(bytesOf(record), record.length))
            serials.push_back(serial);
        ++serial;
    }
}

qsizetype TraceLines::memoryBytes() const
{
    return qsizetype(records.size() * sizeof(Record)) + qsizetype(chunks.size()) * ChunkSize;
}

void TraceLines::add(Kind kind, quint32 msecsOfDay, const void *bytes, int length, int characters)
{
    // Dropping first keeps size() at or below maxLines. reserve() may drop many more lines when it
    // retires a chunk.
    if (size() >= maxLines)
        dropOldest();
    // chunk and offset start at zero; reserve() fills them in.
    Record record{0, 0, msecsOfDay, quint16(length), kind};
    quint8 *at = reserve(length, record.chunk, record.offset);
    std::memcpy(at, bytes, size_t(length));
    records.push_back(record);
    ++added;
    widestLine = std::max(widestLine, characters);
}

quint8 *TraceLines::reserve(int length, quint32 &chunk, quint32 &offset)
{
    // A record never spans two chunks. When it does not fit in the space left, the rest of the
    // current chunk stays unused.
    if (chunks.empty() || lastChunkUsed + length > ChunkSize) {
        // All chunks in use: the lines of the oldest leave with it.
        while (int(chunks.size()) >= maxChunks) {
            // Records are in chunk order, so those in the oldest chunk are all at the front.
            while (!records.empty() && records.front().chunk == firstChunk)
                records.pop_front();
            chunks.pop_front();
            ++firstChunk;
        }
        chunks.push_back(std::make_unique_for_overwrite<quint8[]>(ChunkSize));
        lastChunkUsed = 0;
    }
    // Example: with firstChunk 5 and three chunks held, the new bytes go into chunk 7.
    chunk = firstChunk + quint32(chunks.size() - 1);
    offset = quint32(lastChunkUsed);
    lastChunkUsed += length;
    return chunks.back().get() + offset;
}

void TraceLines::dropOldest()
{
    records.pop_front();
    // Chunks no line refers to any more go, except the one being filled.
    while (chunks.size() > 1 && (records.empty() || records.front().chunk > firstChunk)) {
        chunks.pop_front();
        ++firstChunk;
    }
}

const quint8 *TraceLines::bytesOf(const Record &record) const
{
    return chunks[record.chunk - firstChunk].get() + record.offset;
}
