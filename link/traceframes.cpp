/*
 * A batch keeps every frame's bytes in one buffer and one entry per frame with its time, length
 * and offset. at builds each span from the offset. Because add may move the buffer, a span from at
 * is valid only until the next add.
 */
#include "traceframes.h"

#include "traceformat.h"

TraceFrames::Frame TraceFrames::at(qsizetype i) const
{
    const Entry &entry = entries[size_t(i)];
    const std::span<const quint8> record(bytes.data() + entry.offset, entry.count);
    return {entry.msecsOfDay, TraceFormat::channel(record.data(), int(record.size())), record};
}

void TraceFrames::clear()
{
    bytes.clear();
    entries.clear();
    // Clearing a vector keeps its capacity, so only the contents and the lost count are reset
    // here.
    lost = 0;
}

void TraceFrames::reserve(qsizetype byteCount, qsizetype frameCount)
{
    bytes.reserve(size_t(byteCount));
    entries.reserve(size_t(frameCount));
}

quint8 *TraceFrames::add(quint32 msecsOfDay, int count)
{
    const qsizetype offset = qsizetype(bytes.size());
    bytes.resize(bytes.size() + size_t(count));
    entries.push_back({msecsOfDay, quint16(count), offset});
    return bytes.data() + offset;
}
