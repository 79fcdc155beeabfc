#pragma once

#include "command.h"
#include "settingschange.h"
#include "tdev.h"

class Console;

// Changes settings of a configuration file: every value is checked before anything changes, and the
// file is replaced whole or left as it was.
class SetCommand : public Command
{
public:
    explicit SetCommand(Console &console) : console(console) {}

    QString name() const override { return QStringLiteral("set"); }
    QString arguments() const override { return QStringLiteral("FILE.mcd KEY=VALUE..."); }
    QString summary() const override;
    bool usesController() const override { return false; }
    void addOptions(QCommandLineParser &parser) const override;
    Outcome prepare(const QCommandLineParser &parser, const QStringList &positional) override;
    Outcome run(DeviceSession *session) override;

private:
    Console &console;
    QString path;
    TDev dev{};
    QList<SettingsChange::Changed> changes;
};
