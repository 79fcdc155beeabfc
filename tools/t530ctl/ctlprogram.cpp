/*
 * A fixed set of commands is built once. execute() parses the line twice: first only far enough to
 * find the command's name, then in full with that command's options. It then checks the access
 * level and calls prepare(), and only then opens a device session, runs the command and closes the
 * session. run() turns the result into a closing line on standard error and the exit status.
 */
#include "ctlprogram.h"

#include "deviceoptions.h"
#include "devicesession.h"
#include "diffcommand.h"
#include "dumpcommand.h"
#include "exportcommand.h"
#include "getcommand.h"
#include "importcommand.h"
#include "infocommand.h"
#include "listcommand.h"
#include "loadcommand.h"
#include "monitorcommand.h"
#include "newcommand.h"
#include "programversion.h"
#include "readcommand.h"
#include "servicecodes.h"
#include "setcodecommand.h"
#include "setcommand.h"
#include "statscommand.h"
#include "tracecommand.h"
#include "writecommand.h"

#include <QCommandLineParser>

namespace {
const QString Program = QStringLiteral("t530ctl");
const QString ServiceCodeName = QStringLiteral("service-code");
const QString VirtualBootName = QStringLiteral("virtual-boot");
const QString VersionName = QStringLiteral("version");
const char *const ServiceCodeVariable = "T530_SERVICE_CODE";
} // namespace

CtlProgram::CtlProgram()
{
    // This order is the order of the help listing; find() returns the first command whose name
    // matches.
    commands.push_back(std::make_unique<ListCommand>(console));
    commands.push_back(std::make_unique<InfoCommand>(console));
    commands.push_back(std::make_unique<ReadCommand>(console));
    commands.push_back(std::make_unique<WriteCommand>(console));
    commands.push_back(std::make_unique<DumpCommand>(console));
    commands.push_back(std::make_unique<DiffCommand>(console));
    commands.push_back(std::make_unique<GetCommand>(console));
    commands.push_back(std::make_unique<SetCommand>(console));
    commands.push_back(std::make_unique<ExportCommand>(console));
    commands.push_back(std::make_unique<ImportCommand>(console));
    commands.push_back(std::make_unique<NewCommand>(console));
    commands.push_back(std::make_unique<LoadCommand>(LoadCommand::Dsp, console));
    commands.push_back(std::make_unique<LoadCommand>(LoadCommand::Mcu, console));
    commands.push_back(std::make_unique<LoadCommand>(LoadCommand::Boot, console));
    commands.push_back(std::make_unique<LoadCommand>(LoadCommand::Identifiers, console));
    commands.push_back(std::make_unique<StatsCommand>(console));
    commands.push_back(std::make_unique<MonitorCommand>(console));
    commands.push_back(std::make_unique<SetCodeCommand>(console));
    commands.push_back(std::make_unique<TraceCommand>(console));
}

CtlProgram::~CtlProgram() = default;

int CtlProgram::run(const QStringList &arguments)
{
    Outcome outcome = execute(DeviceOptions::normalizedArguments(arguments));
    // Results that never arrived are a failure, whatever the command did.
    if (!console.outputError().isEmpty()) {
        // Lost results override any outcome, even a success, and the program exits with the
        // usage-error status.
        outcome = Outcome::usageError(QStringLiteral("the results could not be written to standard output: ") +
                                      console.outputError());
    }
    // A success with no message ends silently; any message goes to standard error after "t530ctl:
    // ".
    if (!outcome.message.isEmpty())
        console.note(Program + QStringLiteral(": ") + outcome.message);
    return outcome.status;
}

