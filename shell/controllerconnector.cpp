/*
 * Asks the worker to enumerate the controllers and acts on the list when devListed answers. The
 * mode of the request decides between staying quiet, warning, asking with ControllerChooser and
 * opening one through the worker. listing keeps a single enumeration running and makes listed
 * handle only the lists this object asked for. named, set by startUp, limits start-up to reporting
 * whether that controller is present.
 */
#include "controllerconnector.h"

#include "controllerchooser.h"
#include "terminalwindow.h"
#include "tthread.h"

#include <algorithm>

ControllerConnector::ControllerConnector(TerminalWindow *window) : QObject(window), window(window)
{
    // The list arrives later, by signal; listed handles it.
    connect(window->worker(), &TThread::devListed, this, &ControllerConnector::listed);
    connect(this, &ControllerConnector::mes, window, &TerminalWindow::mes);
}

void ControllerConnector::startUp(const DeviceChoice &choice)
{
    named = choice;
    if (!named.isAny())
        emit mes(tr("Выбран контроллер %1 (командная строка)").arg(named.text()));
    connectController(Mode::StartUp);
}

void ControllerConnector::connectController(Mode asked)
{
    // The user's request outweighs the quiet start-up one it may meet on its way.
    if (listing) {
        // Asked ranks above StartUp, so a user request during the start-up listing gets the full
        // treatment, message boxes included.
        mode = std::max(mode, asked);
        return;
    }
    listing = true;
    mode = asked;
    window->worker()->listDev();
}

void ControllerConnector::listed(const QList<ControllerInfo> &controllers)
{
    // A list arriving when none is awaited is ignored.
    if (!listing)
        return;
    listing = false;
    const bool connected = std::any_of(controllers.cbegin(), controllers.cend(), [](const ControllerInfo &info) {
        return info.state == ControllerInfo::State::Connected;
    });
    if (mode == Mode::StartUp) {
        // A controller named on the command line is never asked for or opened here, only reported
        // when missing.
        if (!named.isAny()) {
            const bool present =
                std::any_of(controllers.cbegin(), controllers.cend(), [this](const ControllerInfo &info) {
                    return named.matches(info.port, info.processorSerial());
                });
            if (!present)
                emit mes(
                    tr("Контроллер %1 не найден на шине USB; он будет подключен, когда появится").arg(named.text()));
            return;
        }
        // Start-up stays quiet with one already connected, or with zero or one controller.
        if (connected || controllers.size() < 2)
            return;
    }
    if (controllers.isEmpty()) {
        warn(tr("Контроллер KORA T-530A не найден на шине USB"));
        return;
    }
    int chosen = 0;
    // A single controller is taken without asking, even when connected or unusable; both cases are
    // told below.
    if (controllers.size() > 1) {
        chosen = ask(controllers);
        if (chosen < 0)
            return;
    }
    const ControllerInfo &info = controllers[chosen];
    if (info.state == ControllerInfo::State::Connected) {
        emit mes(tr("Контроллер на порту USB %1 уже подключен").arg(info.port));
        return;
    }
    if (!info.choosable()) {
        QString text = tr("Контроллер на порту USB %1: %2").arg(info.port, ControllerChooser::stateText(info.state));
        const QString hint = ControllerChooser::stateHint(info.state);
        if (!hint.isEmpty())
            text += QStringLiteral(". ") + hint;
        warn(text);
        return;
    }
    open(info);
}

int ControllerConnector::ask(const QList<ControllerInfo> &controllers)
{
    // The chooser gives 0 on cancel and row + 1 otherwise, so cancel becomes -1 and row 2 becomes
    // index 1.
    return window->prompts().exec(new ControllerChooser(controllers, window)) - 1;
}

void ControllerConnector::open(const ControllerInfo &info)
{
    QString text = tr("Выбран контроллер на порту USB %1").arg(info.port);
    if (info.identified) {
        text += tr(": %1, версия ПО %2, процессор S/N %3").arg(info.model(), info.version(), info.processorSerial());
        if (info.serialNumber)
            text += tr(", сер. номер %1").arg(*info.serialNumber);
    }
    emit mes(text);
    // The controller is chosen by its port.
    window->worker()->chooseDev(DeviceChoice::port(info.port));
}

void ControllerConnector::warn(const QString &text)
{
    emit mes(text);
    // Each warning goes both to the log and to a message box.
    window->prompts().warning(window, window->windowTitle(), text);
}
