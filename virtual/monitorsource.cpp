/*
 * Produces monitor audio frames for a simulated controller, paced by the shared Clock.
 * takeReadyFrame serves injected frames first, then goes round the switched-on channels, giving
 * one frame per call once a channel's next frame is due and the bus is free. A channel that falls
 * more than MaxBacklog frames behind skips ahead, and the skipped frames are counted as lost.
 * usUntilNextFrame tells the caller how long to wait. Each frame holds a big-endian channel
 * number, then SamplesPerFrame 32-bit samples shaped by the selected wave: square, counter, sine,
 * or a mix of four tones set by the device's audio settings.
 */
#include "monitorsource.h"

#include "clock.h"
#include "devicesettings.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// A controller keeps only a few frames per channel; older ones are overwritten.
constexpr qint64 MaxBacklog = 8;
// Every generator runs at this level, full scale being 1.
constexpr double SourceLevel = 0.8;
constexpr double SineLevel = 0.5;
// The generators: receiver 1, microphone 1, receiver 2, microphone 2. An input's main line
// carries its radio's receiver and its additional line the microphone.
constexpr double Tones[4] = {400, 1000, 150, 2500};
constexpr qint32 Highest = 2147483647;
constexpr qint32 Lowest = -2147483647 - 1;

double gain(double db)
{
    return std::pow(10.0, db / 20);
}

// 0.5 becomes 1073741824; 1.0 would be 2147483648 and is clamped to the highest sample.
qint32 toSample(double value)
{
    // The converter saturates at its extremes.
    return qint32(std::clamp(std::lround(value * 2147483648.0), long(Lowest), long(Highest)));
}
} // namespace

MonitorSource::MonitorSource(Clock &clock, const DeviceSettings &settings) : clock(clock), settings(settings) {}

void MonitorSource::setSampleRate(int samplesPerSecond)
{
    // Rates below 1 are raised to 1, so the divisions by rate never divide by zero.
    rate = std::max(samplesPerSecond, 1);
}

void MonitorSource::setChannel(int channel, bool on)
{
    if (channel < 0 || channel >= Channels)
        return;
    Stream &stream = streams[channel];
    // Switching on a channel that was off starts its timeline now with no frames sent; switching
    // on one that is already on keeps its place.
    if (on && !stream.on)
        stream = {true, clock.nowUs(), 0};
    stream.on = on;
}

void MonitorSource::switchAllOff()
{
    streams.fill({});
    // Queued injected frames are dropped along with the streams.
    injected.clear();
}

void MonitorSource::inject(quint16 channel, const QList<qint32> &samples)
{
    QByteArray bytes(FrameSize, '\0');
    qToBigEndian(channel, bytes.data());
    // Samples past one frame are dropped; missing ones stay zero.
    for (int i = 0; i < std::min(int(samples.size()), int(SamplesPerFrame)); ++i)
        qToBigEndian(samples[i], bytes.data() + HeadSize + 4 * i);
    injected.append(bytes);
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
    if (busFreeAtUs > now)
        return {};
    // The search starts after the channel served last, so one busy channel cannot starve the
    // others.
    for (int step = 1; step <= Channels; ++step) {
        const int channel = (lastServed + step) % Channels;
        Stream &stream = streams[channel];
        if (!stream.on || readyAtUs(stream) > now)
            continue;
        // Frames completed since the channel was switched on: elapsed microseconds times rate,
        // divided by the samples of a frame times one million.
        const qint64 complete = (now - stream.startUs) * rate / (qint64(SamplesPerFrame) * 1000000);
        // With 20 frames complete and 5 sent, 20 - 8 = 12 > 5, so 7 frames count as lost and this
        // call sends frame 12.
        if (complete - MaxBacklog > stream.framesSent) {
            lost += complete - MaxBacklog - stream.framesSent;
            stream.framesSent = complete - MaxBacklog;
        }
        lastServed = channel;
        // After a frame the bus stays busy for FrameBusUs, holding back every channel.
        busFreeAtUs = now + FrameBusUs;
        return frame(quint16(channel), SamplesPerFrame * stream.framesSent++);
    }
    return {};
}

qint64 MonitorSource::usUntilNextFrame() const
{
    // 0 while injected frames wait, -1 when no channel is on, otherwise the wait until the
    // earliest due frame once the bus is free, never negative.
    if (!injected.isEmpty())
        return 0;
    qint64 earliest = -1;
    for (const Stream &stream : streams) {
        if (stream.on && (earliest < 0 || readyAtUs(stream) < earliest))
            earliest = readyAtUs(stream);
    }
    if (earliest < 0)
        return -1;
    return std::max<qint64>(std::max(earliest, busFreeAtUs) - clock.nowUs(), 0);
}

