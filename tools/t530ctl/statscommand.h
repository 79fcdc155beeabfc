/*
 * Declares the stats command; prepare fills the fields below from the options and run reads them.
 */
#pragma once

#include "command.h"
#include "treport.h"

class Console;

// Polls the controller's counters a number of times and prints them.
class StatsCommand : public Command
{
public:
    explicit StatsCommand(Console &console) : console(console) {}

    QString name() const override { return QStringLiteral("stats"); }
    QString arguments() const override
    {
        return QStringLiteral("[--channel N | --radio N] [--count K] [--interval MS]");
    }
    QString summary() const override;
    void addOptions(QCommandLineParser &parser) const override;
    Outcome prepare(const QCommandLineParser &parser, const QStringList &positional) override;
    Outcome run(DeviceSession *session) override;

private:
    // How long each sample waits for its counters before the run fails.
    static constexpr int ReportTimeoutMs = 5000;

    Console &console;
    ReportKind kind = ReportKind::General;
    // Zero-based channel or radio number; not set for the general figures.
    int index = 0;
    int count = 1;
    // 0 is allowed, in which case samples follow each other without a pause.
    int intervalMs = 1000;
};
