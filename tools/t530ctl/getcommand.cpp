/*
 * Implements get. prepare reads the file and resolves each key against the description of that
 * file's model into a list of field pointers, and run prints those fields' lines. The pointers
 * point into the SettingsDescription that of() returns by reference.
 */
#include "getcommand.h"

#include "console.h"
#include "inputfile.h"
#include "settingschange.h"
#include "settingsdescription.h"
#include "settingsexport.h"

#include <QCommandLineParser>

QString GetCommand::summary() const
{
    return QStringLiteral("print the settings of a configuration file as \"key = value\" lines, every one or those the "
                          "keys name (a group's key, such as ip_channel.3, names all of its settings); values in the "
                          "windows' units and item texts, as set takes them");
}

void GetCommand::addOptions(QCommandLineParser &parser) const
{
    parser.addPositionalArgument(QStringLiteral("FILE.mcd"), QStringLiteral("The configuration file to read."));
    parser.addPositionalArgument(QStringLiteral("KEY"), QStringLiteral("A setting's key or a group's."),
                                 QStringLiteral("[KEY...]"));
}

Outcome GetCommand::prepare(const QCommandLineParser &, const QStringList &positional)
{
    if (positional.isEmpty())
        return Outcome::usageError(QStringLiteral("get needs a FILE.mcd"));
    const Outcome read = InputFile::readConfiguration(positional.constFirst(), dev);
    if (!read.ok())
        return read;
    // The description is chosen by the file's model word, so keys are checked against what that
    // model has.
    const SettingsDescription &description = SettingsDescription::of(dev.modelWord());
    fields.clear();
    // With no keys, every field of the model is listed, in the description's order.
    if (positional.size() == 1) {
        for (const SettingField &field : description.fields())
            fields.append(&field);
        return Outcome::success();
    }
    // Keys are resolved in command-line order, and the first unknown key ends prepare; a key given
    // twice lists its fields twice, since duplicates are not removed.
    for (const QString &key : positional.mid(1)) {
        const QList<const SettingField *> named = description.named(key);
        if (named.isEmpty())
            return Outcome::usageError(SettingsChange::unknownKey(key, dev.modelWord()));
        // A setting named on its own must be part of the file; a group shows those that are.
        QString why;
        // The check runs only for an exact single-field match; a group key passes here, and the
        // lines printed for it are left to SettingsExport::lines.
        if (named.size() == 1 && named.constFirst()->key == key && !description.applies(*named.constFirst(), dev, &why))
            return Outcome::usageError(key + QStringLiteral(": ") + why);
        fields << named;
    }
    return Outcome::success();
}

Outcome GetCommand::run(DeviceSession *)
{
    for (const QString &line : SettingsExport::lines(dev, fields))
        console.print(line);
    return Outcome::success();
}
