/*
 * Implements set-service-code. prepare accepts a --level only if it is one of
 * ServiceCodes::levels(). run opens the system-wide store and checks that it can be written before
 * asking for anything. It then reads the code from standard input, with echo hidden on a terminal,
 * and on a terminal asks for it a second time. Only then does it hand the code to
 * ServiceCodes::setCode. HiddenInput and readCode work together: the prompt and the closing
 * newline are printed only when echo really was turned off, so piped input gets no prompts.
 */
#include "setcodecommand.h"

#include "console.h"
#include "servicecodes.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>
#include <cstdio>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {
const QString LevelName = QStringLiteral("level");

// Joins the allowed levels for messages; a list of 1, 2 and 3 gives "1, 2, 3".
QString levelList()
{
    QStringList numbers;
    for (const int level : ServiceCodes::levels())
        numbers << QString::number(level);
    return numbers.join(QStringLiteral(", "));
}

// Whether the file, or where it would be made, may be written; checked before the code is asked for,
// without making anything.
bool canWrite(const QString &path)
{
    QFileInfo info(path);
    // Climbs to the nearest part of the path that exists. For /etc/x/y.conf with only /etc
    // present, /etc/x/y.conf and /etc/x are passed over and /etc's write permission decides.
    // Stopping at the root ends the loop even when no part of the path exists.
    while (!info.exists() && !info.isRoot())
        info = QFileInfo(info.absolutePath());
    return info.isWritable();
}

// Turns echo off on a terminal for as long as it lives.
class HiddenInput
{
public:
    HiddenInput()
    {
        // When standard input is not a terminal, or its settings cannot be read, echo is left as
        // it is. hidden then stays false, so nothing is restored later and readCode shows no
        // prompt.
        if (isatty(STDIN_FILENO) != 1 || tcgetattr(STDIN_FILENO, &saved) != 0)
            return;
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH discards input typed before the change. hidden records success, so the
        // destructor restores only what was really changed.
        hidden = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~HiddenInput()
    {
        if (hidden)
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    }
    // Copies would each restore the saved settings on destruction.
    HiddenInput(const HiddenInput &) = delete;
    HiddenInput &operator=(const HiddenInput &) = delete;

    bool isHidden() const { return hidden; }

private:
    termios saved{};
    bool hidden = false;
};
} // namespace

QString SetCodeCommand::summary() const
{
    return QStringLiteral("replace the service code of a level (%1) for every user of this computer; run as root, "
                          "the code is read from standard input")
        .arg(levelList());
}

void SetCodeCommand::addOptions(QCommandLineParser &parser) const
{
    parser.addOption(
        QCommandLineOption(LevelName, QStringLiteral("The level whose code is replaced."), QStringLiteral("N")));
}

Outcome SetCodeCommand::prepare(const QCommandLineParser &parser, const QStringList &positional)
{
    if (!positional.isEmpty())
        return Outcome::usageError(QStringLiteral("set-service-code takes no arguments besides --level N; the code "
                                                  "is read from standard input"));
    bool ok = false;
    // A missing --level gives an empty value, which toInt rejects, so it is refused like any bad
    // number.
    level = parser.value(LevelName).toInt(&ok);
    const auto &levels = ServiceCodes::levels();
    if (!ok || std::find(levels.begin(), levels.end(), level) == levels.end())
        return Outcome::usageError(QStringLiteral("--level must be one of %1").arg(levelList()));
    return Outcome::success();
}

Outcome SetCodeCommand::run(DeviceSession *)
{
    const std::unique_ptr<QSettings> systemStore = ServiceCodes::systemStore();
    QSettings &store = *systemStore;
    // Checked before the prompt, so a user without rights learns of it without typing the code
    // first.
    if (!canWrite(store.fileName()))
        return Outcome::usageError(QStringLiteral("the system-wide settings %1 cannot be written; run "
                                                  "set-service-code as root")
                                       .arg(store.fileName()));
    bool ok = false;
    const QString code = readCode(QStringLiteral("New service code for level %1: ").arg(level), &ok);
    // ok is false only when input ended before any character, as with an empty pipe.
    if (!ok)
        return Outcome::usageError(QStringLiteral("no code on standard input; nothing was changed"));
    if (code.isEmpty())
        return Outcome::usageError(QStringLiteral("an empty code is not a service code; nothing was changed"));
    // The code is confirmed only on a terminal; piped input supplies it once.
    if (isatty(STDIN_FILENO) == 1) {
        const QString again = readCode(QStringLiteral("The same code again: "), &ok);
        if (!ok || again != code)
            return Outcome::usageError(QStringLiteral("the two codes differ; nothing was changed"));
    }
    if (!ServiceCodes::setCode(level, code, store))
        return Outcome::usageError(QStringLiteral("the code could not be written to %1").arg(store.fileName()));
    return Outcome::success(QStringLiteral("service code of level %1 replaced in %2").arg(level).arg(store.fileName()));
}

QString SetCodeCommand::readCode(const QString &prompt, bool *ok) const
{
    // Echo is off only while this object lives and is restored on every way out of the method.
    const HiddenInput input;
    if (input.isHidden())
        console.ask(prompt);
    std::string line;
    int c = 0;
    // Reads byte by byte up to a newline or end of input; the newline itself is not kept.
    while ((c = std::getchar()) != EOF && c != '\n')
        line.push_back(char(c));
    // The user's Enter was not echoed, so a newline is printed to move past the prompt.
    if (input.isHidden())
        console.ask(QStringLiteral("\n"));
    *ok = c == '\n' || !line.empty();
    // A CRLF line end, as in "abc\r\n", leaves "abc\r" in line; dropping the carriage return makes
    // the code "abc".
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}
