#pragma once

#include "command.h"
#include "tdev.h"

class Console;

// Writes a configuration file into the controller, with the model and version checks of the worker.
class WriteCommand : public Command
{
public:
    explicit WriteCommand(Console &console) : console(console) {}

    QString name() const override { return QStringLiteral("write"); }
    QString arguments() const override { return QStringLiteral("FILE.mcd"); }
    QString summary() const override;
    void addOptions(QCommandLineParser &parser) const override;
    Outcome prepare(const QCommandLineParser &parser, const QStringList &positional) override;
    Outcome run(DeviceSession *session) override;

private:
    Console &console;
    TDev dev{};
};
