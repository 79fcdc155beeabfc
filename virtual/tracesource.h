#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

class Clock;

// Frames the controller captures on its internal bus (Bus+) and its network
// link, one direction per trace channel: 0 Bus+ receive, 1 Bus+ transmit,
// 2 Link receive, 3 Link transmit. Frames are captured at a steady rate (or
// in bursts of several at once at the same average rate) into a FIFO that
// each trace fetch takes one frame from; a FIFO left full loses its oldest
// frames. On demand every n-th frame is an odd one: a record of its channel
// number only, a frame of a channel number outside 0..3, or a frame longer
// than the 1024 bytes a trace record holds.
class TraceSource
{
public:
    static constexpr int Channels = 4;
    static constexpr int DefaultFrameRate = 50;
    static constexpr int FifoFrames = 1024;
    static constexpr int LongFrameSize = 1100;
    // How long a fetch waits on a quiet bus before it is answered with nothing.
    static constexpr qint64 QuietReplyUs = 20000;

    explicit TraceSource(Clock &clock);

    void setFrameRate(int framesPerSecond);
    // Frames captured together; 1 for a steady stream.
    void setBurst(int frames);
    // Every n-th frame odd; 0 for none.
    void setOddEvery(int n);
    // A quiet bus: no frame is captured from now on until it is busy again.
    void setQuiet(bool quiet);

    // Bit n switches trace channel n on; 0 switches the trace off.
    void setMask(quint8 mask);
    bool isOn() const { return (mask & 0x0F) != 0; }
    // A record (channel number and frame) the next fetch returns, ahead of the stream.
    void inject(const QByteArray &record);

    // When the next fetch is answered: at once when a frame waits, else when one is captured.
    qint64 nextFrameAtUs() const;
    // The frame a fetch answered at atUs (see nextFrameAtUs) carries: two bytes of channel
    // number (big-endian), then the frame; empty on a quiet bus.
    QByteArray takeFrame(qint64 atUs);

    // Frames captured since the trace was last switched on, and those the FIFO lost since then.
    qint64 framesCaptured() const;
    qint64 framesLost() const { return lost; }

private:
    qint64 captureTimeUs(qint64 frame) const;
    // Frames due by a time since the trace was switched on, whole bursts only.
    qint64 dueBy(qint64 us) const;
    qint64 capturedBy(qint64 us) const;
    void dropOverflow(qint64 atUs);
    QByteArray record(qint64 frame) const;
    QByteArray busFrame(bool transmit, quint32 sequence) const;
    QByteArray linkFrame(bool transmit, quint32 sequence) const;

    Clock &clock;
    int rate = DefaultFrameRate;
    int burst = 1;
    int oddEvery = 0;
    quint8 mask = 0;
    qint64 startUs = 0;
    qint64 taken = 0;
    qint64 lost = 0;
    // Frames captured when the bus went quiet; -1 while it is busy.
    qint64 quietAt = -1;
    // Frames that fell due while the bus was quiet.
    qint64 silenced = 0;
    QList<QByteArray> injected;
};