Outcome CtlProgram::execute(const QStringList &arguments)
{
    // First only up to the command's name: what follows it belongs to the command.
    QCommandLineParser program;
    // Everything after the first positional argument stays positional, so a command's own options
    // do not fail this parse as unknown. With "read --help", for example, the --help is not seen
    // here, and the second parse shows the command's help instead.
    program.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    addProgramOptions(program);
    if (!program.parse(arguments))
        return Outcome::usageError(program.errorText() + QStringLiteral(" See 't530ctl --help'."));
    // --version is handled before help and before any command lookup.
    if (program.isSet(VersionName)) {
        console.print(Program + u' ' + QString::fromLatin1(ProgramVersion::Text));
        return Outcome::success();
    }
    // Help asked for is a success; help shown only because no command was given is a usage error.
    if (program.isSet(QStringLiteral("help")) || program.positionalArguments().isEmpty()) {
        console.print(programHelp(program));
        return program.isSet(QStringLiteral("help")) ? Outcome::success()
                                                     : Outcome::usageError(QStringLiteral("no command given"));
    }
    const QString name = program.positionalArguments().constFirst();
    Command *command = find(name);
    if (!command)
        return Outcome::usageError(QStringLiteral("unknown command \"%1\". See 't530ctl --help'.").arg(name));

    // Then the whole line again with the command's options, so the program's options may come anywhere.
    QCommandLineParser parser;
    addProgramOptions(parser);
    command->addOptions(parser);
    // This parse has no positional mode, so options are recognised before and after the command's
    // name alike.
    if (!parser.parse(arguments))
        return Outcome::usageError(parser.errorText() + QStringLiteral(" See 't530ctl %1 --help'.").arg(name));
    if (parser.isSet(QStringLiteral("help"))) {
        console.print(commandHelp(*command, parser));
        return Outcome::success();
    }

    DeviceOptions device;
    QString error;
    // The T530_DEVICE variable is passed along with the parsed options, and read() settles which
    // is used.
    if (!device.read(parser, qEnvironmentVariable("T530_DEVICE"), &error))
        return Outcome::usageError(error);

    bool refused = false;
    const int accessLevel = level(parser, &refused);
    // An empty list lets every level run the command. For example, with levels {2, 3} and no code,
    // the message reads "... needs service level 2 or 3, this is level 1 (give
    // --service-code=CODE); nothing was sent".
    if (!command->levels().isEmpty() && !command->levels().contains(accessLevel)) {
        return Outcome::usageError(QStringLiteral("%1 needs service level %2, this is level %3%4; nothing was sent")
                                       .arg(name, levelText(command->levels()))
                                       .arg(accessLevel)
                                       .arg(refused ? QStringLiteral(" (the service code was not accepted)")
                                                    : QStringLiteral(" (give --service-code=CODE)")));
    }

    QStringList positional = parser.positionalArguments();
    // This drops the command's name, leaving only its own arguments.
    positional.removeFirst();
    // Inputs are checked before any session exists, so a bad argument never reaches the
    // controller.
    const Outcome prepared = command->prepare(parser, positional);
    if (!prepared.ok())
        return prepared;
    // A command that does not use the controller gets a null session, and no device is opened.
    if (!command->usesController())
        return command->run(nullptr);
    DeviceSession session(console);
    Outcome outcome = session.open(device, parser.isSet(VirtualBootName), accessLevel);
    if (!outcome.ok())
        return outcome;
    outcome = command->run(&session);
    // The session is closed even when the command failed, so the close outcome is always checked.
    const Outcome closed = session.close();
    if (closed.ok())
        return outcome;
    // Both failures count: the command's is told first, the lost state is the closing word.
    if (!outcome.ok())
        console.note(Program + QStringLiteral(": ") + outcome.message);
    // When closing fails, its outcome sets the exit status; the command's own failure has already
    // been noted above it.
    return closed;
}

void CtlProgram::addProgramOptions(QCommandLineParser &parser)
{
    parser.addHelpOption();
    parser.addOption(QCommandLineOption(VersionName, QStringLiteral("Print the program's version and exit.")));
    DeviceOptions::addOptions(parser);
    parser.addOption(QCommandLineOption(
        VirtualBootName,
        QStringLiteral("Start the virtual controller in DSP boot mode, for boot-dsp (implies --virtual).")));
    parser.addOption(QCommandLineOption(ServiceCodeName,
                                        QStringLiteral("Service code that selects the access level; the variable "
                                                       "T530_SERVICE_CODE keeps it off the command line. Without "
                                                       "a code that matches, the user level 1."),
                                        QStringLiteral("CODE")));
}

Command *CtlProgram::find(const QString &name) const
{
    for (const auto &command : commands) {
        if (command->name() == name)
            return command.get();
    }
    return nullptr;
}

