#pragma once

#include <QObject>
#include <csignal>

class QSocketNotifier;

// Turns Ctrl+C (SIGINT) and SIGTERM into a Qt signal in the event loop, so a
// long run can end cleanly: the handler only writes a byte to a pipe, which a
// socket notifier reads. While it watches, a closed standard output (SIGPIPE)
// is a failed write instead of the end of the program. One at a time; the
// earlier handlers come back when it goes.
class InterruptWatch : public QObject
{
    Q_OBJECT

public:
    InterruptWatch();
    ~InterruptWatch() override;

Q_SIGNALS:
    void interrupted();

private:
    void drain();

    QSocketNotifier *notifier = nullptr;
    struct sigaction previousInterrupt = {};
    struct sigaction previousTerminate = {};
    struct sigaction previousPipe = {};
};
