#include "monitorstream.h"

#include <algorithm>
#include <cerrno>

MonitorStream::Outcome MonitorStream::take(int result, bool ranOut)
{
    if (result == -ETIMEDOUT || (result <= 0 && fill == 0))
        return Outcome::Pending;
    if (result <= 0)
        return finish(Outcome::Broken);
    // A backend never gives more than was asked; should one, the frame ends where it was asked to.
    fill += std::min(result, room());
    if (fill == FrameSize)
        return finish(Outcome::Whole);
    if (ranOut && result % PacketSize == 0)
        return Outcome::Pending;
    return finish(Outcome::Broken);
}

MonitorStream::Outcome MonitorStream::finish(Outcome outcome)
{
    lastChannel = fill >= 2 ? bytes[0] << 8 | bytes[1] : NoChannel;
    lastSize = fill;
    fill = 0;
    return outcome;
}

void MonitorStream::reset()
{
    fill = 0;
    lastChannel = NoChannel;
    lastSize = 0;
}
