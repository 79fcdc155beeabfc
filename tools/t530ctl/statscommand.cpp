/*
 * Implements the stats command. prepare picks general, channel or radio counters, with a
 * zero-based index, along with the sample count and the interval. run connects, registers the
 * report with the worker thread, and polls it count times. Each poll waits on the session until
 * the reportRdy handler has printed the decoded figures and ended the wait; a timeout ends the run
 * with a device failure. The handler decodes the report while holding the thread's report gate.
 */
#include "statscommand.h"

#include "console.h"
#include "devicesession.h"
#include "gatepermit.h"
#include "reporttext.h"
#include "tthread.h"

#include <QCommandLineParser>
#include <QTime>

namespace {
// A whole number from min to max, or -1.
int boundedNumber(const QString &text, int min, int max)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    // "0" with min 1 gives -1, and "abc" gives -1. Every range here starts at 0 or above, so -1
    // cannot be mistaken for a valid value.
    return ok && value >= min && value <= max ? value : -1;
}
} // namespace

QString StatsCommand::summary() const
{
    return QStringLiteral("counters as the statistics windows decode them: the general figures, an IP channel "
                          "(1-8) or a radio interface (1-2); K samples (default 1) every MS milliseconds "
                          "(default 1000)");
}

void StatsCommand::addOptions(QCommandLineParser &parser) const
{
    parser.addOption(QCommandLineOption(QStringLiteral("channel"), QStringLiteral("IP channel 1-8."), "N"));
    parser.addOption(QCommandLineOption(QStringLiteral("radio"), QStringLiteral("Radio interface 1-2."), "N"));
    parser.addOption(
        QCommandLineOption(QStringLiteral("count"), QStringLiteral("Number of samples (default 1)."), "K"));
    parser.addOption(QCommandLineOption(QStringLiteral("interval"),
                                        QStringLiteral("Milliseconds between samples (default 1000)."), "MS"));
}

Outcome StatsCommand::prepare(const QCommandLineParser &parser, const QStringList &positional)
{
    if (!positional.isEmpty())
        return Outcome::usageError(QStringLiteral("stats takes no arguments besides its options"));
    const bool channel = parser.isSet(QStringLiteral("channel"));
    const bool radio = parser.isSet(QStringLiteral("radio"));
    if (channel && radio)
        return Outcome::usageError(QStringLiteral("stats takes --channel or --radio, not both"));
    if (channel || radio) {
        kind = channel ? ReportKind::Channel : ReportKind::Radio;
        // The upper bound follows the option: 8 channels or 2 radios.
        const int number = boundedNumber(parser.value(channel ? "channel" : "radio"), 1, channel ? 8 : 2);
        if (number < 0)
            return Outcome::usageError(channel ? QStringLiteral("--channel must be 1 to 8")
                                               : QStringLiteral("--radio must be 1 or 2"));
        // Users count from 1 and the worker from 0, so --channel 3 gives index 2.
        index = number - 1;
    }
    if (parser.isSet(QStringLiteral("count"))) {
        count = boundedNumber(parser.value(QStringLiteral("count")), 1, 1'000'000);
        if (count < 0)
            return Outcome::usageError(QStringLiteral("--count must be a number from 1"));
    }
    if (parser.isSet(QStringLiteral("interval"))) {
        intervalMs = boundedNumber(parser.value(QStringLiteral("interval")), 0, 3'600'000);
        if (intervalMs < 0)
            return Outcome::usageError(QStringLiteral("--interval must be 0 to 3600000 milliseconds"));
    }
    return Outcome::success();
}

Outcome StatsCommand::run(DeviceSession *session)
{
    Outcome outcome = session->connectController();
    if (!outcome.ok())
        return outcome;
    TThread &thread = session->thread();

    int n = 0;
    // scope owns the connection, so the lambda, which captures locals by reference, is
    // disconnected when run returns.
    QObject scope;
    QObject::connect(&thread, &TThread::reportRdy, &scope, [&](TReport *report) {
        // n is the loop counter below, so the number printed is that of the sample being polled.
        QStringList sample = {QStringLiteral("sample %1 at %2").arg(n).arg(QTime::currentTime().toString("hh:mm:ss"))};
        {
            const GatePermit permit(thread.reportGate());
            sample << ReportText::lines(ReportText::figures(*report, kind, index));
        }
        for (const QString &line : sample)
            console.print(line);
        // Ends the pending session->wait with success, letting the loop go on to the next sample.
        session->finish(Outcome::success());
    });
    // Registers the report once; each pollReport then asks for it again.
    thread.addReport(quint8(kind), quint8(index));
    for (n = 1; n <= count; ++n) {
        if (n > 1) {
            console.print({});
            // Every sample but the first is preceded by a blank line and a pause, so K samples
            // take (K-1)×MS plus the reply times.
            session->pause(intervalMs);
        }
        thread.pollReport();
        outcome = session->wait(ReportTimeoutMs, Outcome::deviceFailure(QStringLiteral("no counters came")));
        if (!outcome.ok())
            return outcome;
    }
    thread.removeReport(quint8(kind), quint8(index));
    return Outcome::success();
}
