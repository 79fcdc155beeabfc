/*
 * Declares the read command: prepare takes the path from -o, and run writes the controller's
 * configuration there.
 */
#pragma once

#include "command.h"

class Console;

// Reads the controller's configuration into a configuration file.
class ReadCommand : public Command
{
public:
    explicit ReadCommand(Console &console) : console(console) {}

    QString name() const override { return QStringLiteral("read"); }
    QString arguments() const override { return QStringLiteral("-o FILE.mcd"); }
    QString summary() const override;
    void addOptions(QCommandLineParser &parser) const override;
    Outcome prepare(const QCommandLineParser &parser, const QStringList &positional) override;
    Outcome run(DeviceSession *session) override;

private:
    Console &console;
    // Set by prepare, never empty once it succeeds; run writes to it.
    QString path;
};
