// Monitor samples kept and written out: the capture buffer, WAV and CSV files, and a channel
// recorded through the worker as t530ctl does it.
#include "capturebuffer.h"
#include "csvwriter.h"
#include "filesizelimit.h"
#include "monitorrecorder.h"
#include "monitorsamples.h"
#include "wavwriter.h"
#include "workerrig.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cmath>
#include <numbers>

namespace {
// A WAV file as a player reads it, field by field.
struct Wav
{
    // The four QByteArrays hold the four-byte chunk tags, read from fixed offsets. Every number in
    // the header is read little-endian.
    QByteArray riff, wave, fmt, data;
    quint32 riffSize = 0, fmtSize = 0, dataSize = 0, rate = 0, byteRate = 0;
    quint16 format = 0, channels = 0, blockAlign = 0, bits = 0;
    QList<qint16> samples;

    explicit Wav(const QByteArray &bytes)
    {
        // A file shorter than the 44-byte header leaves every field empty or zero, so each later
        // comparison fails instead of reading past the end.
        if (bytes.size() < 44)
            return;
        const char *p = bytes.constData();
        riff = bytes.mid(0, 4);
        riffSize = qFromLittleEndian<quint32>(p + 4);
        wave = bytes.mid(8, 4);
        fmt = bytes.mid(12, 4);
        fmtSize = qFromLittleEndian<quint32>(p + 16);
        format = qFromLittleEndian<quint16>(p + 20);
        channels = qFromLittleEndian<quint16>(p + 22);
        rate = qFromLittleEndian<quint32>(p + 24);
        byteRate = qFromLittleEndian<quint32>(p + 28);
        blockAlign = qFromLittleEndian<quint16>(p + 32);
        bits = qFromLittleEndian<quint16>(p + 34);
        // The data tag is read at offset 36, which assumes an fmt chunk of exactly 16 bytes; the
        // test checks that size through fmtSize.
        data = bytes.mid(36, 4);
        dataSize = qFromLittleEndian<quint32>(p + 40);
        // Samples are read from offset 44 in two-byte steps, and a trailing odd byte is ignored.
        for (qsizetype at = 44; at + 2 <= bytes.size(); at += 2)
            samples.append(qFromLittleEndian<qint16>(p + at));
    }
};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each value is i * 65536 - 1000000, so i = 0 gives -1000000 and i = 1 gives -934464. For the
// largest row, 15999 * 65536 is still within int.
QList<qint32> ramp(int n)
{
    QList<qint32> samples;
    for (int i = 0; i < n; ++i)
        samples.append(qint32(i * 65536 - 1000000));
    return samples;
}
} // namespace

class TestSampleFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wavHeaderAndSamples_data();
    void wavHeaderAndSamples();
    void sixteenBitsFromThirtyTwo_data();
    void sixteenBitsFromThirtyTwo();
    void csvRows();
    void failedSaveLeavesTheOldFile_data();
    void failedSaveLeavesTheOldFile();
    void captureKeepsTheNewest_data();
    void captureKeepsTheNewest();
    void recorderTakesExactlyWhatWasAskedAndSwitchesOff();
    void recorderStoppedEarlySwitchesOff();
};

void TestSampleFiles::wavHeaderAndSamples_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("rate");
    QTest::newRow("empty") << 0 << 8000;
    QTest::newRow("one sample") << 1 << 8000;
    // The row names 255 samples one block.
    QTest::newRow("one block") << 255 << 8000;
    QTest::newRow("a second at 16 kHz") << 16000 << 16000;
}

void TestSampleFiles::wavHeaderAndSamples()
{
    QFETCH(int, count);
    QFETCH(int, rate);
    QTemporaryDir dir;
    const QString path = dir.filePath("channel.wav");
    const QList<qint32> samples = ramp(count);
    QVERIFY(WavWriter::save(path, samples, rate));

    const QByteArray bytes = readAll(path);
    // A WAV file holds 44 header bytes plus two bytes per sample, so 16000 samples make a
    // 32044-byte file.
    QCOMPARE(bytes.size(), 44 + 2 * count);
    const Wav wav(bytes);
    QCOMPARE(wav.riff, QByteArray("RIFF"));
    // The RIFF size leaves out the eight bytes taken by the RIFF tag and the size field itself.
    QCOMPARE(wav.riffSize, quint32(bytes.size() - 8));
    QCOMPARE(wav.wave, QByteArray("WAVE"));
    QCOMPARE(wav.fmt, QByteArray("fmt "));
    QCOMPARE(wav.fmtSize, 16u);
    QCOMPARE(wav.format, quint16(1));
    QCOMPARE(wav.channels, quint16(1));
    QCOMPARE(wav.rate, quint32(rate));
    // In a mono 16-bit file each sample takes two bytes, so the byte rate is twice the sample
    // rate; at 16 kHz that gives 32000.
    QCOMPARE(wav.byteRate, quint32(2 * rate));
    QCOMPARE(wav.blockAlign, quint16(2));
    QCOMPARE(wav.bits, quint16(16));
    QCOMPARE(wav.data, QByteArray("data"));
    QCOMPARE(wav.dataSize, quint32(2 * count));
    QCOMPARE(wav.samples.size(), count);
    for (int i = 0; i < count; ++i)
        QCOMPARE(wav.samples[i], WavWriter::pcm(samples[i]));
}

