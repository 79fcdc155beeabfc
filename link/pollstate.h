#pragma once

#include "monitorstream.h"
#include "treport.h"

#include <QtGlobal>
#include <algorithm>
#include <iterator>

// What the worker polls because windows asked for it: the counter blocks registered per kind
// (controller, IP channels, radio interfaces), the monitor channels switched on with the frame being
// collected from the monitor endpoint, and whether the trace runs. The worker owns it and clears it
// whenever the link closes: nothing polled on a closed link goes on after it reopens.
struct PollState
{
    static constexpr int ReportKinds = int(ReportKind::Radio) + 1;

    quint16 reportMask[ReportKinds] = {};
    quint16 monitorMask = 0;
    MonitorStream monitor;
    bool traceOn = false;

    bool reporting() const
    {
        return std::any_of(std::begin(reportMask), std::end(reportMask), [](quint16 mask) { return mask != 0; });
    }
    void clear() { *this = PollState(); }
};
