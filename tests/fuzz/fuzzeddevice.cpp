/*
 * Replays a fuzz input as a controller's replies. The constructor can prepare a canned answer to
 * the size exchange, which the first read returns. Later reads take each reply from the input, led
 * by a two-byte mark. Every write and read counts toward `TransferCap`.
 */
#include "fuzzeddevice.h"

#include "fakeclock.h"
#include "pkt.h"

#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr quint16 TimeOutMark = 0xFFFF;
constexpr quint16 ErrorMark = 0xFFFE;
} // namespace

FuzzedDevice::FuzzedDevice(const quint8 *data, size_t size, FakeClock &clock, quint16 bufferSize)
    : next(data), end(data + size), clock(clock)
{
    // With 0, no canned reply is built, so the size exchange is answered from the input.
    if (bufferSize == 0)
        return;
    // A reply with `Op` 2 and `RdS` 2, holding `bufferSize` big-endian after the header.
    Pkt header;
    header.Op = 2;
    header.RdS = 2;
    cannedSize = QByteArray(Pkt::HeaderSize + 2, '\0');
    header.encode(reinterpret_cast<quint8 *>(cannedSize.data()));
    qToBigEndian(bufferSize, cannedSize.data() + Pkt::HeaderSize);
}

int FuzzedDevice::productString(char *buf, int size)
{
    // Cut to the caller's size, with no terminator added.
    const QByteArray name("KORA T-530A");
    const int length = std::min(size, int(name.size()));
    std::memcpy(buf, name.constData(), size_t(length));
    return length;
}

// Writes are taken whole and their bytes are ignored.
int FuzzedDevice::bulkWrite(int, const char *, int size, int)
{
    count();
    return size;
}

int FuzzedDevice::bulkRead(int, char *data, int size, int timeoutMs)
{
    count();
    // Served once, then cleared.
    if (!cannedSize.isEmpty()) {
        const int length = std::min(size, int(cannedSize.size()));
        std::memcpy(data, cannedSize.constData(), size_t(length));
        cannedSize.clear();
        return length;
    }
    // The clock moves by the whole time-out, so waits bounded by time still end.
    if (end - next < 2) {
        clock.advanceUs(qint64(timeoutMs) * 1000);
        return -ETIMEDOUT;
    }
    const quint16 mark = quint16(next[0] << 8 | next[1]);
    next += 2;
    if (mark == TimeOutMark) {
        clock.advanceUs(qint64(timeoutMs) * 1000);
        return -ETIMEDOUT;
    }
    if (mark == ErrorMark)
        return -EIO;
    const int available = int(std::min<ptrdiff_t>(mark, end - next));
    const int length = std::min(available, size);
    std::memcpy(data, next, size_t(length));
    // Skips the whole reply even when the buffer was shorter. For example, mark 10 with size 4
    // copies 4 bytes and drops the other 6.
    next += available;
    return length;
}

void FuzzedDevice::count()
{
    if (++transfers <= TransferCap)
        return;
    std::fprintf(stderr, "More than %d transfers for one input: the link loops on its replies\n", TransferCap);
    std::abort();
}
