#pragma once

#include <QtGlobal>
#include <vector>

// One trace frame as the controller sent it: data[0..1] is the trace channel
// number (big-endian), the frame's bytes follow; count bytes are valid.
struct TTraceFrame
{
    static constexpr int MaxSize = 1024;

    // When the worker received it: local time of day in milliseconds.
    quint32 msecsOfDay;
    quint16 count;
    quint8 data[MaxSize];
};

// The trace frames on their way from the worker to the trace window, oldest
// first. A bounded ring: a window that falls behind costs frames, never
// memory, and the frames that found it full are counted. The worker pushes
// and the window takes while each holds the trace gate.
class TTrace
{
public:
    static constexpr int DefaultCapacity = 1 << 20;

    explicit TTrace(int capacityBytes = DefaultCapacity);

    // Appends a frame, cut to TTraceFrame::MaxSize bytes; false (and counted) when there is no room for it.
    bool push(quint32 msecsOfDay, const quint8 *data, int count);
    // Takes the oldest frame; false when there is none.
    bool take(TTraceFrame &frame);
    bool isEmpty() const { return frames == 0; }
    int size() const { return frames; }
    // A frame that never arrived whole: counted with the refused ones.
    void noteLost() { ++dropped; }
    // Frames refused or lost since the last call.
    quint64 takeDropped();
    // Forgets the frames and the drop count; the next frame pushed is announced.
    void clear();

    // True once for the frames pushed since the queue was last found empty by
    // take(): the worker signals then, so one signal stands for every frame
    // waiting and none is announced twice.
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
