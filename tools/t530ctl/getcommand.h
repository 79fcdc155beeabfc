/*
 * Declares get, which keeps the file's image and the chosen fields between prepare and run.
 */
#pragma once

#include "command.h"
#include "tdev.h"

#include <QList>

class Console;
struct SettingField;

// Prints settings of a configuration file by key, in the windows' units and item texts.
class GetCommand : public Command
{
public:
    explicit GetCommand(Console &console) : console(console) {}

    QString name() const override { return QStringLiteral("get"); }
    QString arguments() const override { return QStringLiteral("FILE.mcd [KEY...]"); }
    QString summary() const override;
    bool usesController() const override { return false; }
    void addOptions(QCommandLineParser &parser) const override;
    Outcome prepare(const QCommandLineParser &parser, const QStringList &positional) override;
    Outcome run(DeviceSession *session) override;

private:
    Console &console;
    TDev dev{};
    // Pointers that do not own their fields, held in print order and cleared at each prepare.
    QList<const SettingField *> fields;
};
