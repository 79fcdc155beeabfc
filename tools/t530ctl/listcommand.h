#pragma once

#include "command.h"

class Console;

// Every attached controller, one line each, so a script can pick one by its port path.
class ListCommand : public Command
{
public:
    explicit ListCommand(Console &console) : console(console) {}

    QString name() const override { return QStringLiteral("list"); }
    QString arguments() const override { return {}; }
    QString summary() const override;
    void addOptions(QCommandLineParser &parser) const override;
    Outcome prepare(const QCommandLineParser &parser, const QStringList &positional) override;
    Outcome run(DeviceSession *session) override;

private:
    Console &console;
    bool json = false;
};
