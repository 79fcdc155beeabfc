#pragma once

#include "command.h"
#include "monitorrecorder.h"

class Console;

// Records a monitor channel of the controller into a WAV file for a number of seconds.
class MonitorCommand : public Command
{
public:
    explicit MonitorCommand(Console &console) : console(console) {}

    QString name() const override { return QStringLiteral("monitor"); }
    QString arguments() const override { return QStringLiteral("--channel N --seconds S -o FILE.wav"); }
    QString summary() const override;
    void addOptions(QCommandLineParser &parser) const override;
    Outcome prepare(const QCommandLineParser &parser, const QStringList &positional) override;
    Outcome run(DeviceSession *session) override;

private:
    static constexpr double LongestSeconds = 3600;
    // How long the samples may be late before the recording is given up.
    static constexpr int LateMs = 5000;

    // Where the gaps of a recording are and how long each is.
    static QString gapText(const QList<MonitorRecorder::Gap> &gaps);

    Console &console;
    int channel = 0;
    double seconds = 0;
    int samples = 0;
    QString path;
};
