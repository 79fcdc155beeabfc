/*
 * Implements import. prepare checks the arguments and the --model name, then reads the whole
 * input, from a file or from standard input, into text. run parses text with SettingsImport and
 * builds a fresh image with the current date. It then either reports the result (--check) or
 * writes the .mcd file. When the build fails, every refusal is noted on the console and the run
 * ends with a usage error before anything is written.
 */
#include "importcommand.h"

#include "console.h"
#include "controllermodel.h"
#include "devimage.h"
#include "mcdfile.h"
#include "settingsimport.h"
#include "tdev.h"

#include <QCommandLineParser>
#include <QDate>
#include <QFile>

namespace {
const QString ModelOption = QStringLiteral("model");
const QString CheckOption = QStringLiteral("check");
const QString OutputOption = QStringLiteral("o");
// A FILE of "-" selects standard input.
const QString StandardInput = QStringLiteral("-");
} // namespace

QString ImportCommand::summary() const
{
    return QStringLiteral(
        "build a configuration file from settings as export writes them (key = value lines or "
        "JSON; blank lines and \"#\" comments ignored; FILE - reads standard input): settings it does "
        "not give take the model's defaults, as \"Создать\" gives them; unknown keys and bad values "
        "are refused with their line and key (status 2) and nothing is written. --check only "
        "reports");
}

void ImportCommand::addOptions(QCommandLineParser &parser) const
{
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The settings to read, - for standard input."));
    parser.addOption(QCommandLineOption(QStringList{OutputOption, QStringLiteral("output")},
                                        QStringLiteral("The configuration file to write."),
                                        QStringLiteral("FILE.mcd")));
    parser.addOption(QCommandLineOption(
        ModelOption, QStringLiteral("The controller model, LT or NT, where the settings have no identity.model."),
        QStringLiteral("LT|NT")));
    parser.addOption(QCommandLineOption(CheckOption, QStringLiteral("Only check the settings; write nothing.")));
}

Outcome ImportCommand::prepare(const QCommandLineParser &parser, const QStringList &positional)
{
    if (positional.size() != 1)
        return Outcome::usageError(QStringLiteral("import needs exactly one FILE"));
    input = positional.constFirst();
    output = parser.value(OutputOption);
    check = parser.isSet(CheckOption);
    // At least one of -o and --check is needed; when both are given, run takes the check path and
    // writes nothing.
    if (output.isEmpty() && !check)
        return Outcome::usageError(QStringLiteral("import needs -o FILE.mcd, or --check"));
    const QString name = parser.value(ModelOption);
    // An empty --model is accepted as it is; a name that is given but yields 0 from fromName is
    // refused.
    model = ControllerModel::fromName(name);
    if (!name.isEmpty() && !model)
        return Outcome::usageError(
            QStringLiteral("--model must be LT or NT, not \"%1\"").arg(parser.value(ModelOption)));
    return readInput(input);
}

Outcome ImportCommand::readInput(const QString &name)
{
    // For standard input the QFile gets no name and is opened on the stdin stream instead.
    QFile file(name == StandardInput ? QString() : name);
    const bool opened = name == StandardInput ? file.open(stdin, QIODevice::ReadOnly) : file.open(QIODevice::ReadOnly);
    if (!opened)
        return Outcome::usageError(QStringLiteral("%1 could not be opened: %2").arg(name, file.errorString()));
    // Reading one byte more than MaxInput tells a file of exactly 4194304 bytes (taken) from a
    // larger one without reading all of it; a 5 MiB input yields 4194305 bytes and is refused.
    text = file.read(MaxInput + 1);
    if (text.size() > MaxInput)
        return Outcome::usageError(
            QStringLiteral("%1 is larger than %2 bytes: not a settings file").arg(name).arg(MaxInput));
    return Outcome::success();
}

Outcome ImportCommand::run(DeviceSession *)
{
    SettingsImport settings(text);
    TDev dev{};
    // On failure each refusal is printed, prefixed with the input name, before the summary error,
    // so every bad line and key is shown, not just the first.
    if (!settings.build(model, QDate::currentDate(), dev)) {
        for (const SettingsChange::Refusal &refusal : settings.refusals())
            console.note(QStringLiteral("t530ctl: %1: %2").arg(input, refusal.message()));
        return Outcome::usageError(
            QStringLiteral("%1 refusal(s) in %2; nothing was written").arg(settings.refusals().size()).arg(input));
    }
    // The form named in the report is the one SettingsImport found in the input.
    const QString form = settings.isJson() ? QStringLiteral("JSON") : QStringLiteral("key = value lines");
    if (check) {
        // --check stops here with a count of the settings and words taken, e.g. "in.txt: 120
        // setting(s) and word(s) of a … configuration, as JSON, all taken".
        return Outcome::success(QStringLiteral("%1: %2 setting(s) and word(s) of a %3 configuration, as %4, all taken")
                                    .arg(input)
                                    .arg(settings.count())
                                    .arg(DevImage::modelName(dev.modelWord()), form));
    }
    // Any result other than Ok becomes a usage error carrying McdFile's warning text for that
    // path.
    const McdFile::Result written = McdFile::write(output, dev);
    if (written != McdFile::Result::Ok)
        return Outcome::usageError(McdFile::warningText(written, output));
    return Outcome::success(
        QStringLiteral("%1 configuration written to %2").arg(DevImage::modelName(dev.modelWord()), output));
}
