#pragma once

#include <QtGlobal>

// The bytes of the monitor endpoint cut into frames of 1024 bytes: a 4-byte head whose first two
// bytes name the channel (big-endian), then 255 samples. A read may bring part of a frame. When it
// came back only because its time-out ran out, the controller was still sending: USB hands over the
// whole packets that arrived, and the rest of the frame follows in the next read. A read that came
// back short before that, or failed, ended the transfer: the bytes the frame misses will not come,
// so the frame is dropped whole and the next read starts a new one. A frame is never made of the
// bytes of two.
class MonitorStream
{
public:
    static constexpr int FrameSize = 1024;
    static constexpr int HeadSize = 4;
    // A full-speed bulk packet: a transfer cut by its time-out ends on a whole one.
    static constexpr int PacketSize = 64;
    static constexpr int NoChannel = -1;

    enum class Outcome {
        // Nothing to hand on: nothing came, or part of a frame whose rest is still to come.
        Pending,
        // A whole frame, in frame().
        Whole,
        // A frame that lost bytes on its way, dropped.
        Broken,
    };

    // Where the next read goes and how much it may bring.
    quint8 *end() { return bytes + fill; }
    int room() const { return FrameSize - fill; }
    // Part of a frame waits for its rest.
    bool collecting() const { return fill > 0; }

    // What the read into end() gave, a byte count or a negative errno; ranOut when it came back
    // because its time-out ran out.
    Outcome take(int result, bool ranOut);

    // The frame just completed.
    const quint8 *frame() const { return bytes; }
    // Channel of the frame just completed or dropped; NoChannel when its head did not come.
    int channel() const { return lastChannel; }
    // Bytes the frame just completed or dropped had.
    int size() const { return lastSize; }
    void reset();

private:
    Outcome finish(Outcome outcome);

    quint8 bytes[FrameSize] = {};
    int fill = 0;
    int lastChannel = NoChannel;
    int lastSize = 0;
};
