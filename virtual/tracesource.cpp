/*
 * Computes the trace stream from the clock instead of storing it. dueBy() and capturedBy() derive
 * how many frames exist at a given time from the start time, rate, burst size and quiet state,
 * while taken counts the frames already fetched. takeFrame() serves injected records first, then
 * drops what a full FIFO would lose, and builds the next record on demand from its frame index.
 * nextFrameAtUs() tells when such a fetch can be answered.
 */
#include "tracesource.h"

#include "clock.h"

#include <algorithm>
#include <bit>

namespace {
// The order sets which odd kind the cycle in record() picks, and OddKinds is their count.
enum OddKind { ChannelOnly, UnknownChannel, LongFrame, OddKinds };
} // namespace

TraceSource::TraceSource(Clock &clock) : clock(clock) {}

void TraceSource::setFrameRate(int framesPerSecond)
{
    // Rate and burst are divisors in dueBy and captureTimeUs, so both are kept at least 1.
    rate = std::max(framesPerSecond, 1);
}

void TraceSource::setBurst(int frames)
{
    burst = std::max(frames, 1);
}

void TraceSource::setOddEvery(int n)
{
    oddEvery = std::max(n, 0);
}

void TraceSource::setQuiet(bool quiet)
{
    if (quiet) {
        // Capture stops at the frames counted so far, including those already taken.
        quietAt = framesCaptured();
        return;
    }
    // The frames due while the bus was quiet were never captured.
    if (quietAt >= 0)
        silenced = std::max(silenced, dueBy(clock.nowUs()) - quietAt);
    // silenced was just raised so that dueBy(now) - silenced equals quietAt. Capture therefore
    // resumes where it stopped instead of jumping ahead by the quiet time.
    quietAt = -1;
}

void TraceSource::setMask(quint8 newMask)
{
    // Counting restarts only when the trace was off before this call. Changing the channels of a
    // running trace keeps its counts.
    if (!isOn()) {
        startUs = clock.nowUs();
        taken = 0;
        lost = 0;
        silenced = 0;
        if (quietAt >= 0)
            quietAt = 0;
    }
    mask = newMask;
    if (!isOn())
        injected.clear();
}

void TraceSource::inject(const QByteArray &bytes)
{
    injected.append(bytes);
}

qint64 TraceSource::captureTimeUs(qint64 frame) const
{
    // A burst is captured at once, when its last frame is due.
    const qint64 due = frame + silenced;
    // The frames due once this frame's burst is complete, rounded up to whole microseconds. E.g.
    // rate 50, burst 4 and frame 5 give 8 frames, 160000 us after start.
    const qint64 lastOfBurst = (due / burst + 1) * burst;
    return startUs + (lastOfBurst * 1000000 + rate - 1) / rate;
}

qint64 TraceSource::dueBy(qint64 us) const
{
    if (us < startUs)
        return 0;
    return (us - startUs) * rate / 1000000 / burst * burst;
}

qint64 TraceSource::capturedBy(qint64 us) const
{
    const qint64 captured = std::max<qint64>(dueBy(us) - silenced, 0);
    return quietAt >= 0 ? std::min(captured, quietAt) : captured;
}

qint64 TraceSource::framesCaptured() const
{
    // A fetch answered later takes its frame when asked: a frame taken was captured.
    return isOn() ? std::max(capturedBy(clock.nowUs()), taken) : 0;
}

qint64 TraceSource::nextFrameAtUs() const
{
    const qint64 now = clock.nowUs();
    if (!injected.isEmpty() || capturedBy(now) > taken)
        return now;
    // A quiet bus with nothing left to take answers after QuietReplyUs, with an empty frame.
    if (quietAt >= 0 && taken >= quietAt)
        return now + QuietReplyUs;
    return std::max(now, captureTimeUs(taken));
}

void TraceSource::dropOverflow(qint64 atUs)
{
    const qint64 waiting = capturedBy(atUs) - taken;
    // Keeps only the newest FifoFrames: with 1030 waiting, 6 are counted lost and skipped.
    if (waiting > FifoFrames) {
        lost += waiting - FifoFrames;
        taken += waiting - FifoFrames;
    }
}

QByteArray TraceSource::takeFrame(qint64 atUs)
{
    if (!isOn())
        return {};
    if (!injected.isEmpty())
        return injected.takeFirst();
    dropOverflow(atUs);
    if (capturedBy(atUs) <= taken)
        return {};
    return record(taken++);
}

QByteArray TraceSource::record(qint64 frame) const
{
    // The channels switched on take turns.
    const int on = std::popcount(unsigned(mask & 0x0F));
    // Picks the turn-th channel that is on: mask 0b1010 with frame 3 gives turn 1, channel 3.
    int turn = int(frame % on);
    int channel = 0;
    while (!(mask & (1 << channel)) || turn-- > 0)
        ++channel;
    const quint32 sequence = quint32(frame + 1);

    QByteArray bytes;
    bytes.append(char(0));
    bytes.append(char(channel));
    if (oddEvery > 0 && sequence % quint32(oddEvery) == 0) {
        // Odd frames cycle through the kinds. With oddEvery 10, sequences 10, 20 and 30 give an
        // unknown channel, a long frame and a channel-only record.
        switch (sequence / quint32(oddEvery) % OddKinds) {
        case ChannelOnly:
            return bytes;
        case UnknownChannel:
            // Gives channel numbers 4 to 15, none of them a trace channel.
            bytes[1] = char(Channels + sequence % 12);
            bytes.append(char(sequence));
            return bytes;
        case LongFrame:
            // With the two channel bytes, the record is exactly LongFrameSize bytes.
            for (int i = 2; i < LongFrameSize; ++i)
                bytes.append(char(i));
            return bytes;
        }
    }
    bytes.append(channel < 2 ? busFrame(channel == 1, sequence) : linkFrame(channel == 3, sequence));
    return bytes;
}

QByteArray TraceSource::busFrame(bool transmit, quint32 sequence) const
{
    // Address, command, sequence, a few data bytes and an XOR check byte.
    QByteArray frame;
    frame.append(char(transmit ? 0xA1 : 0xA0));
    frame.append(char(0x10 + sequence % 4));
    frame.append(char(sequence));
    // Two to six data bytes, so bus frames are 6 to 10 bytes long.
    for (quint32 i = 0; i < 2 + sequence % 5; ++i)
        frame.append(char((sequence * 7 + i * 13) & 0xFF));
    char check = 0;
    for (char byte : frame)
        check ^= byte;
    frame.append(check);
    return frame;
}

QByteArray TraceSource::linkFrame(bool transmit, quint32 sequence) const
{
    // Frame type, IP channel, 16-bit sequence, payload length, payload.
    QByteArray frame;
    const int payload = 4 + int(sequence % 9);
    frame.append(char(transmit ? 0x02 : 0x01));
    frame.append(char(sequence % 8));
    frame.append(char(sequence >> 8));
    frame.append(char(sequence));
    frame.append(char(payload));
    for (int i = 0; i < payload; ++i)
        frame.append(char((sequence + i * 31) & 0xFF));
    return frame;
}
