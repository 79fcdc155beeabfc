#include "pkt.h"

#include <cstring>
#include <utility>

void swapPairs(quint8 *bytes, int size)
{
    for (int i = 0; i + 1 < size; i += 2)
        std::swap(bytes[i], bytes[i + 1]);
}

void Pkt::encode(quint8 *out) const
{
    // The host record is laid out {Id, Ch, Op, WdS, RdS} in little-endian
    // memory; swapping each pair gives the wire order.
    out[0] = quint8(Id);
    out[1] = quint8(Id >> 8);
    out[2] = Ch;
    out[3] = Op;
    out[4] = quint8(WdS);
    out[5] = quint8(WdS >> 8);
    out[6] = quint8(RdS);
    out[7] = quint8(RdS >> 8);
    swapPairs(out, HeaderSize);
}

void Pkt::decode(const quint8 *in)
{
    quint8 host[HeaderSize];
    std::memcpy(host, in, HeaderSize);
    swapPairs(host, HeaderSize);
    Id = quint16(host[0] | host[1] << 8);
    Ch = host[2];
    Op = host[3];
    WdS = quint16(host[4] | host[5] << 8);
    RdS = quint16(host[6] | host[7] << 8);
}
