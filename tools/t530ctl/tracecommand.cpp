/*
 * Implements the trace command. prepare turns --channels into a bit mask, bit n for channel n, and
 * records the optional log name. run connects, opens the log, switches the trace on, and waits
 * until Ctrl+C or SIGTERM, a failed write, or loss of the controller ends the wait. Each traceRdy
 * signal calls drain, which takes every queued frame under the trace gate, formats its line, and
 * writes it to standard output and the log. Unless the controller is gone, a last drain follows
 * the wait, the trace is switched off, and the worker is waited for.
 */
#include "tracecommand.h"

#include "accesslevel.h"
#include "console.h"
#include "devicesession.h"
#include "gatepermit.h"
#include "interruptwatch.h"
#include "outputfile.h"
#include "traceformat.h"
#include "tthread.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTime>

namespace {
const QString ChannelsName = QStringLiteral("channels");
} // namespace

QString TraceCommand::summary() const
{
    return QStringLiteral("switch the trace on for the channels given (0 Bus+ RxD, 1 Bus+ TxD, 2 Link RxD, 3 Link "
                          "TxD; default all) and print each frame's line as the trace window shows it, also into "
                          "FILE as its log, until Ctrl+C or SIGTERM, which switch the trace off");
}

// The access levels that AccessLevel reports as having the Trace right.
QList<int> TraceCommand::levels() const
{
    return AccessLevel::levelsWith(AccessLevel::Trace);
}

void TraceCommand::addOptions(QCommandLineParser &parser) const
{
    parser.addOption(QCommandLineOption(ChannelsName, QStringLiteral("Trace channels 0-3, separated by commas."),
                                        QStringLiteral("N,N,...")));
    parser.addOption(QCommandLineOption(QStringList{"o", "output"},
                                        QStringLiteral("Log file that gets the same lines (replaced)."),
                                        QStringLiteral("FILE")));
}

Outcome TraceCommand::prepare(const QCommandLineParser &parser, const QStringList &positional)
{
    if (!positional.isEmpty())
        return Outcome::usageError(QStringLiteral("trace takes no arguments besides its options"));
    if (parser.isSet(ChannelsName)) {
        // Giving --channels replaces the default of all four; "0,2" gives mask 0b0101.
        mask = 0;
        for (const QString &word : parser.value(ChannelsName).split(u',')) {
            bool ok = false;
            const int channel = word.trimmed().toInt(&ok);
            // isTraced also keeps the shift below within channels 0 to 3.
            if (!ok || !TraceFormat::isTraced(channel))
                return Outcome::usageError(QStringLiteral("--channels takes trace channels 0 to 3 separated by "
                                                          "commas, not \"%1\"")
                                               .arg(parser.value(ChannelsName)));
            mask |= quint8(1u << channel);
        }
    }
    // Without -o the file name stays empty and run opens no log.
    if (parser.isSet(QStringLiteral("o")))
        log.setFileName(parser.value(QStringLiteral("o")));
    return Outcome::success();
}

Outcome TraceCommand::run(DeviceSession *session)
{
    Outcome outcome = session->connectController();
    if (!outcome.ok())
        return outcome;
    // Unbuffered: each batch of lines reaches the file at once, and a write that fails says why.
    if (!log.fileName().isEmpty() &&
        !log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text | QIODevice::Unbuffered))
        return Outcome::usageError(QStringLiteral("%1 could not be opened: %2").arg(log.fileName(), log.errorString()));

    TThread &thread = session->thread();
    InterruptWatch watch;
    QObject scope;
    bool linkLost = false;
    // Every connection is owned by scope, so none of them fires after run returns.
    QObject::connect(&watch, &InterruptWatch::interrupted, &scope, [session] { session->finish(Outcome::success()); });
    QObject::connect(&thread, &TThread::traceRdy, &scope, [&] { drain(thread, *session); });
    // A dropped link does not end the wait; it only turns an otherwise successful end into a
    // NoController outcome afterwards.
    QObject::connect(&thread, &TThread::conn, &scope, [&](bool on) { linkLost = linkLost || !on; });
    console.note(QStringLiteral("Tracing; Ctrl+C ends."));
    thread.setTrace(mask);
    outcome = session->wait();

    // With the controller already gone, there is nothing to switch off and no worker to wait for.
    if (outcome.status != Outcome::NoController) {
        // What came before the end is written; then the trace goes off and the worker, with nothing left to
        // poll, ends once the controller has taken the switch.
        drain(thread, *session);
        thread.setTrace(0);
        thread.wait();
        // Delivers what the worker queued for scope's connections, such as a late conn(false), so
        // linkLost is up to date when read.
        QCoreApplication::sendPostedEvents(&scope);
        if (linkLost)
            outcome = Outcome::noController(QStringLiteral("the link was lost while the trace was switched off"));
    }
    log.close();
    if (!outcome.ok())
        return outcome;
    // The count includes the lines reporting lost frames.
    return Outcome::success(QStringLiteral("trace switched off after %1 lines").arg(lines));
}

void TraceCommand::drain(TThread &thread, DeviceSession &session)
{
    // After one failed write nothing more is written, so the failure is reported once.
    if (failed)
        return;
    {
        const GatePermit reader(thread.traceGate());
        // Frames are moved out while holding the gate; formatting happens after the gate is
        // released.
        thread.trace()->takeAll(taken);
    }
    QByteArray text;
    for (const TraceFrames::Frame &frame : taken) {
        TraceFormat::appendLine(text, int(frame.msecsOfDay), frame.record.data(), int(frame.record.size()));
        text.append('\n');
        ++lines;
    }
    // One extra line gives the number of frames that found the queue full since the last drain.
    if (taken.dropped() > 0) {
        // As the window tells it: frames that found the queue full.
        TraceFormat::appendStamp(text, QTime::currentTime().msecsSinceStartOfDay());
        text.append(QStringLiteral("потеряно кадров=").toUtf8() + QByteArray::number(taken.dropped()) + '\n');
        ++lines;
    }
    // Nothing was waiting, so nothing is printed or logged.
    if (text.isEmpty())
        return;
    // The console gets the text without its last newline; the log gets it whole.
    console.print(QString::fromUtf8(text.chopped(1)));
    if (!console.outputError().isEmpty()) {
        failed = true;
        session.finish(Outcome::usageError(QStringLiteral("the lines could not be written to standard output")));
        return;
    }
    // The log is written only after the console output succeeded.
    if (log.isOpen() && !OutputFile::writeAll(log, text)) {
        failed = true;
        session.finish(
            Outcome::usageError(QStringLiteral("%1 could not be written: %2").arg(log.fileName(), log.errorString())));
    }
}
