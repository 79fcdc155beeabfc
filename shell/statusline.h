#pragma once

#include <QObject>

class QLabel;
class QStatusBar;

// The lasting part of the status bar: whether a controller is connected, and the access level in force.
class StatusLine : public QObject
{
    Q_OBJECT

public:
    explicit StatusLine(QStatusBar *bar);

    void setConnected(bool on);
    void setLevel(int level);

    static QString levelText(int level);

private:
    QLabel *level;
    QLabel *connection;
};