void TestSampleFiles::sixteenBitsFromThirtyTwo_data()
{
    QTest::addColumn<qint32>("sample");
    QTest::addColumn<qint16>("pcm");
    // Each 16-bit step covers 65536 input values, and the rows show that a tie rounds upward. So
    // 0x8000 gives 1, -0x8000 gives 0 and -0x8001 gives -1. For full positive, 0x7FFFFFFF / 65536
    // is just under 32768 and is held at 32767.
    QTest::newRow("zero") << 0 << qint16(0);
    QTest::newRow("full positive") << qint32(2147483647) << qint16(32767);
    QTest::newRow("full negative") << qint32(-2147483647 - 1) << qint16(-32768);
    QTest::newRow("half") << qint32(0x40000000) << qint16(16384);
    QTest::newRow("rounds up from half a step") << qint32(0x8000) << qint16(1);
    QTest::newRow("rounds down below half a step") << qint32(0x7FFF) << qint16(0);
    QTest::newRow("negative half a step") << qint32(-0x8000) << qint16(0);
    QTest::newRow("negative beyond half a step") << qint32(-0x8001) << qint16(-1);
}

void TestSampleFiles::sixteenBitsFromThirtyTwo()
{
    QFETCH(qint32, sample);
    QFETCH(qint16, pcm);
    QCOMPARE(WavWriter::pcm(sample), pcm);
}

void TestSampleFiles::csvRows()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("channel.csv");
    // The time column is index / rate with six decimals, so index 3 at 8000 Hz gives 0.000375. The
    // file ends with a newline, which is why the split leaves a final empty element.
    QVERIFY(CsvWriter::save(path, {0, 2147483647, -2147483647 - 1, 12345}, 8000));
    const QList<QByteArray> lines = readAll(path).split('\n');
    QCOMPARE(lines, (QList<QByteArray>{"index,time_s,value", "0,0.000000,0", "1,0.000125,2147483647",
                                       "2,0.000250,-2147483648", "3,0.000375,12345", ""}));
}

void TestSampleFiles::failedSaveLeavesTheOldFile_data()
{
    QTest::addColumn<bool>("wav");
    QTest::newRow("wav") << true;
    QTest::newRow("csv") << false;
}

void TestSampleFiles::failedSaveLeavesTheOldFile()
{
    QFETCH(bool, wav);
    QTemporaryDir dir;
    const QString path = dir.filePath("old");
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("kept");
    }
    const QList<qint32> samples = ramp(2000);
    {
        // As on a full disk: not even the whole header goes out.
        const FileSizeLimit limit(40);
        // A 40-byte limit stops even a WAV header, which needs 44 bytes. Both writers must then
        // report failure, leave "kept" in the old file and leave no other file beside it.
        QVERIFY(!(wav ? WavWriter::save(path, samples, 8000) : CsvWriter::save(path, samples, 8000)));
    }
    QCOMPARE(readAll(path), QByteArray("kept"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"old"});
    // Nor is anything written where there is no folder.
    const QString nowhere = dir.filePath("missing/channel.wav");
    // The target folder does not exist, so the save fails and creates nothing at that path.
    QVERIFY(!(wav ? WavWriter::save(nowhere, samples, 8000) : CsvWriter::save(nowhere, samples, 8000)));
    QVERIFY(!QFile::exists(nowhere));
}

void TestSampleFiles::captureKeepsTheNewest_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("taken");
    QTest::addColumn<int>("asked");
    // The rows cover a buffer not yet full, exactly full, wrapped more than twice, a partial read,
    // a read of zero, and a request larger than the buffer holds.
    QTest::newRow("not full") << 10 << 4 << 10;
    QTest::newRow("just full") << 10 << 10 << 10;
    QTest::newRow("wrapped") << 10 << 27 << 10;
    QTest::newRow("newest few of a wrapped one") << 10 << 27 << 3;
    QTest::newRow("none asked") << 10 << 27 << 0;
    QTest::newRow("more asked than held") << 10 << 6 << 8;
}

