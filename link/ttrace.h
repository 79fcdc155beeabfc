#pragma once

#include <QtGlobal>
#include <vector>

class TraceFrames;

// The trace frames on their way from the worker to the trace window, oldest
// first, each the controller's record (data[0..1] the trace channel number,
// big-endian, the frame's bytes after it) stamped with its time of arrival.
// A bounded ring: a window that falls behind costs frames, never memory, and
// the frames that found it full are counted. The worker pushes and the window
// takes while each holds the trace gate.
class TTrace
{
public:
    static constexpr int DefaultCapacity = 1 << 20;
    // The most bytes of a frame kept: the size of the controller's trace record.
    static constexpr int MaxFrameSize = 1024;

    explicit TTrace(int capacityBytes = DefaultCapacity);

    // Appends a frame, cut to MaxFrameSize bytes; false (and counted) when there is no room for it.
    bool push(quint32 msecsOfDay, const quint8 *data, int count);
    // Moves every frame waiting into out, in place of what it held, with the count of frames refused or
    // lost since the last take.
    void takeAll(TraceFrames &out);
    bool isEmpty() const { return frames == 0; }
    int size() const { return frames; }
    // A frame that never arrived whole: counted with the refused ones.
    void noteLost() { ++dropped; }
    // Forgets the frames and the drop count; the next frame pushed is announced.
    void clear();

    // True once for the frames pushed since the last takeAll(): the worker
    // signals then, so one signal stands for every frame waiting and none is
    // announced twice.
    bool announce();

private:
    static constexpr int HeadSize = 6;

    void write(const void *bytes, int size);
    void read(void *bytes, int size);

    std::vector<quint8> ring;
    qsizetype first = 0;
    qsizetype used = 0;
    int frames = 0;
    quint64 dropped = 0;
    bool announced = false;
};
