#pragma once

#include <QtGlobal>

// Latest trace chunk as the controller sent it: data[0..1] is the trace
// channel number (big-endian), the frame's bytes follow.
struct TTrace
{
    quint16 count;
    quint8 data[1024];
};
