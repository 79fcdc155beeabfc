/*
 * Writes a new configuration file with no controller attached: prepare takes the model and the
 * output path, and run builds the default image for that model dated today and writes it with
 * McdFile, logging as the terminal does.
 */
#include "newcommand.h"

#include "console.h"
#include "controllermodel.h"
#include "devimage.h"
#include "mcdfile.h"
#include "settingsdescription.h"

#include <QCommandLineParser>

namespace {
const QString ModelOption = QStringLiteral("model");
const QString OutputOption = QStringLiteral("o");
} // namespace

QString NewCommand::summary() const
{
    return QStringLiteral("write a new configuration of a model, every block at its defaults and today's production "
                          "date, into a configuration file, as \"Создать\" and \"Сохранить как\" write it");
}

void NewCommand::addOptions(QCommandLineParser &parser) const
{
    parser.addOption(
        QCommandLineOption(ModelOption, QStringLiteral("The controller model: LT or NT."), QStringLiteral("LT|NT")));
    parser.addOption(QCommandLineOption(QStringList{OutputOption, QStringLiteral("output")},
                                        QStringLiteral("The configuration file to write."),
                                        QStringLiteral("FILE.mcd")));
}

Outcome NewCommand::prepare(const QCommandLineParser &parser, const QStringList &positional)
{
    if (!positional.isEmpty())
        return Outcome::usageError(QStringLiteral("new takes no arguments besides --model and -o"));
    const QString name = parser.value(ModelOption);
    // The name is looked up before it is tested for emptiness, so a missing --model says it is
    // needed, while any other name that gives model 0 is quoted back.
    model = ControllerModel::fromName(name);
    if (name.isEmpty())
        return Outcome::usageError(QStringLiteral("new needs --model LT or --model NT"));
    if (!model)
        return Outcome::usageError(
            QStringLiteral("--model must be LT or NT, not \"%1\"").arg(parser.value(ModelOption)));
    path = parser.value(OutputOption);
    if (path.isEmpty())
        return Outcome::usageError(QStringLiteral("new needs -o FILE.mcd"));
    return Outcome::success();
}

// The session is not used: usesController is false for this command.
Outcome NewCommand::run(DeviceSession *)
{
    TDev dev = SettingsDescription::newImage(model, QDate::currentDate());
    console.log(QStringLiteral("Создана новая конфигурация контроллера ") + DevImage::modelName(model));
    const McdFile::Result written = McdFile::write(path, dev);
    // A failed write is a usage error carrying McdFile's own warning; the creation line has
    // already been logged by then.
    if (written != McdFile::Result::Ok)
        return Outcome::usageError(McdFile::warningText(written, path));
    console.log(QStringLiteral("Конфигурация контроллера ") + DevImage::modelName(model) +
                QStringLiteral("(1024 байт) записана в файл: ") + path);
    return Outcome::success(QStringLiteral("new configuration saved to ") + path);
}
