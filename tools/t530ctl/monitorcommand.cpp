/*
 * Records one monitor channel into a WAV file. prepare checks the channel, turns the seconds into
 * a sample count and probes the output file before anything is recorded. run connects, lets a
 * MonitorRecorder collect samples while the worker's signals drive the progress line, waits with a
 * time limit, waits for the worker to switch the channel off, then saves the samples and reports
 * any gaps the recorder found.
 */
#include "monitorcommand.h"

#include "console.h"
#include "devicesession.h"
#include "monitorrecorder.h"
#include "monitorsamples.h"
#include "outputfile.h"
#include "tthread.h"
#include "wavwriter.h"

#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <cmath>

QString MonitorCommand::summary() const
{
    return QStringLiteral("record monitor channel N for S seconds into a WAV file (mono, 16-bit, %1 samples a "
                          "second): 0, 1 the input signals, 2, 3 the output signals, numbered as the terminal's "
                          "\"Сигнал вход 0\" to \"Сигнал выход 1\"")
        .arg(MonitorSamples::SampleRate);
}

void MonitorCommand::addOptions(QCommandLineParser &parser) const
{
    parser.addOption(QCommandLineOption(QStringLiteral("channel"), QStringLiteral("Monitor channel 0-3."), "N"));
    parser.addOption(
        QCommandLineOption(QStringLiteral("seconds"), QStringLiteral("Seconds to record, up to 3600 (0.5 too)."), "S"));
    parser.addOption(QCommandLineOption(QStringList{"o", "output"}, QStringLiteral("The WAV file to write."),
                                        QStringLiteral("FILE.wav")));
}

Outcome MonitorCommand::prepare(const QCommandLineParser &parser, const QStringList &positional)
{
    if (!positional.isEmpty())
        return Outcome::usageError(QStringLiteral("monitor takes no arguments besides its options"));
    bool ok = false;
    // Text that is not a whole number, or a missing --channel, fails the parse and lands in the
    // same usage error as 5 or -1.
    channel = parser.value(QStringLiteral("channel")).toInt(&ok);
    if (!ok || channel < 0 || channel > 3)
        return Outcome::usageError(QStringLiteral("monitor needs --channel 0 to 3"));
    // A dot before decimals whatever the locale, as everywhere in the program.
    seconds = parser.value(QStringLiteral("seconds")).toDouble(&ok);
    // A value that does not parse, a NaN or an infinity gives 0 samples; a negative count, or a
    // positive time that rounds to no sample, fails the test below too, so one sample is the
    // shortest recording.
    samples = ok && std::isfinite(seconds) ? int(std::lround(seconds * MonitorSamples::SampleRate)) : 0;
    // The upper bound is checked on the seconds themselves, so 3600 passes and 3600.1 does not.
    if (samples < 1 || seconds > LongestSeconds)
        return Outcome::usageError(QStringLiteral("monitor needs --seconds from one sample to 3600"));
    path = parser.value(QStringLiteral("o"));
    if (path.isEmpty())
        return Outcome::usageError(QStringLiteral("monitor needs -o FILE.wav"));
    // Found now, not after the recording.
    const QString problem = OutputFile::problem(path);
    if (!problem.isEmpty())
        return Outcome::usageError(QStringLiteral("%1 could not be written: %2").arg(path, problem));
    return Outcome::success();
}

Outcome MonitorCommand::run(DeviceSession *session)
{
    Outcome outcome = session->connectController();
    if (!outcome.ok())
        return outcome;
    TThread &thread = session->thread();

    MonitorRecorder recorder(thread, quint16(channel), samples);
    // Progress in bytes of sound, as the file will hold them.
    constexpr int BytesPerSample = WavWriter::BitsPerSample / 8;
    // Each monitorRdy shows the samples held so far against the target, both times the bytes per
    // sample: with 16-bit samples, 1000 of 4000 shows as 2000 of 8000 bytes.
    QObject::connect(&thread, &TThread::monitorRdy, &recorder, [&] {
        console.progress(QStringLiteral("record"), quint32(recorder.samples().size() * BytesPerSample),
                         quint32(samples * BytesPerSample));
    });
    QObject::connect(&recorder, &MonitorRecorder::complete, &recorder,
                     [session] { session->finish(Outcome::success()); });
    recorder.start();
    // The limit is the recording time plus LateMs, so 2.5 seconds waits up to 2500 + 5000 = 7500
    // ms; the outcome passed second is the one for samples that stop coming.
    outcome = session->wait(int(seconds * 1000) + LateMs,
                            Outcome::deviceFailure(QStringLiteral("the monitor samples stopped coming")));
    // Progress is closed and the recorder stopped whether the wait succeeded or not.
    console.endProgress();
    recorder.stop();
    // The channel is switched off before the program goes: the worker ends once it has done that.
    if (!thread.wait(QDeadlineTimer(LateMs)) && outcome.ok())
        return Outcome::deviceFailure(QStringLiteral("the monitor channel could not be switched off"));
    if (!outcome.ok())
        return outcome;

    QString error;
    if (!OutputFile::save(path, WavWriter::bytes(recorder.samples(), MonitorSamples::SampleRate), &error))
        return Outcome::usageError(QStringLiteral("%1 could not be written: %2").arg(path, error));
    // The duration printed comes from the samples kept, not from the seconds asked for.
    console.print(QStringLiteral("monitor channel %1: %2 samples, %3 s at %4 Hz, in %5")
                      .arg(channel)
                      .arg(recorder.samples().size())
                      .arg(QString::number(double(recorder.samples().size()) / MonitorSamples::SampleRate))
                      .arg(MonitorSamples::SampleRate)
                      .arg(path));
    if (recorder.gaps().isEmpty())
        return Outcome::success(QStringLiteral("recording saved to ") + path);
    // The samples on either side of a gap follow each other in the file: a player would not tell.
    return Outcome::deviceFailure(QStringLiteral("recording saved to %1, but %2 samples are missing from it: %3")
                                      .arg(path)
                                      .arg(recorder.lostSamples())
                                      .arg(gapText(recorder.gaps())));
}

QString MonitorCommand::gapText(const QList<MonitorRecorder::Gap> &gaps)
{
    constexpr int Named = 5;
    QStringList places;
    // At most five gaps are named: seven gaps give five "N after sample M" entries and then "2
    // more gaps".
    for (const MonitorRecorder::Gap &gap : gaps.first(std::min<qsizetype>(gaps.size(), Named)))
        places << QStringLiteral("%1 after sample %2").arg(gap.samples).arg(gap.at);
    if (gaps.size() > Named)
        places << QStringLiteral("%1 more gaps").arg(gaps.size() - Named);
    return places.join(QStringLiteral(", "));
}
