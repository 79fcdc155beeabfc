/*
 * Exercises the virtual controller under load: trace capture at set rates, bursts, malformed
 * frames, FIFO overflow, and injected and quiet-bus behaviour. It also covers the monitor stream's
 * frame rate, its full-speed ceiling, its test waves and the levels the settings apply. Each test
 * opens a VirtualController on a FakeClock with openNormal. Trace is started with id 9 op 0 and a
 * channel mask in ch, then fetched with op 1. Monitor channels are switched with id 10 and the
 * first four header bytes only. The controller moves the fake clock itself while a request waits,
 * so tests check elapsed time exactly through nowUs().
 */
#include "devicesession.h"
#include "devicesettings.h"
#include "fakeclock.h"
#include "monitorsource.h"
#include "tracesource.h"
#include "virtualcontroller.h"

#include <QTest>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <numbers>

using namespace DeviceSession;

namespace {
// traceFrameRate is frames a second, traceBurst how many frames arrive together, and traceOddEvery
// makes every nth frame malformed; 0 leaves all frames regular.
VirtualOptions busy(int traceRate, int burst = 1, int odd = 0)
{
    VirtualOptions options;
    options.traceFrameRate = traceRate;
    options.traceBurst = burst;
    options.traceOddEvery = odd;
    return options;
}

// Reads SamplesPerFrame big-endian 32-bit samples starting right after the HeadSize frame head.
QList<qint32> samplesOf(const QByteArray &frame)
{
    QList<qint32> values;
    for (int i = 0; i < MonitorSource::SamplesPerFrame; ++i)
        values.append(qFromBigEndian<qint32>(frame.constData() + MonitorSource::HeadSize + 4 * i));
    return values;
}

QByteArray readMonitorFrame(UsbBackend &device)
{
    QByteArray frame(MonitorSource::FrameSize, '\0');
    // Monitor frames come from bulk endpoint 0x82; any read other than exactly FrameSize bytes
    // yields an empty array, which tests check with isEmpty().
    const int n = device.bulkRead(0x82, frame.data(), int(frame.size()), 1000);
    return n == MonitorSource::FrameSize ? frame : QByteArray();
}

qint32 peak(const QList<qint32> &samples)
{
    // Widened to 64 bits so abs(-2^31) fits, then clamped: a -2^31 sample reports 2147483647.
    qint64 most = 0;
    for (qint32 s : samples)
        most = std::max(most, std::abs(qint64(s)));
    return qint32(std::min<qint64>(most, 2147483647));
}

// A monitor source on settings a test sets word by word.
struct LevelRig
{
    // The comma operator only sequences the two calls, enabling monitor channels 0 and 2, which
    // the tests below use as input 0 and output 0.
    LevelRig() { source.setChannel(0, true), source.setChannel(2, true); }
    QList<qint32> frameOf(int channel)
    {
        // Jumps 100 ms so frames are ready, then takes up to four frames, advancing one frame's
        // bus time after each. It returns the first frame whose leading word is the channel, or an
        // empty list if none of the four matches.
        clock.advanceUs(100000);
        for (int i = 0; i < 4; ++i) {
            const QByteArray frame = source.takeReadyFrame();
            clock.advanceUs(MonitorSource::FrameBusUs);
            if (qFromBigEndian<quint16>(frame.constData()) == channel)
                return samplesOf(frame);
        }
        return {};
    }
    FakeClock clock;
    DeviceSettings settings;
    MonitorSource source{clock, settings};
};
} // namespace

// The virtual controller as a busy one: fast and bursty trace, odd frames, a
// monitor stream up to what USB full speed carries, signals by the settings.
class TestBusyController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void traceAtItsRate_data();
    void traceAtItsRate();
    void burstsComeTogether();
    void fullFifoLosesTheOldest();
    void oddFramesOnDemand();
    void injectedTraceFrameFirst();
    void quietBusAnswersEmpty();
    void monitorAtItsFrameRate();
    void monitorStreamStaysWithinFullSpeed();
    void fullScaleSquareWave();
    void plainSineOnEveryChannel();
    void countingSignalNumbersEverySample();
    void chosenSamplesOnDemand();
    void inputsFollowTheirLevels();
    void outputsFollowTheirLevels();
    void factoryLevelsGiveAFullTone();
    void liveTestOfALevelReachesTheSignal();
};

