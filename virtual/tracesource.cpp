#include "tracesource.h"

#include "clock.h"

TraceSource::TraceSource(Clock &clock) : clock(clock) {}

void TraceSource::setMask(quint8 newMask)
{
    if (!isOn())
        lastFrameUs = clock.nowUs();
    mask = newMask;
}

qint64 TraceSource::nextFrameAtUs() const
{
    return qMax(clock.nowUs(), lastFrameUs + FramePeriodUs);
}

QByteArray TraceSource::takeFrame()
{
    if (!isOn())
        return {};
    int channel = lastChannel;
    do
        channel = (channel + 1) % Channels;
    while (!(mask & (1 << channel)));
    lastChannel = channel;
    lastFrameUs = nextFrameAtUs();
    ++sequence;

    QByteArray bytes;
    bytes.append(char(0));
    bytes.append(char(channel));
    bytes.append(channel < 2 ? busFrame(channel == 1) : linkFrame(channel == 3));
    return bytes;
}

QByteArray TraceSource::busFrame(bool transmit) const
{
    // Address, command, sequence, a few data bytes and an XOR check byte.
    QByteArray frame;
    frame.append(char(transmit ? 0xA1 : 0xA0));
    frame.append(char(0x10 + sequence % 4));
    frame.append(char(sequence));
    for (quint32 i = 0; i < 2 + sequence % 5; ++i)
        frame.append(char((sequence * 7 + i * 13) & 0xFF));
    char check = 0;
    for (char byte : frame)
        check ^= byte;
    frame.append(check);
    return frame;
}

QByteArray TraceSource::linkFrame(bool transmit) const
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
