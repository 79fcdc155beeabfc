/*
 * Stands in for a controller whose behaviour the test sets through public fields: scan, open,
 * configuration, claim and endpoint checks return what those fields say. Each bulk write to
 * endpoint 0x01 of at least four bytes is decoded as a Pkt header plus payload and handed to
 * answer. The packet answer returns is queued. Each read of endpoint 0x81 takes the oldest queued
 * packet, so replies come back in command order. Detaching through attached makes every transfer
 * fail with -EIO.
 */
#include "scripteddevice.h"

#include <QMutexLocker>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Packs each value high byte first, so {0x0104} gives the bytes 01 04.
QByteArray words(std::initializer_list<quint16> values)
{
    QByteArray out;
    for (quint16 v : values) {
        out.append(char(v >> 8));
        out.append(char(v));
    }
    return out;
}

} // namespace

ScriptedDevice::ScriptedDevice()
{
    // Id 0 Op 2 is answered with one word and Op 3 with seven; any other request gets a header
    // carrying its own Id, Op and Ch with no data.
    answer = [](const Pkt &request, const QByteArray &) {
        if (request.Id == 0 && request.Op == 2)
            return reply(0, 2, request.Ch, words({1536}));
        if (request.Id == 0 && request.Op == 3)
            return reply(0, 3, request.Ch, words({0x0400, 0x0104, 1, 2, 3, 4, 0x0413}));
        return reply(request.Id, request.Op, request.Ch, {});
    };
}

QByteArray ScriptedDevice::reply(quint16 id, quint8 op, quint8 ch, const QByteArray &data)
{
    Pkt header;
    header.Id = id;
    header.Op = op;
    header.Ch = ch;
    // RdS carries the data length in bytes, so the seven-word Op 3 reply has RdS 14.
    header.RdS = quint16(data.size());
    QByteArray out(Pkt::HeaderSize, '\0');
    header.encode(reinterpret_cast<quint8 *>(out.data()));
    return out + data;
}

int ScriptedDevice::scan()
{
    return attached ? 1 : 0;
}

QString ScriptedDevice::portPath(int n)
{
    return attached && n == 0 ? QStringLiteral("1-1") : QString();
}

int ScriptedDevice::open(int)
{
    // Counted whether or not the device is attached; a detached device reports -ENODEV whatever
    // openResult holds.
    ++opens;
    return attached ? openResult : -ENODEV;
}

int ScriptedDevice::productString(char *buf, int size)
{
    // Copies at most size bytes and adds no terminating zero; the return is the count copied.
    const int n = std::min<int>(size, int(product.size()));
    std::memcpy(buf, product.constData(), n);
    return n;
}

int ScriptedDevice::setConfiguration(int)
{
    return configurationResult;
}

int ScriptedDevice::claimInterface(int)
{
    return claimResult;
}

int ScriptedDevice::releaseInterface(int)
{
    return 0;
}

int ScriptedDevice::checkEndpoint(int endpoint)
{
    for (const auto &[ep, result] : std::as_const(failingEndpoints)) {
        if (ep == endpoint)
            return result;
    }
    return 0;
}

int ScriptedDevice::bulkWrite(int endpoint, const char *data, int size, int)
{
    if (!attached)
        return -EIO;
    // Writes to other endpoints, or writes shorter than four bytes, are accepted whole and queue
    // no reply.
    if (endpoint != 0x01 || size < 4)
        return size;
    // A write shorter than a full header is padded with zeros to HeaderSize, so its missing fields
    // decode as zero and its payload is empty.
    QByteArray header(data, std::min(size, int(Pkt::HeaderSize)));
    header.resize(Pkt::HeaderSize, '\0');
    Pkt request;
    request.decode(reinterpret_cast<const quint8 *>(header.constData()));
    const QByteArray payload =
        size > Pkt::HeaderSize ? QByteArray(data + Pkt::HeaderSize, size - Pkt::HeaderSize) : QByteArray();
    // answer runs outside the lock; only the queue append is guarded against a concurrent read.
    const QByteArray answered = answer(request, payload);
    QMutexLocker locker(&lock);
    pending.append(answered);
    return size;
}

int ScriptedDevice::bulkRead(int endpoint, char *data, int size, int)
{
    if (!attached)
        return -EIO;
    // Any other endpoint, or an empty queue, looks to the caller like a read timeout.
    if (endpoint != 0x81)
        return -ETIMEDOUT;
    QMutexLocker locker(&lock);
    if (pending.isEmpty())
        return -ETIMEDOUT;
    const QByteArray next = pending.takeFirst();
    // A reply longer than the buffer is cut off, and its remainder is not kept for the next read.
    const int n = std::min<int>(size, int(next.size()));
    std::memcpy(data, next.constData(), n);
    return n;
}

void ScriptedDevice::close() {}
