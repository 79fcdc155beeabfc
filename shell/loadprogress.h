#pragma once

#include "tthread.h"

#include <QMap>
#include <QObject>
#include <QStringList>

class QLabel;
class QProgressBar;
class QStatusBar;
class TerminalWindow;

// Every load the worker runs, in the status bar from its window's start to its end, also after the
// window was closed: a load cannot be stopped once queued, so it must always be seen to go on.
class LoadProgress : public QObject
{
    Q_OBJECT

public:
    LoadProgress(TThread *thread, QStatusBar *bar);

    // A load's window has queued it; maximum is the count its progress ends at.
    void follow(TThread::MemIndex record, int maximum);
    // The loads the worker has not ended yet, named as "загрузка ..." continues: "ПО DSP", "конфигурации".
    QStringList running() const;

    // The window of a running load was closed: tells the user that the load goes on, and where to follow it.
    void tellGoesOn(TThread::MemIndex record, TerminalWindow *window);

    static QString loadName(TThread::MemIndex record);

Q_SIGNALS:
    // A load started or ended: the actions that would start another of its kind follow it.
    void changed();

private:
    void progress(TThread::MemIndex record, quint32 count);
    void ended(TThread::MemIndex record, bool failed);
    void show();

    TThread *thread;
    QStatusBar *bar;
    QLabel *label;
    QProgressBar *progressBar;
    struct Load
    {
        int maximum = 0;
        quint32 count = 0;
    };
    QMap<int, Load> loads;
};
