#pragma once

#include <QByteArray>
#include <QtGlobal>

class Clock;

// Frames the controller captures on its internal bus (Bus+) and its network
// link, one direction per trace channel: 0 Bus+ receive, 1 Bus+ transmit,
// 2 Link receive, 3 Link transmit. A frame is captured every FramePeriodUs.
class TraceSource
{
public:
    static constexpr int Channels = 4;
    static constexpr qint64 FramePeriodUs = 20000;

    explicit TraceSource(Clock &clock);

    // Bit n switches trace channel n on; 0 switches the trace off.
    void setMask(quint8 mask);
    bool isOn() const { return (mask & 0x0F) != 0; }
    // When the next frame is captured (now or later); meaningful only while on.
    qint64 nextFrameAtUs() const;
    // Two bytes of channel number (big-endian), then the frame; rotates over the channels that are on.
    QByteArray takeFrame();

private:
    QByteArray busFrame(bool transmit) const;
    QByteArray linkFrame(bool transmit) const;

    Clock &clock;
    quint8 mask = 0;
    qint64 lastFrameUs = 0;
    quint32 sequence = 0;
    int lastChannel = Channels - 1;
};
