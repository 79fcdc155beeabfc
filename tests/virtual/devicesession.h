/*
 * Drives a UsbBackend one packet at a time over bulk endpoints. packet() builds a header and
 * payload, exchange() writes them to endpoint 0x01 and reads one reply from 0x81, and command()
 * does both. openNormal() has to succeed before any exchange. The flash and word helpers build
 * serial-flash command bytes and read big-endian words out of reply payloads.
 */
#pragma once

#include "pkt.h"
#include "usbbackend.h"

#include <QByteArray>
#include <QtEndian>

// Talks to a backend the way the link does, one packet at a time.
namespace DeviceSession {

// result holds a negative write error or the read byte count; if the read gave fewer than
// HeaderSize bytes, header and data keep their defaults.
struct Reply
{
    int result = 0;
    Pkt header;
    QByteArray data;
};

inline QByteArray packet(quint16 id, quint8 op, quint8 ch, const QByteArray &data = {}, quint16 rds = 0)
{
    Pkt header;
    header.Id = id;
    header.Op = op;
    header.Ch = ch;
    // WdS is the length of the payload that follows; RdS is how many reply bytes the caller
    // allows.
    header.WdS = quint16(data.size());
    header.RdS = rds;
    QByteArray bytes(Pkt::HeaderSize, '\0');
    header.encode(reinterpret_cast<quint8 *>(bytes.data()));
    return bytes + data;
}

inline bool openNormal(UsbBackend &backend)
{
    // The && chain stops at the first failing step: scan must report exactly one device, then
    // device 0 is opened, configuration 2 set and interface 0 claimed.
    return backend.scan() == 1 && backend.open(0) == 0 && backend.setConfiguration(2) == 0 &&
           backend.claimInterface(0) == 0;
}

inline Reply exchange(UsbBackend &backend, const QByteArray &request, int timeoutMs = 1000)
{
    Reply reply;
    reply.result = backend.bulkWrite(0x01, request.constData(), int(request.size()), timeoutMs);
    if (reply.result < 0)
        return reply;
    // A reply longer than 2048 bytes cannot be read in this one call.
    QByteArray buffer(2048, '\0');
    reply.result = backend.bulkRead(0x81, buffer.data(), int(buffer.size()), timeoutMs);
    if (reply.result < Pkt::HeaderSize)
        return reply;
    reply.header.decode(reinterpret_cast<const quint8 *>(buffer.constData()));
    // The payload is the smaller of the header's RdS and the bytes actually read past the header,
    // so a header claiming more than arrived gives a shorter payload, not padding.
    reply.data = buffer.mid(Pkt::HeaderSize, qMin<int>(reply.header.RdS, reply.result - Pkt::HeaderSize));
    return reply;
}

inline Reply command(UsbBackend &backend, quint16 id, quint8 op, quint8 ch = 0, const QByteArray &data = {},
                     quint16 rds = 0)
{
    return exchange(backend, packet(id, op, ch, data, rds));
}

// Clocks raw bytes through the serial flash pass-through and returns what came back.
inline QByteArray flashTransfer(UsbBackend &backend, const QByteArray &out, quint16 inCount)
{
    return command(backend, 0, 1, 0, out, inCount).data;
}

inline QByteArray flashCommand(quint8 command, int address)
{
    QByteArray bytes(4, '\0');
    bytes[0] = char(command);
    // The address goes out as three big-endian bytes and the char casts drop bits above 23:
    // 0x012345 becomes 01 23 45.
    bytes[1] = char(address >> 16);
    bytes[2] = char(address >> 8);
    bytes[3] = char(address);
    return bytes;
}

inline quint32 word32(const QByteArray &block, int index)
{
    // index counts words, not bytes: word32(block, 2) reads bytes 8 to 11, word16(block, 2) bytes
    // 4 and 5.
    return qFromBigEndian<quint32>(block.constData() + 4 * index);
}

inline quint16 word16(const QByteArray &block, int index)
{
    return qFromBigEndian<quint16>(block.constData() + 2 * index);
}

} // namespace DeviceSession
