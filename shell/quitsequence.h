#pragma once

#include <QObject>

class ChildWindows;
class Configuration;
class LoadProgress;
class Prompts;
class QMdiArea;
class QWidget;
class TThread;

// Ending the program: a load still running refuses it, unsaved changes are asked about, the child
// windows close, and the worker stops, without the GUI thread ever waiting for its exchange.
class QuitSequence : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        Refused,
        // The window went out of sight and closes again once the worker has stopped.
        WaitingForWorker,
        Ready,
    };

    QuitSequence(QWidget *window, QMdiArea *area, ChildWindows &windows, Configuration &config, TThread *thread,
                 LoadProgress &loads);

    Outcome run(Prompts &prompts);

Q_SIGNALS:
    void mes(QString text);

private:
    bool mayQuit(Prompts &prompts);

    QWidget *window;
    QMdiArea *area;
    ChildWindows &windows;
    Configuration &config;
    TThread *thread;
    LoadProgress &loads;
    // The user chose to quit and was asked what there was to ask.
    bool quitting = false;
};
