#pragma once

#include "gatepermit.h"
#include "tmon.h"
#include "tthread.h"

// The one loop that takes a monitor channel's waiting blocks from the worker's hand-over, under its
// gate, for the oscilloscope and the recorder (and so t530ctl). Each block comes with the count of
// blocks lost just before it; the taker returns false when it wants no more.
class MonitorTaker
{
public:
    template <class Taker> static void take(TThread &thread, TMon *mon, int channel, Taker &&taker)
    {
        const GatePermit reader(thread.monitorGate());
        TMonChannel block;
        quint64 missing = 0;
        while (mon->take(channel, block, missing)) {
            if (!taker(block, missing))
                return;
        }
    }
};
