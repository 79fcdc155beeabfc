#pragma once

#include <QtGlobal>

// Command and reply packet header as the terminal holds it in memory. On the
// wire every field is big-endian and Op comes before Ch; the pairwise byte
// swap of the 8 header bytes turns one form into the other.
struct Pkt
{
    static constexpr int HeaderSize = 8;

    quint16 Id = 0;
    quint8 Ch = 0;
    quint8 Op = 0;
    quint16 WdS = 0;
    quint16 RdS = 0;

    // Writes the header in wire order into out[0..7].
    void encode(quint8 *out) const;
    // Reads a wire-order header from in[0..7].
    void decode(const quint8 *in);
};

// Exchanges the two bytes of each 16-bit unit over size bytes (an odd last byte stays).
void swapPairs(quint8 *bytes, int size);
