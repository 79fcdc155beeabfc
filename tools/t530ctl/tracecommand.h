#pragma once

#include "command.h"
#include "traceframes.h"

#include <QFile>

class Console;
class DeviceSession;
class TThread;

// Switches the trace on for some channels and streams its lines, as the trace window shows them, to
// standard output and a log file until Ctrl+C or SIGTERM; then switches the trace off.
class TraceCommand : public Command
{
public:
    explicit TraceCommand(Console &console) : console(console) {}

    QString name() const override { return QStringLiteral("trace"); }
    QString arguments() const override { return QStringLiteral("[--channels N,N,...] [-o FILE]"); }
    QString summary() const override;
    QList<int> levels() const override;
    void addOptions(QCommandLineParser &parser) const override;
    Outcome prepare(const QCommandLineParser &parser, const QStringList &positional) override;
    Outcome run(DeviceSession *session) override;

private:
    // Takes every frame waiting and writes its line; a failed write ends the run.
    void drain(TThread &thread, DeviceSession &session);

    Console &console;
    quint8 mask = 0x0F;
    QFile log;
    // The frames of the last drain; its buffers are used again.
    TraceFrames taken;
    qint64 lines = 0;
    bool failed = false;
};
