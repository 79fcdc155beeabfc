/*
 * Keeps trace frames in one byte ring. push writes a six-byte head (the arrival time, then the
 * kept length) and the frame's bytes behind the newest frame, wrapping at the ring's end. takeAll
 * reads heads and bodies back from the oldest frame until the frame count runs out. A frame that
 * does not fit is refused whole and counted, so the ring holds only complete frames and a reader
 * never meets a cut head.
 */
#include "ttrace.h"

#include "traceframes.h"

#include <algorithm>
#include <cstring>
#include <utility>

// The ring is never smaller than one head plus the largest frame, so any single frame fits into an
// empty ring; a capacity of 0 still gives 1030 bytes.
TTrace::TTrace(int capacityBytes) : ring(size_t(std::max(capacityBytes, HeadSize + MaxFrameSize))) {}

bool TTrace::push(quint32 msecsOfDay, const quint8 *data, int count)
{
    // A negative count keeps only the head; a count of 2000 keeps 1024 bytes.
    const int size = std::clamp(count, 0, MaxFrameSize);
    if (used + HeadSize + size > qsizetype(ring.size())) {
        ++dropped;
        return false;
    }
    const quint16 length = quint16(size);
    write(&msecsOfDay, sizeof msecsOfDay);
    write(&length, sizeof length);
    write(data, size);
    ++frames;
    return true;
}

void TTrace::takeAll(TraceFrames &out)
{
    out.clear();
    // Reserves the body bytes alone: used also counts six head bytes per frame, which out does not
    // keep.
    out.reserve(used - qsizetype(frames) * HeadSize, frames);
    for (; frames > 0; --frames) {
        quint32 msecsOfDay;
        quint16 count;
        read(&msecsOfDay, sizeof msecsOfDay);
        read(&count, sizeof count);
        quint8 *room = out.add(msecsOfDay, count);
        if (count > 0)
            read(room, count);
    }
    out.addDropped(std::exchange(dropped, 0));
    announced = false;
}

void TTrace::clear()
{
    first = 0;
    used = 0;
    frames = 0;
    dropped = 0;
    // Frames announced to a reader that went without taking them are gone: the next one is news again.
    announced = false;
}

bool TTrace::announce()
{
    return !std::exchange(announced, true);
}

void TTrace::write(const void *bytes, int size)
{
    const qsizetype capacity = qsizetype(ring.size());
    // Writes go just behind the newest byte held; the copy splits where it passes the ring's end,
    // and the second memcpy copies nothing when it does not.
    const qsizetype at = (first + used) % capacity;
    const qsizetype part = std::min<qsizetype>(size, capacity - at);
    const auto *from = static_cast<const quint8 *>(bytes);
    std::memcpy(ring.data() + at, from, size_t(part));
    std::memcpy(ring.data(), from + part, size_t(size - part));
    used += size;
}

void TTrace::read(void *bytes, int size)
{
    const qsizetype capacity = qsizetype(ring.size());
    const qsizetype part = std::min<qsizetype>(size, capacity - first);
    auto *to = static_cast<quint8 *>(bytes);
    std::memcpy(to, ring.data() + first, size_t(part));
    std::memcpy(to + part, ring.data(), size_t(size - part));
    // The oldest byte moves forward past what was read, wrapping at the ring's end.
    first = (first + size) % capacity;
    used -= size;
}
