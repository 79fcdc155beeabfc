#pragma once

#include "command.h"

class Console;

// Writes a new configuration of a model with every block's defaults (the settings description's) into a
// configuration file, as "Создать" and then "Сохранить как" do in the terminal.
class NewCommand : public Command
{
public:
    static inline const QString Name = QStringLiteral("new");

    explicit NewCommand(Console &console) : console(console) {}

    QString name() const override { return Name; }
    QString arguments() const override { return QStringLiteral("--model LT|NT -o FILE.mcd"); }
    QString summary() const override;
    bool usesController() const override { return false; }
    void addOptions(QCommandLineParser &parser) const override;
    Outcome prepare(const QCommandLineParser &parser, const QStringList &positional) override;
    Outcome run(DeviceSession *session) override;

private:
    Console &console;
    quint16 model = 0;
    QString path;
};
