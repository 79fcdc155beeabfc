#pragma once

#include "traceframes.h"

#include <QFile>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace Ui {
class TraceClass;
}

class Prompts;
class RunControl;
class TThread;
class TTrace;

// Shows, one line per frame, what the controller captures on its internal
// bus and its network link, and can write the same lines to a log file.
// Frames come through the worker's trace queue; each signal takes every frame
// waiting, so none is shown or logged twice, and frames the queue had to
// refuse are reported with their number. The filter and the pause change
// only what the pane shows; the log gets every line, and the shown lines can
// be saved to a file of their own.
class Trace : public QWidget
{
    Q_OBJECT

public:
    // The log file dialog and the warnings are asked through prompts.
    Trace(QWidget *parent, TThread *thread, bool connected, Prompts &prompts);
    ~Trace() override;

Q_SIGNALS:
    void reqClose(QString name, bool keep);
    // A line for the program's log: a file written.
    void mes(QString text);

public Q_SLOTS:
    void Clear();
    void Quit();
    void Conn(bool on);
    void Run(bool on);
    void ChkRxB(bool on);
    void ChkTxB(bool on);
    void ChkRxL(bool on);
    void ChkTxL(bool on);
    void Data(TTrace *trc);
    // Takes the channel and the bytes of the filter fields.
    void Filter();
    void Pause(bool on);
    // Writes the lines shown, oldest first, to a file the user chooses.
    void SaveLines();

private:
    void start();
    void stop();
    void setChannel(int bit, bool on);
    void openLog();
    void closeLog(bool say);
    void writeLog(const QByteArray &lines);
    void showWaiting();
    // Takes every frame waiting; shows and logs them only while running.
    void drain(TTrace *trc);

    std::unique_ptr<Ui::TraceClass> ui;
    TThread *const thread;
    Prompts &prompts;
    RunControl *runControl = nullptr;
    quint16 mask = 0;
    QFile log;
    // The frames of the last drain; its buffers are used again.
    TraceFrames taken;
    // Typing in the bytes field filters once the user pauses.
    QTimer filterTimer;
};
