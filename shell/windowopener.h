#pragma once

#include "windowcatalog.h"

#include <QString>

class ChildWindows;
class Configuration;
class LoadProgress;
class TerminalWindow;
class WindowHost;

// Opens and closes the child windows through the window catalog: each window gets its context,
// a load's window is followed in the status bar too, a kept window's block goes back into the image
// and a dropped one gets the image's bytes back.
class WindowOpener
{
public:
    WindowOpener(TerminalWindow *host, ChildWindows &windows, Configuration &config, LoadProgress &loads);

    // Opens the window of a name from the window table, or raises it (or the window that keeps it from
    // opening).
    void open(const QString &name);
    void open(const QString &name, quint32 code);
    // Builds the window that a window code names; nullptr when there is none.
    QWidget *create(quint32 code);
    // The window of a name asked to close, keeping its block or not.
    void close(const QString &name, bool keep);
    // Copies an editor window's block from the working copy back into the image.
    void store(quint32 code);
    // What every window factory is given: all but the window's block and index.
    WindowContext context() const;

private:
    TerminalWindow *host;
    // What the windows see of the main window.
    WindowHost *windowHost;
    ChildWindows &windows;
    Configuration &config;
    LoadProgress &loads;
};
