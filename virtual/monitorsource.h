#pragma once

#include "monitorsamples.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <array>

class Clock;
class DeviceSettings;

// The monitor stream of endpoint 0x82: 1024-byte frames of 255 signed 32-bit
// samples. Channels 0 and 1 carry audio inputs 0 and 1, channels 2 and 3
// audio outputs 0 and 1, each as the controller's settings set its lines,
// sources and amplifiers; the generators behind them are test tones. A
// channel's next frame is ready once the clock has moved on by the time its
// samples take, and the endpoint carries no more than USB full speed allows:
// a channel whose frames come faster than they leave loses the oldest.
class MonitorSource
{
public:
    static constexpr int Channels = 4;
    static constexpr int FrameSize = 1024;
    static constexpr int HeadSize = 4;
    static constexpr int SamplesPerFrame = 255;
    static constexpr int DefaultSampleRate = MonitorSamples::SampleRate;
    // Nineteen 64-byte bulk packets a millisecond.
    static constexpr qint64 FullSpeedBytesPerSecond = 19 * 64 * 1000;
    static constexpr qint64 FrameBusUs = FrameSize * 1000000 / FullSpeedBytesPerSecond;

    enum class Wave {
        // Test tones through the configured levels.
        Tone,
        // A square wave between the extremes, +2^31 - 1 and -2^31, at each channel's tone.
        FullScale,
        // One plain sine of SineHz at half of full scale on every channel, whatever the settings:
        // a tone a technician can listen to.
        Sine,
        // The high half of each sample counts the channel's samples (wrapping at 16 bits), the low
        // half is zero: a sample missing, repeated or out of its place shows at once.
        Count,
    };
    static constexpr double SineHz = 1000;

    MonitorSource(Clock &clock, const DeviceSettings &settings);

    // Samples a second on every channel.
    void setSampleRate(int samplesPerSecond);
    int sampleRate() const { return rate; }
    void setWave(Wave wave) { shape = wave; }

    void setChannel(int channel, bool on);
    void switchAllOff();
    // Queues one frame for any channel number, on or off, ahead of the stream: the given samples
    // (the rest of the frame zero), or the channel's own signal.
    void inject(quint16 channel, const QList<qint32> &samples);
    void inject(quint16 channel);

    // The next frame that is ready, rotating over the channels that are on; empty if none is.
    QByteArray takeReadyFrame();
    // How long until takeReadyFrame() has a frame; -1 while nothing is switched on.
    qint64 usUntilNextFrame() const;
    // Frames a channel lost because they came faster than the endpoint carried them.
    qint64 framesLost() const { return lost; }

private:
    struct Stream
    {
        bool on = false;
        qint64 startUs = 0;
        qint64 framesSent = 0;
    };
    // Amplitudes (full scale 1) of the test tones making up one channel.
    struct Mix
    {
        std::array<double, 4> amplitude{};
    };

    qint64 readyAtUs(const Stream &stream) const;
    qint64 frameTimeUs(qint64 frames) const;
    Mix mix(int channel) const;
    qint32 sample(const Mix &levels, qint64 index) const;
    QByteArray frame(quint16 channel, qint64 firstSample) const;

    Clock &clock;
    const DeviceSettings &settings;
    int rate = DefaultSampleRate;
    Wave shape = Wave::Tone;
    std::array<Stream, Channels> streams;
    QList<QByteArray> injected;
    int lastServed = Channels - 1;
    qint64 busFreeAtUs = 0;
    qint64 lost = 0;
};
