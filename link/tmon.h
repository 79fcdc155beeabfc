#pragma once

#include <QtGlobal>

// Latest monitor frame of each of the four monitor channels. Each 16-bit half
// of a sample is in host order, the two halves still high half first.
struct TMonChannel
{
    quint16 count;
    quint16 reserved;
    quint16 samples[510];
};

struct TMon
{
    TMonChannel ch[4];
};

static_assert(sizeof(TMonChannel) == 1024);
