#pragma once

#include <QMap>
#include <QObject>
#include <QString>

class QWidget;

// All the catalog's windows and factories know of the main window: where their questions go, the
// names of the tree's windows, and the three requests they may make of it.
class WindowHost : public QObject
{
    Q_OBJECT

public:
    WindowHost(QWidget *window, const QMap<QString, int> &table);

    // Parent and title of the questions a factory asks.
    QWidget *window() const { return mainWindow; }
    // The window names of the tree's items and their window codes.
    const QMap<QString, int> &windowTable() const { return table; }

signals:
    // A window asks to be closed, keeping its block or dropping its changes.
    void closeRequested(QString name, bool keep);
    // A window asks for another window of the tree, by its name.
    void openRequested(QString name);
    // A line for the program's log.
    void mes(QString text);

private:
    QWidget *const mainWindow;
    const QMap<QString, int> &table;
};
