/*
 * One application-wide timer beats only while its client set is non-empty: want() adds a client
 * and starts the timer, while release() or the client's destruction removes one and stops the
 * timer when none remain.
 */
#include "frameclock.h"

#include <QCoreApplication>
#include <QPointer>

FrameClock::FrameClock(QObject *parent) : QObject(parent)
{
    timer.setInterval(IntervalMs);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &FrameClock::frame);
}

FrameClock &FrameClock::shared()
{
    // The QPointer goes null once the clock is destroyed, so a later call makes a new one.
    static QPointer<FrameClock> clock;
    if (!clock)
        clock = new FrameClock(QCoreApplication::instance());
    return *clock;
}

void FrameClock::want(QObject *client)
{
    if (clients.contains(client))
        return;
    clients.insert(client);
    connect(client, &QObject::destroyed, this, [this, client] { release(client); });
    if (!timer.isActive())
        timer.start();
}

void FrameClock::release(QObject *client)
{
    if (!clients.remove(client))
        return;
    disconnect(client, &QObject::destroyed, this, nullptr);
    if (clients.isEmpty())
        timer.stop();
}
