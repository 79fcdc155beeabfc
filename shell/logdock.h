#pragma once

#include <QDockWidget>

class CLogEdit;

// The dock with the program's log, newest line first. Every line also goes to standard error as it
// is logged, so "t530-terminal 2> session.log" keeps the session.
class LogDock : public QDockWidget
{
    Q_OBJECT

public:
    explicit LogDock(QWidget *parent);

    // Adds a line, prefixed by the time of day and "-> ".
    void log(const QString &text);

private:
    CLogEdit *edit;
};