void TestSampleFiles::captureKeepsTheNewest()
{
    QFETCH(int, capacity);
    QFETCH(int, taken);
    QFETCH(int, asked);
    CaptureBuffer capture(capacity);
    for (int i = 0; i < taken; ++i)
        capture.append(i);
    QCOMPARE(capture.total(), qint64(taken));
    QCOMPARE(capture.size(), std::min(taken, capacity));
    // The newest held samples are returned oldest first. With 27 taken, capacity 10 and 3 asked,
    // held is 3 and the expected list is 24, 25, 26.
    const int held = std::min({asked, taken, capacity});
    QList<qint32> expected;
    for (int i = taken - held; i < taken; ++i)
        expected.append(i);
    QCOMPARE(capture.newest(asked), expected);
    QCOMPARE(capture.samples().size(), capture.size());
    QCOMPARE(capture.samples().constLast(), taken - 1);

    // Clearing resets both the size and the running total. A single append afterwards gives a
    // one-element list, so no wrapped data from before the clear remain.
    capture.clear();
    QCOMPARE(capture.size(), 0);
    QCOMPARE(capture.total(), 0);
    capture.append(-5);
    QCOMPARE(capture.samples(), QList<qint32>{-5});
}

void TestSampleFiles::recorderTakesExactlyWhatWasAskedAndSwitchesOff()
{
    VirtualOptions options;
    // The virtual controller feeds the sine wave into the monitor, so each sample can be matched
    // against the tone's values.
    options.monitorWave = MonitorSource::Wave::Sine;
    WorkerRig rig;
    rig.start(options);
    rig.thread->checkDev();
    rig.settle();

    // Not a whole number of blocks: the last one is cut.
    constexpr int Wanted = 3 * MonitorSamples::MaxSamples + 100;
    MonitorRecorder recorder(*rig.thread, 2, Wanted);
    QSignalSpy complete(&recorder, &MonitorRecorder::complete);
    recorder.start();
    QTRY_COMPARE(complete.count(), 1);
    QVERIFY(!recorder.isOn());
    rig.settle();

    // Simulated time runs ahead of the window's events, so blocks may replace each other unread;
    // every sample taken is still one of the tone's eight values, its halves in order.
    const QList<qint32> &samples = recorder.samples();
    // Exactly the number asked for is kept, even though the last block delivered more.
    QCOMPARE(samples.size(), Wanted);
    constexpr int Period = int(MonitorSamples::SampleRate / MonitorSource::SineHz);
    for (int i = 0; i < Wanted; ++i) {
        bool onTheTone = false;
        for (int phase = 0; phase < Period; ++phase)
            onTheTone |=
                std::abs(samples[i] / 2147483648.0 - 0.5 * std::sin(2 * std::numbers::pi * phase / Period)) < 1e-6;
        QVERIFY2(onTheTone, qPrintable(QString::number(i)));
    }

    // The commands with Id 10 are collected. Exactly two are expected: the first with Op 1 and the
    // last with Op 0, addressed to the recorder's channel 2.
    QList<Pkt> switches;
    for (const Pkt &command : rig.device->commands()) {
        if (command.Id == 10)
            switches.append(command);
    }
    QCOMPARE(switches.size(), 2);
    QCOMPARE(switches.first().Op, quint8(1));
    QCOMPARE(switches.last().Op, quint8(0));
    QCOMPARE(switches.last().Ch, quint8(2));
    // Off at the controller: the worker polls no more.
    QVERIFY(!rig.thread->isRunning());
}

void TestSampleFiles::recorderStoppedEarlySwitchesOff()
{
    WorkerRig rig;
    rig.start();
    rig.thread->checkDev();
    rig.settle();
    {
        // The recorder asks for far more samples than arrive before it goes out of scope, so the
        // check below covers switching off on destruction.
        MonitorRecorder recorder(*rig.thread, 1, 1000000);
        QSignalSpy complete(&recorder, &MonitorRecorder::complete);
        recorder.start();
        // Waiting for at least one whole block shows that the recorder really was on before it is
        // destroyed.
        QTRY_VERIFY(recorder.samples().size() >= MonitorSamples::MaxSamples);
        QCOMPARE(complete.count(), 0);
    }
    rig.settle();
    // After the recorder is destroyed, the last command sent must be Id 10 with Op 0 for the
    // recorder's channel 1.
    QCOMPARE(rig.device->commands().constLast().Id, quint16(10));
    QCOMPARE(rig.device->commands().constLast().Op, quint8(0));
    QCOMPARE(rig.device->commands().constLast().Ch, quint8(1));
}

QTEST_MAIN(TestSampleFiles)
#include "tst_samplefiles.moc"
