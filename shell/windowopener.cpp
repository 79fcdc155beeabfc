#include "windowopener.h"

#include "childwindows.h"
#include "configuration.h"
#include "loaddialog.h"
#include "loadprogress.h"
#include "terminalwindow.h"
#include "windowcode.h"
#include "windowhost.h"

#include <QMdiSubWindow>

WindowOpener::WindowOpener(TerminalWindow *host, ChildWindows &windows, Configuration &config, LoadProgress &loads)
    : host(host), windowHost(new WindowHost(host, windows.table())), windows(windows), config(config), loads(loads)
{
    QObject::connect(windowHost, &WindowHost::closeRequested, host, &TerminalWindow::closeWin);
    QObject::connect(windowHost, &WindowHost::openRequested, host, &TerminalWindow::openWin);
    QObject::connect(windowHost, &WindowHost::mes, host, &TerminalWindow::mes);
}

WindowContext WindowOpener::context() const
{
    WindowContext context;
    context.host = windowHost;
    context.thread = host->worker();
    context.config = &config;
    context.prompts = &host->prompts();
    context.image = config.image();
    context.working = config.working();
    context.level = host->accessLevel();
    context.connected = host->isConnected();
    return context;
}

void WindowOpener::open(const QString &name)
{
    const auto entry = windows.table().constFind(name);
    if (entry != windows.table().constEnd()) {
        open(name, quint32(entry.value()));
    }
}

void WindowOpener::open(const QString &name, quint32 code)
{
    if (windows.raise(name, code)) {
        return;
    }
    if (QWidget *window = create(code)) {
        windows.show(name, window);
        // A load goes on to its end whatever happens to its window: the status bar follows it too.
        if (auto *load = qobject_cast<LoadDialog *>(window)) {
            loads.follow(load->record(), load->progressMaximum());
        }
    }
}

QWidget *WindowOpener::create(quint32 code)
{
    return WindowCatalog::open(code, context());
}

void WindowOpener::close(const QString &name, bool keep)
{
    QMdiSubWindow *sub = windows.find(name);
    if (!sub) {
        return;
    }
    const quint32 code = quint32(windows.table().value(name));
    if (auto *load = qobject_cast<LoadDialog *>(sub->widget()); load && !keep) {
        loads.tellGoesOn(load->record(), host);
    }
    if (WindowCode::type(code) == WindowCode::Task) {
        host->closeWinTsk(WindowCode::id(code), keep);
    } else if (keep) {
        store(code);
    } else if (const std::optional<WindowCatalog::View> view = WindowCatalog::view(code)) {
        // Dropped edits must not reach the image through another window whose block overlaps this one.
        config.restoreView(view->kind, view->index);
    }
    // The window's only connections to the main window go through the host.
    QObject::disconnect(sub->widget(), nullptr, windowHost, nullptr);
    sub->close();
    // A kept block or identifiers block may have changed the configuration.
    config.noteChanges();
}

void WindowOpener::store(quint32 code)
{
    if (const std::optional<WindowCatalog::View> view = WindowCatalog::view(code)) {
        config.storeView(view->kind, view->index);
    }
}
