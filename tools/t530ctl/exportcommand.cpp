/*
 * Implements export. prepare reads one configuration file into dev and records --json and -o. run
 * renders the settings once as a whole string, then either prints it or saves it to the output
 * file.
 */
#include "exportcommand.h"

#include "checkedsave.h"
#include "console.h"
#include "inputfile.h"
#include "settingsexport.h"

#include <QCommandLineParser>
#include <QJsonDocument>

namespace {
const QString JsonOption = QStringLiteral("json");
// "o" is the short name of an option that also has the long name "output", so parser.value fills
// output from either -o or --output.
const QString OutputOption = QStringLiteral("o");
} // namespace

QString ExportCommand::summary() const
{
    return QStringLiteral("write every setting of a configuration file, identity and identifiers included, as the "
                          "\"key = value\" lines get prints, grouped under \"#\" lines that name each block as the "
                          "device tree does, in a fixed order (or as JSON, one object per block), so that it can be "
                          "reviewed, compared line by line and kept under version control; what the settings do not "
                          "give back follows as word.OFFSET lines, so that import gives the same bytes");
}

void ExportCommand::addOptions(QCommandLineParser &parser) const
{
    parser.addPositionalArgument(QStringLiteral("FILE.mcd"), QStringLiteral("The configuration file to export."));
    parser.addOption(QCommandLineOption(QStringList{OutputOption, QStringLiteral("output")},
                                        QStringLiteral("The file to write instead of standard output."),
                                        QStringLiteral("FILE")));
    parser.addOption(QCommandLineOption(JsonOption, QStringLiteral("Write JSON instead of key = value lines.")));
}

Outcome ExportCommand::prepare(const QCommandLineParser &parser, const QStringList &positional)
{
    if (positional.size() != 1)
        return Outcome::usageError(QStringLiteral("export needs exactly one FILE.mcd"));
    json = parser.isSet(JsonOption);
    output = parser.value(OutputOption);
    return InputFile::readConfiguration(positional.constFirst(), dev);
}

Outcome ExportCommand::run(DeviceSession *)
{
    // Both forms are built whole before anything is printed or saved; the JSON form uses
    // QJsonDocument's default indented output.
    const QString text =
        json ? QString::fromUtf8(QJsonDocument(SettingsExport::json(dev)).toJson()) : SettingsExport::text(dev);
    if (output.isEmpty()) {
        // chopped(1) drops the text's last character; for the JSON form this is the newline that
        // QJsonDocument ends its output with.
        console.print(text.chopped(1));
        return Outcome::success();
    }
    CheckedSave file(output);
    // Each step runs only if the one before succeeded, and a failure at any step gives the same
    // usage error naming the path.
    if (!file.open() || !file.write(text.toUtf8()) || !file.commit())
        return Outcome::usageError(QStringLiteral("%1 could not be written").arg(output));
    // The message comes only when the settings went to a file, so standard output carries nothing
    // but the settings.
    return Outcome::success(QStringLiteral("settings written to ") + output);
}
