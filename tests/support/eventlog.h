#pragma once

#include "linkevents.h"

#include <QList>
#include <QStringList>

// Keeps what a link reports, for tests that drive UsbLink on their own thread.
class EventLog : public LinkEvents
{
public:
    void linkMessage(const QString &text) override { messages.append(text); }
    void linkConnected(bool on) override { connections.append(on); }
    void linkReadCount(quint32 count) override { counts.append(count); }
    void linkClosed() override { ++closes; }

    QStringList messages;
    QList<bool> connections;
    QList<quint32> counts;
    int closes = 0;
};
