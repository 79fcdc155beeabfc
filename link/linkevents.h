#pragma once

#include <QString>

// What the link tells the world: log lines, the link going up or down, and
// the running byte count of a configuration read. TThread turns these into signals.
class LinkEvents
{
public:
    virtual ~LinkEvents() = default;
    virtual void linkMessage(const QString &text) = 0;
    virtual void linkConnected(bool on) = 0;
    virtual void linkReadCount(quint32 count) = 0;
    // The link has closed: whatever was polled on it is over.
    virtual void linkClosed() {}
};
