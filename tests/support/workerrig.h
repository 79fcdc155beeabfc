#pragma once

#include "fakeclock.h"
#include "tthread.h"
#include "virtualcontroller.h"

#include <QCoreApplication>
#include <QTimer>
#include <memory>

// Header only. A worker on a virtual controller in simulated time, for tests that build windows
// without the main window.
class WorkerRig
{
public:
    void start(const VirtualOptions &options = {})
    {
        clock = std::make_unique<FakeClock>();
        device = std::make_unique<VirtualController>(*clock, options);
        thread = std::make_unique<TThread>(device.get(), clock.get());
    }

    void stop()
    {
        thread.reset();
        device.reset();
        clock.reset();
    }

    // Lets the worker serve its queue and delivers what it emitted.
    void settle()
    {
        QCoreApplication::processEvents();
        thread->wait();
        QCoreApplication::processEvents();
    }

    // A window's timer by its object name; nullptr when it has none of that name.
    static QTimer *timer(const QObject *owner, const QString &name) { return owner->findChild<QTimer *>(name); }

    // Lets a running timer go off now instead of after its interval. False when it is not running.
    static bool fire(const QObject *owner, const QString &name)
    {
        QTimer *found = timer(owner, name);
        if (!found || !found->isActive())
            return false;
        found->stop();
        return QMetaObject::invokeMethod(found, "timeout");
    }

    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<VirtualController> device;
    std::unique_ptr<TThread> thread;
};
