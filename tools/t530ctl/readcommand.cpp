/*
 * Reads the controller's configuration into a file: run connects, hooks the worker's read signals,
 * asks for the read, waits, then writes what came back with McdFile.
 */
#include "readcommand.h"

#include "console.h"
#include "devicesession.h"
#include "devimage.h"
#include "mcdfile.h"
#include "tthread.h"

#include <QCommandLineParser>
#include <memory>

namespace {
// Identity, identifiers block and configuration record.
constexpr quint32 ReadTotal = 1022;
} // namespace

QString ReadCommand::summary() const
{
    return QStringLiteral("read the configuration into a configuration file, check word set, as \"Сохранить как\" "
                          "writes it");
}

void ReadCommand::addOptions(QCommandLineParser &parser) const
{
    parser.addOption(QCommandLineOption(QStringList{"o", "output"}, QStringLiteral("The configuration file to write."),
                                        QStringLiteral("FILE.mcd")));
}

Outcome ReadCommand::prepare(const QCommandLineParser &parser, const QStringList &positional)
{
    if (!positional.isEmpty())
        return Outcome::usageError(QStringLiteral("read takes no arguments besides -o FILE.mcd"));
    path = parser.value(QStringLiteral("o"));
    if (path.isEmpty())
        return Outcome::usageError(QStringLiteral("read needs -o FILE.mcd"));
    return Outcome::success();
}

Outcome ReadCommand::run(DeviceSession *session)
{
    Outcome outcome = session->connectController();
    if (!outcome.ok())
        return outcome;
    TThread &thread = session->thread();

    std::unique_ptr<TDev> dev;
    // The connections live on this local object, so they end when run returns and no later signal
    // reaches lambdas that capture its locals.
    QObject scope;
    QObject::connect(&thread, &TThread::readCnt, &scope,
                     [this](quint32 count) { console.progress(QStringLiteral("read"), count, ReadTotal); });
    // dev takes ownership of the TDev the worker hands over, and only here is the session finished
    // with success.
    QObject::connect(&thread, &TThread::readStp, &scope, [&](TDev *read) {
        dev.reset(read);
        session->finish(Outcome::success());
    });
    QObject::connect(&thread, &TThread::readErr, &scope, [&] {
        session->finish(Outcome::deviceFailure(QStringLiteral("the configuration could not be read")));
    });
    thread.readDev();
    outcome = session->wait();
    // Progress is closed before a failure is returned as well.
    console.endProgress();
    if (!outcome.ok())
        return outcome;

    // Reached only after success, which this method gives only from readStp, so dev is set.
    const McdFile::Result written = McdFile::write(path, *dev);
    if (written != McdFile::Result::Ok)
        return Outcome::usageError(McdFile::warningText(written, path));
    // The model named in the log is the one read from the controller.
    console.log(QStringLiteral("Конфигурация контроллера ") + DevImage::modelName(dev->modelWord()) +
                QStringLiteral("(1024 байт) записана в файл: ") + path);
    return Outcome::success(QStringLiteral("configuration saved to ") + path);
}
