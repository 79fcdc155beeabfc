#pragma once

#include <QObject>
#include <QSet>
#include <QTimer>

// The one beat to which every window that redraws at display rate brings its picture up to date.
// Their updates then fall in the same pass of the event loop, and the main window paints them
// together once a frame instead of once for each of them. It beats only while someone wants it.
class FrameClock : public QObject
{
    Q_OBJECT

public:
    static constexpr int IntervalMs = 20;

    // The clock the windows of this program share; it goes with the application.
    static FrameClock &shared();

    // The clock beats while at least one client wants it; a client that is destroyed wants it no more.
    void want(QObject *client);
    void release(QObject *client);
    bool isBeating() const { return timer.isActive(); }

Q_SIGNALS:
    void frame();

private:
    explicit FrameClock(QObject *parent);

    QTimer timer;
    QSet<QObject *> clients;
};
