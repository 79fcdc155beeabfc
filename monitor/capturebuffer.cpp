/*
 * A fixed ring where next marks the slot to overwrite and held stops growing at capacity.
 */
#include "capturebuffer.h"

#include <algorithm>

// A capacity of at least 1 keeps the modulo valid.
CaptureBuffer::CaptureBuffer(int capacity) : ring(std::max(capacity, 1)) {}

void CaptureBuffer::append(qint32 sample)
{
    ring[next] = sample;
    next = (next + 1) % int(ring.size());
    held = std::min(held + 1, int(ring.size()));
    ++taken;
}

void CaptureBuffer::clear()
{
    next = 0;
    held = 0;
    taken = 0;
}

QList<qint32> CaptureBuffer::newest(int n) const
{
    n = std::clamp(n, 0, held);
    QList<qint32> out;
    out.reserve(n);
    const int size = int(ring.size());
    // With size 4, next 1 and n 3, first is 2 and the reads are 2, 3, 0.
    const int first = (next - n + size) % size;
    for (int i = 0; i < n; ++i)
        out.append(ring[(first + i) % size]);
    return out;
}
