/*
 * The host is parented to the main window and is deleted with it.
 */
#include "windowhost.h"

#include <QWidget>

WindowHost::WindowHost(QWidget *window, const QMap<QString, int> &table)
    : QObject(window), mainWindow(window), table(table)
{}
