/*
 * Implements the set command. Nearly all the work happens in prepare: it reads the configuration
 * into dev, splits each KEY=VALUE, and applies them all through SettingsChange. A refused value
 * therefore ends the command before anything is written. run writes dev back to the same path only
 * when at least one change was recorded. Each change is printed only after that write succeeded.
 */
#include "setcommand.h"

#include "console.h"
#include "inputfile.h"
#include "mcdfile.h"

#include <QCommandLineParser>

QString SetCommand::summary() const
{
    return QStringLiteral("change settings of a configuration file, each KEY=VALUE as get prints it: every value is "
                          "checked against its setting's kind and range before anything changes, and the file is "
                          "replaced whole; a refused value (status 2) leaves the file as it was, and a value equal to "
                          "the one get prints changes nothing. Prints each change, old → new");
}

void SetCommand::addOptions(QCommandLineParser &parser) const
{
    parser.addPositionalArgument(QStringLiteral("FILE.mcd"), QStringLiteral("The configuration file to change."));
    parser.addPositionalArgument(QStringLiteral("KEY=VALUE"), QStringLiteral("A setting and its new value."),
                                 QStringLiteral("KEY=VALUE..."));
}

Outcome SetCommand::prepare(const QCommandLineParser &, const QStringList &positional)
{
    if (positional.size() < 2)
        return Outcome::usageError(QStringLiteral("set needs a FILE.mcd and at least one KEY=VALUE"));
    // Kept for run, which writes the file back to the same place.
    path = positional.constFirst();
    const Outcome read = InputFile::readConfiguration(path, dev);
    if (!read.ok())
        return read;
    QList<SettingsChange::Assignment> assignments;
    for (const QString &argument : positional.mid(1)) {
        const qsizetype equals = argument.indexOf(u'=');
        // equals <= 0 rejects both a missing '=' (-1) and an empty key such as "=5" (0). Only the
        // first '=' splits, so "a=b=c" gives key a the value "b=c". The key is trimmed; the value
        // is kept as typed.
        if (equals <= 0)
            return Outcome::usageError(QStringLiteral("KEY=VALUE expected, not \"%1\"").arg(argument));
        assignments.append({argument.left(equals).trimmed(), argument.mid(equals + 1)});
    }
    SettingsChange change(assignments, SettingsChange::Mode::Set);
    // Every refusal is printed, not just the first, and prepare returns an error before any write.
    if (!change.apply(dev)) {
        for (const SettingsChange::Refusal &refusal : change.refusals())
            console.note(QStringLiteral("t530ctl: ") + refusal.message());
        return Outcome::usageError(
            QStringLiteral("%1 value(s) refused; %2 was left as it was").arg(change.refusals().size()).arg(path));
    }
    changes = change.changes();
    return Outcome::success();
}

Outcome SetCommand::run(DeviceSession *)
{
    // Every value equalled the current one, so the file is not rewritten.
    if (changes.isEmpty())
        return Outcome::success(QStringLiteral("nothing changed; %1 was left as it was").arg(path));
    const McdFile::Result written = McdFile::write(path, dev);
    if (written != McdFile::Result::Ok)
        return Outcome::usageError(McdFile::warningText(written, path));
    // Printed only after the write succeeded, so the listed changes are the ones on disk.
    for (const SettingsChange::Changed &changed : changes)
        console.print(QStringLiteral("%1: %2 → %3").arg(changed.key, changed.before, changed.after));
    return Outcome::success(QStringLiteral("%1 setting(s) changed in %2").arg(changes.size()).arg(path));
}