void TestBusyController::traceAtItsRate_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<qint64>("periodUs");
    // The period is 1,000,000 / rate microseconds: 50 gives 20000 and 10000 gives 100.
    QTest::newRow("slowest") << 50 << qint64(20000);
    QTest::newRow("1000") << 1000 << qint64(1000);
    QTest::newRow("fastest") << 10000 << qint64(100);
}

void TestBusyController::traceAtItsRate()
{
    QFETCH(int, rate);
    QFETCH(qint64, periodUs);
    FakeClock clock;
    VirtualController device(clock, busy(rate));
    QVERIFY(openNormal(device));
    // Mask 0x01 traces channel 0 only; each fetch then waits in fake time for the next frame, so
    // fetch i returns at i periods.
    command(device, 9, 0, 0x01);
    for (int i = 1; i <= 5; ++i) {
        const Reply fetch = command(device, 9, 1);
        // More than 2 bytes means a frame body came back, not only the two-byte channel word.
        QVERIFY(fetch.header.RdS > 2);
        QCOMPARE(clock.nowUs(), i * periodUs);
    }
    QCOMPARE(device.traceFramesCaptured(), qint64(5));
    QCOMPARE(device.traceFramesLost(), qint64(0));
}

void TestBusyController::burstsComeTogether()
{
    FakeClock clock;
    // At 1000 frames a second in bursts of 4, a burst arrives every 4 ms and all four of its
    // frames share one time stamp.
    VirtualController device(clock, busy(1000, 4));
    QVERIFY(openNormal(device));
    command(device, 9, 0, 0x0F);
    QList<qint64> times;
    QList<quint16> channels;
    for (int i = 0; i < 8; ++i) {
        const Reply fetch = command(device, 9, 1);
        times.append(clock.nowUs());
        channels.append(word16(fetch.data, 0));
    }
    // Mask 0x0F enables channels 0 to 3, and each burst holds one frame per channel in channel
    // order.
    QCOMPARE(times, (QList<qint64>{4000, 4000, 4000, 4000, 8000, 8000, 8000, 8000}));
    QCOMPARE(channels, (QList<quint16>{0, 1, 2, 3, 0, 1, 2, 3}));
}

void TestBusyController::fullFifoLosesTheOldest()
{
    FakeClock clock;
    VirtualController device(clock, busy(10000));
    QVERIFY(openNormal(device));
    command(device, 9, 0, 0x01);
    // One second at 10000 frames a second far overruns the FIFO; the next fetch returns at once,
    // and every frame beyond FifoFrames is counted as lost.
    clock.advanceUs(1000000);
    const Reply first = command(device, 9, 1);
    QCOMPARE(device.traceFramesCaptured(), qint64(10000));
    QCOMPARE(device.traceFramesLost(), qint64(10000 - TraceSource::FifoFrames));
    // Frames are numbered from 1 in their third byte: the oldest kept one is next.
    QCOMPARE(quint8(first.data[4]), quint8(10000 - TraceSource::FifoFrames + 1));
    // The rest comes without waiting.
    command(device, 9, 1);
    // The clock still reads exactly one second, so the second fetch came straight from the FIFO.
    QCOMPARE(clock.nowUs(), 1000000);
}

void TestBusyController::oddFramesOnDemand()
{
    FakeClock clock;
    VirtualController device(clock, busy(1000, 1, 2));
    QVERIFY(openNormal(device));
    command(device, 9, 0, 0x04);
    QList<QByteArray> records;
    // RdS 2000 leaves room for the long odd frame in each reply.
    for (int i = 0; i < 8; ++i)
        records.append(command(device, 9, 1, 0, {}, 2000).data);
    // Frames 2, 4, 6, 8 are odd in turn: an unknown channel, too long, the channel number alone, unknown again.
    QVERIFY(records[0].size() > 2);
    // Frame 2 carries channel word 4 + 2 % 12 = 6 in a 3-byte record.
    QCOMPARE(word16(records[1], 0), quint16(4 + 2 % 12));
    QCOMPARE(records[1].size(), 3);
    QCOMPARE(records[3].size(), TraceSource::LongFrameSize);
    QCOMPARE(word16(records[3], 0), quint16(2));
    // Frame 6 is the channel word for channel 2 with nothing after it.
    QCOMPARE(records[5], QByteArray::fromHex("0002"));
    QVERIFY(word16(records[7], 0) >= 4);
    QCOMPARE(word16(records[6], 0), quint16(2));
}

