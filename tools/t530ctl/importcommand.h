#pragma once

#include "command.h"

#include <QByteArray>

class Console;

// Builds a configuration file from its settings, as export writes them in either form.
class ImportCommand : public Command
{
public:
    explicit ImportCommand(Console &console) : console(console) {}

    QString name() const override { return QStringLiteral("import"); }
    QString arguments() const override { return QStringLiteral("FILE -o FILE.mcd [--model LT|NT] [--check]"); }
    QString summary() const override;
    bool usesController() const override { return false; }
    void addOptions(QCommandLineParser &parser) const override;
    Outcome prepare(const QCommandLineParser &parser, const QStringList &positional) override;
    Outcome run(DeviceSession *session) override;

private:
    // The largest settings file taken: an export is some 20 KB.
    static constexpr qint64 MaxInput = 4 * 1024 * 1024;

    Outcome readInput(const QString &name);

    Console &console;
    QString input;
    QString output;
    QByteArray text;
    quint16 model = 0;
    bool check = false;
};
