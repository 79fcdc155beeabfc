/*
 * Builds the log dock around a log edit and sends each logged line, time-stamped, both to the dock
 * and to standard error.
 */
#include "logdock.h"

#include "clogedit.h"

#include <QTime>
#include <cstdio>

LogDock::LogDock(QWidget *parent) : QDockWidget(tr("Лог программы"), parent)
{
    setObjectName("logDock");
    edit = new CLogEdit(this);
    edit->setObjectName("logEdit");
    setWidget(edit);
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    // A closed log comes back from the window menu.
    toggleViewAction()->setObjectName("logDockAct");
}

void LogDock::log(const QString &text)
{
    const QString line = QTime::currentTime().toString("hh:mm:ss") + "-> " + text;
    edit->prependLine(line);
    // Only the stream gets a newline; qUtf8Printable keeps the Cyrillic text readable there.
    std::fputs(qUtf8Printable(line + '\n'), stderr);
}
