/*
 * Declares the diff command, which holds both configurations it compares and the two flags that
 * prepare reads from the command line.
 */
#pragma once

#include "command.h"
#include "tdev.h"

class Console;

// Compares a configuration file with another one or with the controller's configuration, setting by setting.
class DiffCommand : public Command
{
public:
    explicit DiffCommand(Console &console) : console(console) {}

    QString name() const override { return QStringLiteral("diff"); }
    QString arguments() const override { return QStringLiteral("A.mcd B.mcd|--controller [--json]"); }
    QString summary() const override;
    // Follows --controller, so the answer means something only after prepare has run.
    bool usesController() const override { return controller; }
    void addOptions(QCommandLineParser &parser) const override;
    Outcome prepare(const QCommandLineParser &parser, const QStringList &positional) override;
    Outcome run(DeviceSession *session) override;

private:
    Outcome readController(DeviceSession &session);
    Outcome show();

    Console &console;
    TDev before{};
    // Filled from B.mcd in prepare, or from the controller in run.
    TDev after{};
    bool controller = false;
    bool json = false;
};