qint32 MonitorSource::sample(const Mix &levels, qint64 index) const
{
    double value = 0;
    for (int source = 0; source < 4; ++source) {
        if (levels.amplitude[source] == 0)
            continue;
        const double cycles = Tones[source] * double(index) / rate;
        // Only the fraction of a cycle is used, so the phase stays exact for large sample indices;
        // 1000 Hz at 8000 samples per second gives 0.375 of a cycle at index 3.
        value += levels.amplitude[source] * std::sin(2 * std::numbers::pi * (cycles - std::floor(cycles)));
    }
    return toSample(value);
}

MonitorSource::Mix MonitorSource::mix(int channel) const
{
    Mix levels;
    // Channels 0 and 1 are the inputs; higher channels are outputs, numbered from 0 at channel 2.
    // A missing dB value leaves that line silent.
    if (channel < 2) {
        const DeviceSettings::AudioInput input = settings.audioInput(channel);
        const int receiver = 2 * channel;
        if (input.mainDb)
            levels.amplitude[receiver] = SourceLevel * gain(*input.mainDb);
        if (input.extraDb)
            levels.amplitude[receiver + 1] = SourceLevel * gain(*input.extraDb);
        const double peak = levels.amplitude[receiver] + levels.amplitude[receiver + 1];
        // The AGC brings the peak to its target level; otherwise the amplifier's gain applies (0 dB when off).
        const double scale =
            input.agcTargetDb ? (peak > 0 ? gain(*input.agcTargetDb) / peak : 0) : gain(input.amplifierDb.value_or(0));
        for (double &amplitude : levels.amplitude)
            amplitude *= scale;
        return levels;
    }
    const DeviceSettings::AudioOutput output = settings.audioOutput(channel - 2);
    // An output whose amplifier is off is silent.
    if (!output.amplifierDb)
        return levels;
    for (int source = 0; source < 4; ++source) {
        if (output.sourceDb[source])
            levels.amplitude[source] = SourceLevel * gain(*output.sourceDb[source] + *output.amplifierDb);
    }
    return levels;
}

qint64 MonitorSource::frameTimeUs(qint64 frames) const
{
    return frames * SamplesPerFrame * 1000000 / rate;
}

qint64 MonitorSource::readyAtUs(const Stream &stream) const
{
    // Frame n, counted from 0, is due once the time of n + 1 whole frames has passed since the
    // start, when its last sample has been produced.
    return stream.startUs + frameTimeUs(stream.framesSent + 1);
}

QByteArray MonitorSource::frame(quint16 channel, qint64 firstSample) const
{
    QByteArray bytes(FrameSize, '\0');
    qToBigEndian(channel, bytes.data());
    // A square wave at the channel's tone, high for the first half of each period.
    if (shape == Wave::FullScale) {
        const double period = rate / Tones[channel & (Channels - 1)];
        for (int i = 0; i < SamplesPerFrame; ++i) {
            const double cycles = double(firstSample + i) / period;
            const bool high = cycles - std::floor(cycles) < 0.5;
            qToBigEndian(high ? Highest : Lowest, bytes.data() + HeadSize + 4 * i);
        }
        return bytes;
    }
    // Each sample holds its own index in its upper 16 bits, so gaps show; the index wraps every
    // 65536 samples.
    if (shape == Wave::Count) {
        for (int i = 0; i < SamplesPerFrame; ++i)
            qToBigEndian(quint32(firstSample + i) << 16, bytes.data() + HeadSize + 4 * i);
        return bytes;
    }
    if (shape == Wave::Sine) {
        for (int i = 0; i < SamplesPerFrame; ++i) {
            const double cycles = SineHz * double(firstSample + i) / rate;
            const double value = SineLevel * std::sin(2 * std::numbers::pi * (cycles - std::floor(cycles)));
            qToBigEndian(toSample(value), bytes.data() + HeadSize + 4 * i);
        }
        return bytes;
    }
    // The levels are read from the settings for each frame, so a change is heard from the next
    // frame on.
    const Mix levels = mix(channel & (Channels - 1));
    for (int i = 0; i < SamplesPerFrame; ++i)
        qToBigEndian(sample(levels, firstSample + i), bytes.data() + HeadSize + 4 * i);
    return bytes;
}
