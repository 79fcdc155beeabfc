/*
 * Implements info. After connecting, run prints the identity copied from the worker's report. It
 * then asks for a whole configuration read, waits for it, and prints the identifiers block of the
 * image that the read returns.
 */
#include "infocommand.h"

#include "console.h"
#include "devicesession.h"
#include "gatepermit.h"
#include "imagetext.h"
#include "tthread.h"

#include <algorithm>
#include <memory>

QString InfoCommand::summary() const
{
    return QStringLiteral("identity (model, software version, processor serial and id) and the identifiers block "
                          "(serial number, production date, MAC, description)");
}

Outcome InfoCommand::prepare(const QCommandLineParser &, const QStringList &positional)
{
    if (!positional.isEmpty())
        return Outcome::usageError(QStringLiteral("info takes no arguments"));
    return Outcome::success();
}

Outcome InfoCommand::run(DeviceSession *session)
{
    Outcome outcome = session->connectController();
    if (!outcome.ok())
        return outcome;
    TThread &thread = session->thread();

    ImageText::Identity identity;
    {
        // The permit holds the report gate for this block only, so ident is copied while the gate
        // is held, and the lines are printed after it is released.
        const GatePermit permit(thread.reportGate());
        std::copy(std::begin(thread.report()->ident), std::end(thread.report()->ident), identity.begin());
    }
    for (const QString &line : ImageText::identityLines(identity))
        console.print(line);

    // The identifiers block comes only with a whole configuration read.
    std::unique_ptr<TDev> dev;
    QObject scope;
    QObject::connect(&thread, &TThread::readStp, &scope, [&](TDev *read) {
        // dev takes ownership of the read image, which is deleted when run returns.
        dev.reset(read);
        session->finish(Outcome::success());
    });
    QObject::connect(&thread, &TThread::readErr, &scope, [&] {
        session->finish(Outcome::deviceFailure(QStringLiteral("the identifiers block could not be read")));
    });
    thread.readDev();
    outcome = session->wait();
    if (!outcome.ok())
        return outcome;
    for (const QString &line : ImageText::identifierLines(dev->identifiers()))
        console.print(line);
    return Outcome::success();
}
