#include "monitorsource.h"

#include "clock.h"

#include <QtEndian>
#include <cmath>
#include <numbers>

namespace {
// A controller keeps only a few frames per channel; older ones are overwritten.
constexpr qint64 MaxBacklog = 8;

struct Tone
{
    double frequency;
    double amplitude;
};
constexpr std::array<Tone, MonitorSource::Channels> Tones = {{{400, 0.8}, {1000, 0.5}, {150, 0.9}, {2500, 0.25}}};
} // namespace

MonitorSource::MonitorSource(Clock &clock) : clock(clock) {}

void MonitorSource::setChannel(int channel, bool on)
{
    if (channel < 0 || channel >= Channels)
        return;
    Stream &stream = streams[channel];
    if (on && !stream.on)
        stream = {true, clock.nowUs(), 0};
    stream.on = on;
}

void MonitorSource::switchAllOff()
{
    streams.fill({});
    injected.clear();
}

void MonitorSource::inject(quint16 channel)
{
    injected.append(frame(channel, 0));
}

QByteArray MonitorSource::takeReadyFrame()
{
    if (!injected.isEmpty())
        return injected.takeFirst();
    const qint64 now = clock.nowUs();
    for (int step = 1; step <= Channels; ++step) {
        const int channel = (lastServed + step) % Channels;
        Stream &stream = streams[channel];
        if (!stream.on || readyAtUs(stream) > now)
            continue;
        const qint64 complete = (now - stream.startUs) / FramePeriodUs;
        stream.framesSent = qMax(stream.framesSent, complete - MaxBacklog);
        lastServed = channel;
        return frame(quint16(channel), SamplesPerFrame * stream.framesSent++);
    }
    return {};
}

qint64 MonitorSource::usUntilNextFrame() const
{
    if (!injected.isEmpty())
        return 0;
    qint64 earliest = -1;
    for (const Stream &stream : streams) {
        if (stream.on && (earliest < 0 || readyAtUs(stream) < earliest))
            earliest = readyAtUs(stream);
    }
    return earliest < 0 ? -1 : qMax<qint64>(earliest - clock.nowUs(), 0);
}

qint32 MonitorSource::sample(int channel, qint64 index)
{
    const Tone tone = Tones[channel & (Channels - 1)];
    const double phase = 2 * std::numbers::pi * tone.frequency * double(index % SampleRate) / SampleRate;
    return qint32(std::lround(tone.amplitude * 2147483647.0 * std::sin(phase)));
}

qint64 MonitorSource::readyAtUs(const Stream &stream) const
{
    return stream.startUs + (stream.framesSent + 1) * FramePeriodUs;
}

QByteArray MonitorSource::frame(quint16 channel, qint64 firstSample)
{
    QByteArray bytes(FrameSize, '\0');
    qToBigEndian(channel, bytes.data());
    for (int i = 0; i < SamplesPerFrame; ++i)
        qToBigEndian(sample(channel, firstSample + i), bytes.data() + HeadSize + 4 * i);
    return bytes;
}
