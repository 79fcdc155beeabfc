#pragma once

#include "controllerinfo.h"
#include "devicechoice.h"

#include <QList>
#include <QObject>

class TerminalWindow;

// The one way the terminal comes to a controller: the attached ones are enumerated, the user is asked
// which one when there are several, and the chosen one is opened (and stays the one the link opens,
// also after it is plugged in again). Used at start-up, by "Задачи → Подключить…", and by whatever
// later connects again by itself. Another controller plugged in never disturbs the open one.
class ControllerConnector : public QObject
{
    Q_OBJECT

public:
    enum class Mode {
        // Quiet unless there is a choice to make: the link has already opened the only controller or the
        // one named on the command line.
        StartUp,
        // The user asked: a missing or unusable controller is told in a message box.
        Asked,
    };

    explicit ControllerConnector(TerminalWindow *window);

    // At start-up, with the controller named on the command line (any when none was).
    void startUp(const DeviceChoice &named);
    // Enumerates, asks if there are several, opens the chosen one. A second call while the controllers
    // are being enumerated waits for the same list.
    void connectController(Mode mode = Mode::Asked);

Q_SIGNALS:
    void mes(QString text);

private:
    void listed(const QList<ControllerInfo> &controllers);
    // Asks for one of several; -1 when cancelled.
    int ask(const QList<ControllerInfo> &controllers);
    void open(const ControllerInfo &info);
    void warn(const QString &text);

    TerminalWindow *window;
    bool listing = false;
    Mode mode = Mode::Asked;
    DeviceChoice named;
};