void TestBusyController::injectedTraceFrameFirst()
{
    FakeClock clock;
    VirtualController device(clock);
    QVERIFY(openNormal(device));
    // Injected before trace starts, so the first fetch below still answers empty.
    device.injectTraceFrame(QByteArray::fromHex("0009aabb"));
    // Only a running trace hands frames out.
    QCOMPARE(command(device, 9, 1).header.RdS, quint16(0));
    command(device, 9, 0, 0x01);
    // Once trace runs, the injected frame comes first and costs no fake time: the clock stays at
    // 0.
    QCOMPARE(command(device, 9, 1).data, QByteArray::fromHex("0009aabb"));
    QCOMPARE(clock.nowUs(), 0);
    // The next fetch is a generated frame for channel 0, the only channel in mask 0x01.
    QCOMPARE(word16(command(device, 9, 1).data, 0), quint16(0));
}

void TestBusyController::quietBusAnswersEmpty()
{
    FakeClock clock;
    VirtualController device(clock, busy(1000));
    QVERIFY(openNormal(device));
    command(device, 9, 0, 0x01);
    // 3.5 ms at 1000 frames a second leaves three frames captured before the bus goes quiet, and
    // they still drain.
    clock.advanceUs(3500);
    device.setTraceQuiet(true);
    for (int i = 0; i < 3; ++i)
        QVERIFY(command(device, 9, 1).header.RdS > 0);
    const qint64 before = clock.nowUs();
    // With the FIFO empty and the bus quiet, a fetch gets an empty reply after exactly
    // QuietReplyUs instead of waiting for a frame.
    QCOMPARE(command(device, 9, 1).header.RdS, quint16(0));
    QCOMPARE(clock.nowUs() - before, TraceSource::QuietReplyUs);
    // Nothing more was captured while quiet.
    QCOMPARE(device.traceFramesCaptured(), qint64(3));
    device.setTraceQuiet(false);
    QVERIFY(command(device, 9, 1).header.RdS > 0);

    // A fetch asked for before the bus went quiet is answered with its frame, and that frame counts.
    const qint64 captured = device.traceFramesCaptured();
    const QByteArray fetch = packet(9, 1, 0);
    // The write and the read are split so the bus can go quiet between them.
    QCOMPARE(device.bulkWrite(0x01, fetch.constData(), int(fetch.size()), 1000), int(fetch.size()));
    device.setTraceQuiet(true);
    // The frame was counted when the fetch was written, and the later read does not count it
    // again.
    QCOMPARE(device.traceFramesCaptured(), captured + 1);
    QByteArray reply(2048, '\0');
    QVERIFY(device.bulkRead(0x81, reply.data(), int(reply.size()), 1000) > Pkt::HeaderSize);
    QCOMPARE(device.traceFramesCaptured(), captured + 1);
}

void TestBusyController::monitorAtItsFrameRate()
{
    FakeClock clock;
    VirtualOptions options;
    options.monitorFrameRate = 100;
    VirtualController device(clock, options);
    QVERIFY(openNormal(device));
    // Only the first four header bytes are sent; this switches channel 1's monitor on.
    exchange(device, packet(10, 1, 1).left(4));
    for (int i = 1; i <= 3; ++i) {
        QVERIFY(!readMonitorFrame(device).isEmpty());
        // 100 frames a second is one frame every 10 ms.
        QCOMPARE(clock.nowUs(), i * 10000);
    }
}

void TestBusyController::monitorStreamStaysWithinFullSpeed()
{
    FakeClock clock;
    VirtualOptions options;
    options.monitorFrameRate = 10000;
    VirtualController device(clock, options);
    QVERIFY(openNormal(device));
    // Four channels at 10000 frames a second ask for 40000 frames a second.
    for (quint8 c = 0; c < 4; ++c)
        exchange(device, packet(10, 1, c).left(4));
    int frames = 0;
    while (clock.nowUs() < 1000000) {
        QVERIFY(!readMonitorFrame(device).isEmpty());
        ++frames;
    }
    // 1024-byte frames at 1,216,000 bytes a second; the channels wanted 40,000.
    QVERIFY2(frames <= 1000000 / MonitorSource::FrameBusUs + 2, qPrintable(QString::number(frames)));
    // Frames read in one second stay within a couple of the one-frame-per-FrameBusUs limit.
    QVERIFY(frames >= 1000000 / MonitorSource::FrameBusUs - 1);
    // Most of the 40000 frames wanted cannot be carried, so more than 30000 are counted lost.
    QVERIFY(device.monitorFramesLost() > 30000);
}

