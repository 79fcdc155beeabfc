#include "dumpcommand.h"

#include "console.h"
#include "imagetext.h"
#include "inputfile.h"

#include <QCommandLineParser>
#include <QJsonDocument>

QString DumpCommand::summary() const
{
    return QStringLiteral("show a configuration file: check words (valid or not), identity, identifiers, and every "
                          "block by name with its words; invalid files get the same refusals as the terminal");
}

void DumpCommand::addOptions(QCommandLineParser &parser) const
{
    parser.addPositionalArgument(QStringLiteral("FILE.mcd"), QStringLiteral("The configuration file to show."));
    parser.addOption(QCommandLineOption(QStringLiteral("json"), QStringLiteral("Print the same as one JSON object.")));
}

Outcome DumpCommand::prepare(const QCommandLineParser &parser, const QStringList &positional)
{
    if (positional.size() != 1)
        return Outcome::usageError(QStringLiteral("dump needs exactly one FILE.mcd"));
    json = parser.isSet(QStringLiteral("json"));
    return InputFile::readConfiguration(positional.constFirst(), dev);
}

Outcome DumpCommand::run(DeviceSession *)
{
    if (json) {
        console.print(
            QString::fromUtf8(QJsonDocument(ImageText::dumpJson(dev)).toJson(QJsonDocument::Indented)).trimmed());
        return Outcome::success();
    }
    for (const QString &line : ImageText::dumpLines(dev))
        console.print(line);
    return Outcome::success();
}
