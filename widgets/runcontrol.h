#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QPushButton;
class QWidget;

// The start/stop button of a streaming window and what goes with it, the same in every such window: the
// button says "Cтоп" while the window runs and "Cтарт" once it stopped, can be pressed only while the
// controller is connected, and is released when the connection goes, which stops the run. The close
// button asks for the window to be closed. What starting and stopping do is the window's own.
class RunControl : public QObject
{
    Q_OBJECT

public:
    // run is the checkable start/stop button; start and stop are called on its toggles, before its text
    // changes, stop while isRunning() still holds. Buttons and window must outlive the control.
    RunControl(QWidget *window, QPushButton *run, QPushButton *close, bool connected, std::function<void()> start,
               std::function<void()> stop);

    bool isRunning() const { return running; }

    // Starts or stops. A call that does not come from the button takes the button along.
    void run(bool on);
    // Releases the button, which stops a run, and lets it be pressed only while connected.
    void setConnected(bool on);
    // Asks for the window to be closed, keeping nothing.
    void quit();
    // First thing in the window's destructor, while all that stop touches is still there: stops a run.
    void windowClosing();

Q_SIGNALS:
    void closeRequested(QString name, bool keep);

private:
    void halt();

    QWidget *const window;
    QPushButton *const button;
    const std::function<void()> start;
    const std::function<void()> stop;
    bool running = false;
};