void TestBusyController::fullScaleSquareWave()
{
    FakeClock clock;
    VirtualOptions options;
    options.monitorWave = MonitorSource::Wave::FullScale;
    VirtualController device(clock, options);
    QVERIFY(openNormal(device));
    exchange(device, packet(10, 1, 3).left(4));
    const QList<qint32> samples = samplesOf(readMonitorFrame(device));
    // Both extremes must appear, and the loop allows nothing in between.
    QVERIFY(samples.contains(2147483647));
    QVERIFY(samples.contains(-2147483647 - 1));
    for (qint32 s : samples)
        QVERIFY(s == 2147483647 || s == -2147483647 - 1);
}

void TestBusyController::plainSineOnEveryChannel()
{
    FakeClock clock;
    VirtualOptions options;
    options.monitorWave = MonitorSource::Wave::Sine;
    VirtualController device(clock, options);
    QVERIFY(openNormal(device));
    // Whatever the settings: an output whose amplifier is off plays it too.
    for (quint8 channel : {quint8(0), quint8(3)}) {
        exchange(device, packet(10, 1, channel).left(4));
        const QList<qint32> samples = samplesOf(readMonitorFrame(device));
        QCOMPARE(samples.size(), MonitorSource::SamplesPerFrame);
        for (int i = 0; i < samples.size(); ++i) {
            // Sample i of a half-scale sine at SineHz, sampled at DefaultSampleRate from phase 0.
            const double expected =
                0.5 * std::sin(2 * std::numbers::pi * MonitorSource::SineHz * i / MonitorSource::DefaultSampleRate);
            // Dividing by 2^31 maps full scale to 1.0; the tolerance is about 2000 counts.
            QVERIFY2(std::abs(samples[i] / 2147483648.0 - expected) < 1e-6, qPrintable(QString::number(i)));
        }
        // Switches the channel off again so the next frame read comes from the next channel.
        exchange(device, packet(10, 0, channel).left(4));
    }
}

void TestBusyController::countingSignalNumbersEverySample()
{
    FakeClock clock;
    VirtualOptions options;
    options.monitorWave = MonitorSource::Wave::Count;
    VirtualController device(clock, options);
    QVERIFY(openNormal(device));
    exchange(device, packet(10, 1, 2).left(4));
    QList<qint32> samples;
    // Past 65536 samples the count wraps in its 16 bits.
    for (int frame = 0; frame < 260; ++frame)
        samples += samplesOf(readMonitorFrame(device));
    QCOMPARE(samples.size(), 260 * MonitorSource::SamplesPerFrame);
    // quint32(i) << 16 drops bits above 15, so sample 65536 compares against 0, matching the wrap.
    for (int i = 0; i < samples.size(); ++i)
        QCOMPARE(quint32(samples[i]), quint32(i) << 16);
}

void TestBusyController::chosenSamplesOnDemand()
{
    FakeClock clock;
    VirtualController device(clock);
    QVERIFY(openNormal(device));
    // Appears on channel 1 without a monitor command; the three samples fill the first slots and
    // the rest of the frame is zero.
    device.injectMonitorSamples(1, {-2147483647 - 1, 2147483647, 0x12345678});
    const QByteArray frame = readMonitorFrame(device);
    QCOMPARE(word16(frame, 0), quint16(1));
    const QList<qint32> samples = samplesOf(frame);
    QCOMPARE(samples.mid(0, 4), (QList<qint32>{-2147483647 - 1, 2147483647, 0x12345678, 0}));
}

