#pragma once

#include "command.h"
#include "tdev.h"

class Console;

// Writes every setting of a configuration file by key, as text lines or as JSON.
class ExportCommand : public Command
{
public:
    explicit ExportCommand(Console &console) : console(console) {}

    QString name() const override { return QStringLiteral("export"); }
    QString arguments() const override { return QStringLiteral("FILE.mcd [-o FILE] [--json]"); }
    QString summary() const override;
    bool usesController() const override { return false; }
    void addOptions(QCommandLineParser &parser) const override;
    Outcome prepare(const QCommandLineParser &parser, const QStringList &positional) override;
    Outcome run(DeviceSession *session) override;

private:
    Console &console;
    TDev dev{};
    QString output;
    bool json = false;
};
