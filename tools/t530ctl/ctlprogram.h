#pragma once

#include "console.h"
#include "outcome.h"

#include <QStringList>
#include <memory>
#include <vector>

class Command;
class QCommandLineParser;

// The t530ctl program: reads the command line, settles the access level from the service code,
// runs one command and turns its outcome into the closing line and the exit status.
class CtlProgram
{
public:
    CtlProgram();
    ~CtlProgram();

    int run(const QStringList &arguments);

private:
    static constexpr int HelpWidth = 80;

    Outcome execute(const QStringList &arguments);
    static void addProgramOptions(QCommandLineParser &parser);
    Command *find(const QString &name) const;
    // The level the service code selects: 1 without a code or with one that matches none.
    int level(const QCommandLineParser &parser, bool *refused) const;
    QString programHelp(const QCommandLineParser &parser) const;
    QString commandHelp(const Command &command, const QCommandLineParser &parser) const;
    // Breaks help text into lines that fit a terminal, each indented; lead stands in the first
    // line's indent (an exit status beside its meaning).
    static QString wrapped(const QString &text, int indent, const QString &lead = {});
    static QString levelText(const QList<int> &levels);
    static QString optionsPart(const QCommandLineParser &parser);

    Console console;
    std::vector<std::unique_ptr<Command>> commands;
};
