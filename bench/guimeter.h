#pragma once

#include "benchresult.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QThread>
#include <cstdio>
#include <ctime>

// What the window benchmarks measure: the GUI thread's busy time (from the
// event dispatcher waking and going back to sleep), frames actually painted,
// and the process's resident memory.
namespace GuiMeter {

// Before the application exists: offscreen unless told otherwise, and the plain Unix event
// dispatcher, which signals every wake-up (the GLib one signals only before it blocks).
inline void prepare()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_NO_GLIB", "1");
}

// CPU time the calling thread has used, for comparison with the busy time.
inline qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Time the GUI thread spends between waking up and blocking again.
class BusyTime : public QObject
{
public:
    BusyTime()
    {
        since.start();
        auto *dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] {
            if (!awake) {
                awake = true;
                since.start();
            }
        });
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (awake) {
                awake = false;
                busyNs += since.nsecsElapsed();
            }
        });
    }
    void reset()
    {
        busyNs = 0;
        if (awake)
            since.start();
    }
    qint64 nanoseconds() const { return busyNs + (awake ? since.nsecsElapsed() : 0); }

private:
    bool awake = true;
    QElapsedTimer since;
    qint64 busyNs = 0;
};

// Paint events a widget received.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QObject *target) { target->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// Resident memory of the process in bytes.
inline qint64 residentBytes()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

inline void result(const char *name, double value, const char *unit)
{
    std::fputs(qPrintable(resultLine(name, value, unit)), stdout);
    std::fflush(stdout);
}

} // namespace GuiMeter
