#pragma once

#include "fakeclock.h"
#include "scriptedprompts.h"
#include "trace.h"
#include "tthread.h"
#include "virtualcontroller.h"

#include <QCoreApplication>
#include <QTest>
#include <QTime>
#include <memory>

// A trace window on a connected virtual controller in simulated time, its
// dialogs answered by a script.
struct TraceRig
{
    TraceRig()
    {
        thread.checkDev();
        settle();
        window = std::make_unique<Trace>(nullptr, &thread, true, prompts);
    }

    // Lets the worker serve what it was asked and delivers its signals.
    void settle()
    {
        thread.wait();
        QCoreApplication::processEvents();
    }

    // A frame the worker would have received at the given time of day.
    bool push(const QByteArray &record, QTime at = QTime(9, 5, 3))
    {
        thread.traceGate().acquire();
        const bool taken =
            thread.trace()->push(quint32(at.msecsSinceStartOfDay()),
                                 reinterpret_cast<const quint8 *>(record.constData()), int(record.size()));
        thread.traceGate().release();
        return taken;
    }

    // The trace switch commands that reached the controller: their channel masks.
    QList<int> switches() const
    {
        QList<int> masks;
        for (const Pkt &command : device.commands()) {
            if (command.Id == 9 && command.Op == 0)
                masks.append(command.Ch);
        }
        return masks;
    }

    template <typename T> T *child(const char *name) const { return window->findChild<T *>(name); }

    FakeClock clock;
    VirtualController device{clock};
    TThread thread{&device, &clock};
    ScriptedPrompts prompts;
    std::unique_ptr<Trace> window;
};
