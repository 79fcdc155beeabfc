#pragma once

#include <QList>
#include <QtGlobal>

// The newest samples of a monitor channel, up to a capacity: when full, each
// new sample pushes out the oldest. Counts every sample taken since cleared.
class CaptureBuffer
{
public:
    explicit CaptureBuffer(int capacity);

    void append(qint32 sample);
    void clear();

    int capacity() const { return int(ring.size()); }
    // Samples held.
    int size() const { return held; }
    // Samples taken since cleared, those pushed out included.
    qint64 total() const { return taken; }
    // The newest n samples held (all of them when fewer), oldest first.
    QList<qint32> newest(int n) const;
    QList<qint32> samples() const { return newest(held); }

private:
    QList<qint32> ring;
    // Where the next sample goes.
    int next = 0;
    int held = 0;
    qint64 taken = 0;
};