void TestBusyController::inputsFollowTheirLevels()
{
    LevelRig rig;
    // Input 0: main line on at 0 dB, amplifier on at 0 dB, AGC off.
    rig.settings.setWord(96, 0x167C);
    rig.settings.setWord(98, 0x12F0);
    rig.settings.setWord(100, 0x1000);
    rig.settings.setWord(112, 0x1D40);
    // With these words, input 0 peaks just above 0.75 of full scale and at most 0.8.
    const double level = peak(rig.frameOf(0)) / 2147483648.0;
    QVERIFY2(level > 0.75 && level <= 0.8, qPrintable(QString::number(level)));
    // The main line attenuated by 12 dB (code 8): a quarter.
    rig.settings.setWord(98, 0x12F8);
    // 12 dB is an amplitude factor of 10^(12/20), about 3.98.
    QVERIFY(std::abs(peak(rig.frameOf(0)) / 2147483648.0 - level / 3.98) < 0.02);
    // 59.5 dB of gain drives the converter to its extremes, -2^31 included.
    rig.settings.setWord(100, 0x1077);
    // The clipped frame must reach both rails.
    const QList<qint32> clipped = rig.frameOf(0);
    QVERIFY(clipped.contains(-2147483647 - 1));
    QVERIFY(clipped.contains(2147483647));
    // The AGC brings the peak to its target level of -14 dB.
    rig.settings.setWord(112, 0x1DC0);
    // -14 dB is 10^(-14/20), about 0.1995 of full scale.
    QVERIFY(std::abs(peak(rig.frameOf(0)) / 2147483648.0 - 0.1995) < 0.01);
    // No line connected: silence.
    rig.settings.setWord(98, 0x12FF);
    QCOMPARE(peak(rig.frameOf(0)), 0);
}

void TestBusyController::outputsFollowTheirLevels()
{
    LevelRig rig;
    // Output 0: receiver 1 on at step 12 (-6 dB), amplifier on at 0 dB.
    rig.settings.setWord(132, 0x5C8C);
    rig.settings.setWord(140, 0x5D09);
    // -6 dB is a factor of 0.501 applied to a 0.8 base level.
    QVERIFY(std::abs(peak(rig.frameOf(2)) / 2147483648.0 - 0.8 * 0.501) < 0.02);
    // The amplifier adds 6 dB.
    rig.settings.setWord(140, 0x5D69);
    // 0.8 × 0.501 × 10^(6/20) is about 0.8 again.
    QVERIFY(std::abs(peak(rig.frameOf(2)) / 2147483648.0 - 0.8) < 0.03);
    // Step 118 is off, and so is an output whose amplifier is off.
    rig.settings.setWord(132, 0x5CF6);
    // Step 118 silences the output.
    QCOMPARE(peak(rig.frameOf(2)), 0);
    rig.settings.setWord(132, 0x5C80);
    rig.settings.setWord(140, 0x5D00);
    // Receiver on at its former step but amplifier off: still silent.
    QCOMPARE(peak(rig.frameOf(2)), 0);
}

void TestBusyController::factoryLevelsGiveAFullTone()
{
    // Each model starts from its own factory settings, selected through options.model.
    for (quint16 model : {quint16(0x0400), quint16(0x0401)}) {
        FakeClock clock;
        VirtualOptions options;
        options.model = model;
        VirtualController device(clock, options);
        QVERIFY(openNormal(device));
        exchange(device, packet(10, 1, 0).left(4));
        exchange(device, packet(10, 1, 2).left(4));
        // Channels 0 and 2 are on, and the first frame read belongs to channel 0.
        const QByteArray first = readMonitorFrame(device);
        const QByteArray second = readMonitorFrame(device);
        QCOMPARE(word16(first, 0), quint16(0));
        // More than 10^9 is nearly half of full scale.
        QVERIFY(peak(samplesOf(first)) > 1'000'000'000);
        // Output 0 of a T-530NT mixes microphone 1 at -11 dB.
        QVERIFY(peak(samplesOf(second)) > (model == 0x0400 ? 1'000'000'000 : 300'000'000));
    }
}

void TestBusyController::liveTestOfALevelReachesTheSignal()
{
    FakeClock clock;
    VirtualController device(clock);
    QVERIFY(openNormal(device));
    exchange(device, packet(10, 1, 0).left(4));
    // Level of input 0 with factory settings, before the live write.
    const double before = peak(samplesOf(readMonitorFrame(device))) / 2147483648.0;
    // The input editor's live test: input 0's main line (register 18) to -12 dB.
    command(device, 11, 0, 0, QByteArray::fromHex("12f8"));
    const double after = peak(samplesOf(readMonitorFrame(device))) / 2147483648.0;
    // The expected drop is the same 3.98 factor as a 12 dB step set through the settings words.
    QVERIFY2(std::abs(after - before / 3.98) < 0.02, qPrintable(QString("%1 %2").arg(before).arg(after)));
}

QTEST_APPLESS_MAIN(TestBusyController)
#include "tst_busycontroller.moc"
