#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <array>

class Clock;

// The monitor stream of endpoint 0x82: 1024-byte frames of 255 signed 32-bit
// samples at 8000 samples a second, one test tone per channel. A channel's
// next frame is ready once the clock has moved on by the time its samples take.
class MonitorSource
{
public:
    static constexpr int Channels = 4;
    static constexpr int FrameSize = 1024;
    static constexpr int HeadSize = 4;
    static constexpr int SamplesPerFrame = 255;
    static constexpr int SampleRate = 8000;
    static constexpr qint64 FramePeriodUs = qint64(SamplesPerFrame) * 1000000 / SampleRate;

    explicit MonitorSource(Clock &clock);

    void setChannel(int channel, bool on);
    void switchAllOff();
    // Queues one frame for any channel number, on or off, ahead of the stream.
    void inject(quint16 channel);

    // The next frame that is ready, rotating over the channels that are on; empty if none is.
    QByteArray takeReadyFrame();
    // How long until takeReadyFrame() has a frame; -1 while nothing is switched on.
    qint64 usUntilNextFrame() const;

    static qint32 sample(int channel, qint64 index);

private:
    struct Stream
    {
        bool on = false;
        qint64 startUs = 0;
        qint64 framesSent = 0;
    };

    qint64 readyAtUs(const Stream &stream) const;
    static QByteArray frame(quint16 channel, qint64 firstSample);

    Clock &clock;
    std::array<Stream, Channels> streams;
    QList<QByteArray> injected;
    int lastServed = Channels - 1;
};
