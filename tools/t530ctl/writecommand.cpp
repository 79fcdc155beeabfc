/*
 * Implements the write command. prepare reads the configuration file into dev. run connects, sets
 * up a MemoryJob on the worker's MemDev memory with the record size and its success and failure
 * messages, then passes the bytes to the worker with loadDev and returns the outcome job.wait()
 * gives.
 */
#include "writecommand.h"

#include "devicesession.h"
#include "devimage.h"
#include "inputfile.h"
#include "memoryjob.h"
#include "tthread.h"

#include <QCommandLineParser>

QString WriteCommand::summary() const
{
    return QStringLiteral("write a configuration file into the controller, with the same model and version checks "
                          "as the terminal (another software version only from service level 2)");
}

void WriteCommand::addOptions(QCommandLineParser &parser) const
{
    parser.addPositionalArgument(QStringLiteral("FILE.mcd"), QStringLiteral("The configuration file to write."));
}

Outcome WriteCommand::prepare(const QCommandLineParser &, const QStringList &positional)
{
    if (positional.size() != 1)
        return Outcome::usageError(QStringLiteral("write needs exactly one FILE.mcd"));
    return InputFile::readConfiguration(positional.constFirst(), dev);
}

Outcome WriteCommand::run(DeviceSession *session)
{
    const Outcome outcome = session->connectController();
    if (!outcome.ok())
        return outcome;
    TThread &thread = session->thread();
    const QString model = DevImage::modelName(dev.modelWord());
    // Created before loadDev; job.wait() then gives the outcome with one of the two messages.
    MemoryJob job(*session, console, *thread.mem(TThread::MemDev), TDev::RecordSize,
                  {QStringLiteral("configuration of the %1 written and verified").arg(model),
                   QStringLiteral("the configuration was refused or its write failed")});
    thread.loadDev(dev.bytes, TDev::Size);
    return job.wait();
}
