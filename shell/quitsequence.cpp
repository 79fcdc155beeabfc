#include "quitsequence.h"

#include "childwindows.h"
#include "configuration.h"
#include "loadprogress.h"
#include "prompts.h"
#include "tthread.h"

#include <QMdiArea>
#include <QWidget>

QuitSequence::QuitSequence(QWidget *window, QMdiArea *area, ChildWindows &windows, Configuration &config,
                           TThread *thread, LoadProgress &loads)
    : QObject(window), window(window), area(area), windows(windows), config(config), thread(thread), loads(loads)
{}

QuitSequence::Outcome QuitSequence::run(Prompts &prompts)
{
    if (!quitting && !mayQuit(prompts))
        return Outcome::Refused;
    quitting = true;
    area->closeAllSubWindows();
    const QStringList busy = windows.names();
    if (!busy.isEmpty()) {
        for (const QString &name : busy)
            emit mes(tr("Программа не закрыта: окно «") + name + tr("» не закрывается."));
        quitting = false;
        return Outcome::Refused;
    }
    // Waiting here for the worker's current exchange would freeze the window: it goes out of sight
    // and closes when the worker has stopped. The worker also ends by itself once its queue is empty,
    // so its end is listened for before it is asked to stop; finished comes just before the very end.
    const QMetaObject::Connection ended = connect(
        thread, &QThread::finished, window,
        [this] {
            thread->wait();
            window->close();
        },
        Qt::SingleShotConnection);
    thread->stopDev();
    if (thread->isRunning()) {
        window->hide();
        return Outcome::WaitingForWorker;
    }
    disconnect(ended);
    return Outcome::Ready;
}

bool QuitSequence::mayQuit(Prompts &prompts)
{
    // A load cannot be stopped once queued, also when its window was closed: the program waits for it.
    const QStringList running = loads.running();
    if (!running.isEmpty()) {
        const QString text = tr("Программа не закрыта: идёт загрузка %1. Закройте программу после её окончания.")
                                 .arg(running.join(tr(" и ")));
        emit mes(text);
        prompts.warning(window, Prompts::titleOf(window), text);
        return false;
    }
    return config.keepChanges();
}
