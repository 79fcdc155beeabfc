/*
 * Implements dump, which needs no controller. prepare reads one configuration file into dev and
 * records --json and --words. run prints the file either as text lines or as one indented JSON
 * object. The JSON object starts from the check words, then is either replaced by the words dump
 * or has every settings member merged into it.
 */
#include "dumpcommand.h"

#include "console.h"
#include "imagetext.h"
#include "inputfile.h"
#include "settingsexport.h"

#include <QCommandLineParser>
#include <QJsonDocument>

namespace {
const QString JsonOption = QStringLiteral("json");
const QString WordsOption = QStringLiteral("words");
} // namespace

QString DumpCommand::summary() const
{
    return QStringLiteral("show a configuration file: check words (valid or not), then every setting group by group "
                          "with its key, its window's label and its value in the window's unit; --words shows the "
                          "identity, the identifiers and every block's words instead. Invalid files get the same "
                          "refusals as the terminal");
}

void DumpCommand::addOptions(QCommandLineParser &parser) const
{
    parser.addPositionalArgument(QStringLiteral("FILE.mcd"), QStringLiteral("The configuration file to show."));
    parser.addOption(QCommandLineOption(JsonOption, QStringLiteral("Print the same as one JSON object.")));
    parser.addOption(
        QCommandLineOption(WordsOption, QStringLiteral("Show the blocks' words rather than the settings.")));
}

Outcome DumpCommand::prepare(const QCommandLineParser &parser, const QStringList &positional)
{
    // The argument count is checked before the options and the file; the file is read last, and
    // its outcome is prepare's.
    if (positional.size() != 1)
        return Outcome::usageError(QStringLiteral("dump needs exactly one FILE.mcd"));
    json = parser.isSet(JsonOption);
    words = parser.isSet(WordsOption);
    return InputFile::readConfiguration(positional.constFirst(), dev);
}

Outcome DumpCommand::run(DeviceSession *)
{
    if (json) {
        QJsonObject object = ImageText::checkJson(dev);
        if (words) {
            // This replaces the whole object, so with --words the check members from checkJson are
            // not in the JSON output.
            object = ImageText::dumpJson(dev);
        } else {
            const QJsonObject settings = SettingsExport::json(dev);
            // Settings members are inserted after the check members; a key present in both ends
            // with the settings value, since insert overwrites.
            for (auto member = settings.begin(); member != settings.end(); ++member)
                object.insert(member.key(), member.value());
        }
        console.print(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented)).trimmed());
        return Outcome::success();
    }
    // Without --json, --words picks the words dump over the settings lines.
    for (const QString &line : words ? ImageText::dumpLines(dev) : SettingsExport::dumpLines(dev))
        console.print(line);
    return Outcome::success();
}
