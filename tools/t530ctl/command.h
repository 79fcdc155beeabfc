#pragma once

#include "outcome.h"

#include <QList>
#include <QString>
#include <QStringList>

class DeviceSession;
class QCommandLineParser;

// One command of the program. The program checks the access level and calls prepare(), which reads
// and checks every input, before anything is sent to the controller; then run().
class Command
{
public:
    virtual ~Command() = default;

    virtual QString name() const = 0;
    // What follows the name on the command line, as the help shows it.
    virtual QString arguments() const = 0;
    virtual QString summary() const = 0;
    // The access levels that may run the command; empty when every level may.
    virtual QList<int> levels() const { return {}; }
    virtual bool usesController() const { return true; }

    virtual void addOptions(QCommandLineParser &parser) const = 0;
    // positional holds the arguments after the command's name.
    virtual Outcome prepare(const QCommandLineParser &parser, const QStringList &positional) = 0;
    // session is null for a command that does not use the controller.
    virtual Outcome run(DeviceSession *session) = 0;
};
