/*
 * Declares the dump command, which needs no controller and keeps the file's image and the two
 * output flags between prepare and run.
 */
#pragma once

#include "command.h"
#include "tdev.h"

class Console;

// Shows a configuration file without a controller: its settings, or its words.
class DumpCommand : public Command
{
public:
    explicit DumpCommand(Console &console) : console(console) {}

    QString name() const override { return QStringLiteral("dump"); }
    QString arguments() const override { return QStringLiteral("FILE.mcd [--words] [--json]"); }
    QString summary() const override;
    bool usesController() const override { return false; }
    void addOptions(QCommandLineParser &parser) const override;
    Outcome prepare(const QCommandLineParser &parser, const QStringList &positional) override;
    Outcome run(DeviceSession *session) override;

private:
    Console &console;
    // Value-initialized, so it stays all zero until prepare reads the file into it.
    TDev dev{};
    bool json = false;
    bool words = false;
};
