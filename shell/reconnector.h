#pragma once

#include <QObject>

class QTimer;
class TThread;

// While no controller is connected, asks the worker to look for one again, at first after two
// seconds, then less often, never less often than every sixteen: a link lost to a transfer error
// comes back by itself, as does a controller plugged in where hot-plug is not told.
class Reconnector : public QObject
{
    Q_OBJECT

public:
    static constexpr int FirstMs = 2000;
    static constexpr int LongestMs = 16000;

    Reconnector(TThread *thread, QObject *parent);

    void setConnected(bool on);
    QTimer *timer() const { return retry; }

private:
    void tryAgain();

    TThread *thread;
    QTimer *retry;
};