int CtlProgram::level(const QCommandLineParser &parser, bool *refused) const
{
    // --service-code wins over the environment variable. An empty code from either source gives
    // level 1 and leaves refused false.
    const QString code =
        parser.isSet(ServiceCodeName) ? parser.value(ServiceCodeName) : qEnvironmentVariable(ServiceCodeVariable);
    if (code.isEmpty())
        return 1;
    // ServiceCodes::levelFor() returning 0 means no level matched; that falls back to level 1 with
    // refused set.
    const int selected = ServiceCodes::levelFor(code);
    *refused = selected == 0;
    return selected == 0 ? 1 : selected;
}

QString CtlProgram::levelText(const QList<int> &levels)
{
    QStringList numbers;
    for (const int level : levels)
        numbers << QString::number(level);
    // For example, {2, 3} gives "2 or 3", and an empty list gives an empty string.
    return numbers.join(QStringLiteral(" or "));
}

// The first line starts as lead padded to indent, so lead "  0" with indent 5 and "success" gives
// "  0  success". A lead longer than indent is kept whole, and empty text yields the lead line
// alone.
QString CtlProgram::wrapped(const QString &text, int indent, const QString &lead)
{
    QStringList lines;
    QString current = lead.leftJustified(indent);
    bool empty = true;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        // The first word of a line is never moved, so a word wider than HelpWidth stands alone on
        // an overlong line. The 1 counts the separating space.
        if (!empty && current.size() + 1 + word.size() > HelpWidth) {
            lines << current;
            current = QString(indent, u' ');
            empty = true;
        }
        current += (empty ? QString() : QStringLiteral(" ")) + word;
        empty = false;
    }
    lines << current;
    return lines.join(u'\n');
}

QString CtlProgram::optionsPart(const QCommandLineParser &parser)
{
    const QString text = parser.helpText();
    // Only the text from "Options:" onward is kept, which drops the parser's own usage line;
    // without that heading the part is empty.
    const qsizetype start = text.indexOf(QStringLiteral("Options:"));
    return start < 0 ? QString() : text.mid(start).trimmed();
}

QString CtlProgram::programHelp(const QCommandLineParser &parser) const
{
    QStringList lines = {
        QStringLiteral("Usage: t530ctl [options] COMMAND [arguments]"),
        QStringLiteral("Runs the jobs of the T-530 terminal on a T-530LT/T-530NT controller from the command line."),
        QString(),
        QStringLiteral("Commands:"),
    };
    for (const auto &command : commands) {
        QString summary = command->summary();
        if (!command->levels().isEmpty())
            summary += QStringLiteral(" (service level %1)").arg(levelText(command->levels()));
        // Trimming drops the trailing space for a command that takes no arguments.
        lines << QStringLiteral("  ") + (command->name() + u' ' + command->arguments()).trimmed();
        lines << wrapped(summary, 6);
    }
    lines << QString() << optionsPart(parser) << QString()
          << wrapped(QStringLiteral("Every log line of the device link goes to standard error as the terminal's log "
                                    "pane shows it; long jobs show their progress there (a bar on a terminal, "
                                    "percentage lines otherwise)."),
                     0)
          << QString() << QStringLiteral("Exit status:") << wrapped(QStringLiteral("success"), 5, QStringLiteral("  0"))
          << wrapped(QStringLiteral("the controller answered with a failure: refused image, CRC mismatch, verify "
                                    "differences, boot loader gave up; for diff: the configurations differ"),
                     5, QStringLiteral("  1"))
          << wrapped(QStringLiteral("usage error, a command above the service level, an unreadable or invalid file, "
                                    "a file or standard output that could not be written, or several controllers "
                                    "attached and none chosen with --device (they are listed)"),
                     5, QStringLiteral("  2"))
          << wrapped(QStringLiteral("no controller found, the one named by --device absent or in use by another "
                                    "program, or the link to it lost"),
                     5, QStringLiteral("  3"))
          << QString() << QStringLiteral("Run 't530ctl COMMAND --help' for the arguments of a command.");
    return lines.join(u'\n');
}

QString CtlProgram::commandHelp(const Command &command, const QCommandLineParser &parser) const
{
    QStringList lines = {
        QStringLiteral("Usage: t530ctl [options] %1 %2").arg(command.name(), command.arguments()).trimmed(),
        wrapped(command.summary() + u'.', 0),
    };
    if (!command.levels().isEmpty())
        lines << QStringLiteral("Needs service level %1 (--service-code=CODE).").arg(levelText(command.levels()));
    lines << QString() << optionsPart(parser);
    return lines.join(u'\n');
}
