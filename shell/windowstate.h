#pragma once

#include <QObject>

class QMainWindow;

// The main window's size and place and the places and sizes of its docks and tool bars, kept in the
// settings from one run to the next: restored when made (before the window is shown), saved whenever
// the window is hidden, as when it closes. A dock made later (the device tree's) finds its place
// through QMainWindow::restoreDockWidget.
class WindowState : public QObject
{
    Q_OBJECT

public:
    explicit WindowState(QMainWindow *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restore();
    void save() const;

    QMainWindow *const window;
};
