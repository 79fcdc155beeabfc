#pragma once

#include "command.h"

class Console;

// Replaces the service code of one level in the system-wide settings store, which only an
// administrator may write. The code comes from standard input, never from the command line, and is
// not echoed when typed at a terminal.
class SetCodeCommand : public Command
{
public:
    explicit SetCodeCommand(Console &console) : console(console) {}

    QString name() const override { return QStringLiteral("set-service-code"); }
    QString arguments() const override { return QStringLiteral("--level N"); }
    QString summary() const override;
    bool usesController() const override { return false; }
    void addOptions(QCommandLineParser &parser) const override;
    Outcome prepare(const QCommandLineParser &parser, const QStringList &positional) override;
    Outcome run(DeviceSession *session) override;

private:
    // One line from standard input, without its line end; the typing is hidden on a terminal.
    QString readCode(const QString &prompt, bool *ok) const;

    Console &console;
    int level = 0;
};
