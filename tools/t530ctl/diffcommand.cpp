/*
 * Implements the diff command. prepare reads --controller and --json, checks how many files were
 * given and reads A into before; without --controller it also reads B into after. run then, when
 * it is given a session, fills after from a whole configuration read of the controller, and
 * finally compares the two and prints the result. before and after are the only state the steps
 * share, so prepare must succeed before run. No differences gives success, any difference gives
 * DeviceFailure, and a failed read gives a usage error.
 */
#include "diffcommand.h"

#include "configdiff.h"
#include "console.h"
#include "devicesession.h"
#include "inputfile.h"
#include "tthread.h"

#include <QCommandLineParser>
#include <QJsonDocument>
#include <cstring>
#include <memory>

namespace {
// The same name both adds the option and asks the parser for it, so the two cannot drift apart.
const QString ControllerName = QStringLiteral("controller");
} // namespace

QString DiffCommand::summary() const
{
    return QStringLiteral("compare a configuration file with another one or with the controller's configuration, "
                          "setting by setting by what each stores: each difference by its block's name in the device "
                          "tree, its window's label and its key, old → new in the window's units (then words whose "
                          "bits no setting shows); exit status 0 when they hold the same settings, 1 when they differ");
}

void DiffCommand::addOptions(QCommandLineParser &parser) const
{
    parser.addPositionalArgument(QStringLiteral("A.mcd"), QStringLiteral("The configuration file compared from."));
    parser.addPositionalArgument(QStringLiteral("B.mcd"), QStringLiteral("The configuration file compared to."));
    parser.addOption(QCommandLineOption(
        ControllerName, QStringLiteral("Compare to the connected controller's configuration instead of B.mcd.")));
    parser.addOption(QCommandLineOption(QStringLiteral("json"), QStringLiteral("Print the same as one JSON object.")));
}

Outcome DiffCommand::prepare(const QCommandLineParser &parser, const QStringList &positional)
{
    controller = parser.isSet(ControllerName);
    json = parser.isSet(QStringLiteral("json"));
    // With --controller exactly one file (A) is taken, else exactly two; "diff a.mcd b.mcd
    // --controller" fails here before any file is read.
    if (positional.size() != (controller ? 1 : 2)) {
        return Outcome::usageError(controller ? QStringLiteral("diff --controller needs exactly one A.mcd")
                                              : QStringLiteral("diff needs A.mcd and B.mcd, or A.mcd --controller"));
    }
    // positional.constFirst() is A in both modes; B is read only after A succeeded, so the first
    // failure is the one returned.
    Outcome outcome = InputFile::readConfiguration(positional.constFirst(), before);
    if (outcome.ok() && !controller)
        outcome = InputFile::readConfiguration(positional.constLast(), after);
    return outcome;
}

Outcome DiffCommand::run(DeviceSession *session)
{
    // after is replaced only when a session is given; without one it keeps B from prepare.
    if (session) {
        const Outcome outcome = readController(*session);
        if (!outcome.ok())
            return outcome;
    }
    return show();
}

Outcome DiffCommand::readController(DeviceSession &session)
{
    Outcome outcome = session.connectController();
    if (!outcome.ok())
        return outcome;
    TThread &thread = session.thread();
    // scope owns both connections; it is destroyed on return, which disconnects the lambdas that
    // capture this frame by reference, so a late readStp or readErr cannot reach it.
    QObject scope;
    QObject::connect(&thread, &TThread::readStp, &scope, [&](TDev *read) {
        // The worker passes the read image with the signal; the unique_ptr deletes it once its
        // TDev::Size bytes are copied into after.
        const std::unique_ptr<TDev> dev(read);
        std::memcpy(after.bytes, dev->bytes, TDev::Size);
        session.finish(Outcome::success());
    });
    // Exit status 1 says that the configurations differ: a failed read is an error of its own.
    QObject::connect(&thread, &TThread::readErr, &scope, [&] {
        session.finish(Outcome::usageError(QStringLiteral("the controller's configuration could not be read")));
    });
    // The request goes out only after both handlers are connected; its answer arrives inside
    // session.wait(), which returns the outcome a handler passed to finish().
    thread.readDev();
    return session.wait();
}

Outcome DiffCommand::show()
{
    // before is the old side and after the new, so each difference reads old → new from A to the
    // other side.
    const QList<ConfigDifference> differences = ConfigDiff::compare(before, after);
    if (json) {
        console.print(
            QString::fromUtf8(QJsonDocument(ConfigDiff::json(differences)).toJson(QJsonDocument::Indented)).trimmed());
    } else {
        for (const QString &line : ConfigDiff::lines(differences))
            console.print(line);
    }
    if (differences.isEmpty())
        return Outcome::success(QStringLiteral("the configurations hold the same settings"));
    // Any difference gives DeviceFailure with the count, e.g. three differing fields give "3
    // field(s) differ".
    return {Outcome::DeviceFailure, QStringLiteral("%1 field(s) differ").arg(differences.size())};
}
