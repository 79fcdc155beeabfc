/*
 * Declares info, a command with no options or arguments whose run dereferences the session it is
 * given.
 */
#pragma once

#include "command.h"

class Console;

// The controller's identity and its identifiers block.
class InfoCommand : public Command
{
public:
    explicit InfoCommand(Console &console) : console(console) {}

    QString name() const override { return QStringLiteral("info"); }
    // Empty, since info takes no positional arguments.
    QString arguments() const override { return {}; }
    QString summary() const override;
    void addOptions(QCommandLineParser &) const override {}
    Outcome prepare(const QCommandLineParser &parser, const QStringList &positional) override;
    Outcome run(DeviceSession *session) override;

private:
    Console &console;
};
