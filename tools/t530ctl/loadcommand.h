#pragma once

#include "command.h"
#include "memoryjob.h"

#include <QByteArray>

class Console;

// The service loads: DSP firmware into the serial flash, MCU firmware through its boot loader, a DSP
// image streamed to a controller in boot mode, and the identifiers block of a configuration file.
class LoadCommand : public Command
{
public:
    enum Kind { Dsp, Mcu, Boot, Identifiers };

    LoadCommand(Kind kind, Console &console) : kind(kind), console(console) {}

    QString name() const override;
    QString arguments() const override;
    QString summary() const override;
    QList<int> levels() const override;
    void addOptions(QCommandLineParser &parser) const override;
    Outcome prepare(const QCommandLineParser &parser, const QStringList &positional) override;
    Outcome run(DeviceSession *session) override;

private:
    // The file the command takes, as the help names it.
    QString fileArgument() const;
    int memoryRecord() const;
    MemoryJob::Texts texts() const;

    const Kind kind;
    Console &console;
    QByteArray image;
    // load-dsp --fast: polls the flash's status after each page erase.
    bool fast = false;
};
