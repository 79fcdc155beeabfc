// Seeded fault soak: the terminal's jobs, on simulated time, against virtual controllers behind
// every transport fault of the wrapper and every fault the controller plays itself. One controller
// is kept on one long-lived worker, as the terminal keeps its link; the other gets a fresh worker
// for every job, as each t530ctl run opens its own. After each job a reported success must carry
// the right data, a failure must have been logged, and once the faults stop the next job must
// succeed. The monitor and the trace are polled under the same faults: every block handed over is one
// whole frame of the controller, every gap between blocks is either counted where it happened or
// one the terminal cannot see (the controller's own overflow, a read that brought nothing of a whole
// frame), and every trace frame is one the controller sent. The soak runs for a time budget
// (T530_SOAK_SECONDS, default 50) from a fixed seed (T530_SOAK_SEED) and prints its figures.
#include "controllerfaults.h"
#include "crc16usb.h"
#include "fakeclock.h"
#include "faultybackend.h"
#include "gatepermit.h"
#include "monitorsamples.h"
#include "pkt.h"
#include "tdev.h"
#include "tmem.h"
#include "traceframes.h"
#include "tthread.h"
#include "virtualcontroller.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutex>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>

namespace {

constexpr quint32 IdentifiersAddress = 0x60000;
constexpr quint32 RecordAddress = 0x70000;
constexpr quint32 McuBase = 0x08000000;

enum class Job { Read, Write, Identifiers, Dsp, Mcu, Counters, Monitor, Trace };
constexpr Job Jobs[] = {Job::Read, Job::Write,    Job::Identifiers, Job::Dsp,
                        Job::Mcu,  Job::Counters, Job::Monitor,     Job::Trace};
// Blocks a monitor job and frames a trace job wait for, within this much simulated time.
constexpr int MonitorBlocks = 24;
constexpr int FramesToTrace = 100;
constexpr qint64 StreamJobUs = 30000000;

const char *jobName(Job job)
{
    switch (job) {
    case Job::Read:
        return "read";
    case Job::Write:
        return "write";
    case Job::Identifiers:
        return "identifiers";
    case Job::Dsp:
        return "dsp";
    case Job::Mcu:
        return "mcu";
    case Job::Counters:
        return "counters";
    case Job::Monitor:
        return "monitor";
    case Job::Trace:
        return "trace";
    }
    return "?";
}

// One kind of fault at a time, or all of them, at a rate drawn for the job.
struct Faults
{
    QString name;
    FaultyBackend::Rates transport;
    ControllerFaults::Rates controller;
};

QList<Faults> faultKinds(double rate)
{
    QList<Faults> kinds;
    auto transport = [&](const char *name, double FaultyBackend::Rates::*field) {
        Faults faults{QString::fromLatin1(name), {}, {}};
        faults.transport.*field = rate;
        faults.transport.slowMs = 300;
        kinds.append(faults);
    };
    auto controller = [&](const char *name, double ControllerFaults::Rates::*field) {
        Faults faults{QString::fromLatin1(name), {}, {}};
        faults.controller.*field = rate;
        kinds.append(faults);
    };
    transport("failed transfer", &FaultyBackend::Rates::fail);
    transport("short read", &FaultyBackend::Rates::shortRead);
    transport("empty read", &FaultyBackend::Rates::emptyRead);
    transport("time-out", &FaultyBackend::Rates::timeOut);
    transport("slow transfer", &FaultyBackend::Rates::slow);
    controller("late reply", &ControllerFaults::Rates::lateReply);
    controller("short flash reply", &ControllerFaults::Rates::shortFlashReply);
    controller("empty flash reply", &ControllerFaults::Rates::emptyFlashReply);
    controller("busy after erase", &ControllerFaults::Rates::busyAfterErase);
    Faults all{QStringLiteral("all"), FaultyBackend::evenRates(rate), {}};
    all.controller.lateReply = rate / 4;
    all.controller.shortFlashReply = rate / 4;
    all.controller.emptyFlashReply = rate / 4;
    all.controller.busyAfterErase = rate / 4;
    kinds.append(all);
    return kinds;
}

QByteArray randomBytes(QRandomGenerator &random, int size)
{
    QByteArray bytes(size, '\0');
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

QByteArray swapped(QByteArray bytes)
{
    swapPairs(reinterpret_cast<quint8 *>(bytes.data()), int(bytes.size()));
    return bytes;
}

QByteArray region(const TDev &dev, int offset, int size)
{
    return QByteArray(reinterpret_cast<const char *>(dev.bytes + offset), size);
}

// What came out of one job.
struct Outcome
{
    bool success = false;
    // Set when a success carried data that differ from the controller's.
    QString wrong;
    QStringList log;
    // Monitor jobs: blocks checked, gaps counted where they happened, gaps the terminal could not see.
    qint64 blocks = 0;
    qint64 countedGaps = 0;
    qint64 unseenGaps = 0;
};

// A virtual controller that counts its monitor samples and traces briskly.
VirtualOptions soakOptions()
{
    VirtualOptions options;
    options.monitorWave = MonitorSource::Wave::Count;
    options.traceFrameRate = 1000;
    return options;
}

// A trace frame as the virtual controller builds it: a bus frame ends in the XOR of its bytes, a link
// frame carries its payload length.
bool wellFormed(const quint8 *data, int count)
{
    if (count < 2 || data[0] != 0 || data[1] > 3)
        return false;
    const quint8 channel = data[1];
    const quint8 *frame = data + 2;
    const int size = count - 2;
    if (channel < 2) {
        quint8 check = 0;
        for (int i = 0; i < size; ++i)
            check ^= frame[i];
        return size >= 4 && frame[0] == (channel == 1 ? 0xA1 : 0xA0) && check == 0;
    }
    return size >= 5 && frame[0] == (channel == 3 ? 0x02 : 0x01) && size == 5 + frame[4];
}

// A virtual controller behind the fault wrapper, and the worker that talks to it.
class Bench
{
public:
    Bench(quint32 seed, bool keepWorker)
        : device(clock, soakOptions()), faulty(device, clock, seed), keepWorker(keepWorker), random(seed ^ 0x5A5A5A5A)
    {}

    void setFaults(const Faults &faults, quint32 seed)
    {
        faulty.setRates(faults.transport);
        device.setFaults(seed, faults.controller);
    }
    void stopFaults()
    {
        faultsSeen += device.faultsPlayedTotal();
        faulty.setRates({});
        device.setFaults(0, {});
    }
    qint64 faultCount() const { return faultsSeen + faulty.faults().size(); }
    qint64 transferCount() const { return faulty.transferCount(); }
    qint64 simulatedUs() const { return clock.nowUs(); }

    Outcome run(Job job)
    {
        log.clear();
        if (!keepWorker || !worker)
            newWorker();
        if (!connected) {
            worker->checkDev();
            worker->wait();
        }
        Outcome outcome;
        switch (job) {
        case Job::Read:
            outcome = read();
            break;
        case Job::Write:
            outcome = write();
            break;
        case Job::Identifiers:
            outcome = identifiers();
            break;
        case Job::Dsp:
            outcome = dsp();
            break;
        case Job::Mcu:
            outcome = mcu();
            break;
        case Job::Counters:
            outcome = counters();
            break;
        case Job::Monitor:
            outcome = monitor();
            break;
        case Job::Trace:
            outcome = trace();
            break;
        }
        outcome.log = log;
        return outcome;
    }

    // The record in the controller's flash still has its check word (a write that failed half-way breaks it).
    bool recordIsValid() const
    {
        const QByteArray record = device.flash(RecordAddress, TDev::RecordSize);
        const quint16 crc =
            Crc16Usb().compute(reinterpret_cast<const quint8 *>(record.constData()) + 2, TDev::ConfigSize);
        return quint8(record[0]) == crc >> 8 && quint8(record[1]) == quint8(crc);
    }

private:
    void newWorker()
    {
        worker.reset();
        connected = false;
        worker = std::make_unique<TThread>(&faulty, &clock);
        // Direct: the spies run on the worker; the soak reads them once the worker has ended.
        QObject::connect(
            worker.get(), &TThread::mes, worker.get(), [this](const QString &text) { log.append(text); },
            Qt::DirectConnection);
        QObject::connect(
            worker.get(), &TThread::conn, worker.get(), [this](bool on) { connected = on; }, Qt::DirectConnection);
        worker->setLevel(10);
    }

    Outcome read()
    {
        std::unique_ptr<TDev> dev;
        QObject scope;
        QObject::connect(
            worker.get(), &TThread::readStp, &scope, [&](TDev *read) { dev.reset(read); }, Qt::DirectConnection);
        worker->readDev();
        worker->wait();
        Outcome outcome;
        outcome.success = dev != nullptr;
        if (!dev)
            return outcome;
        if (region(*dev, TDev::IdentifiersOffset, TDev::IdentifiersSize) !=
            device.flash(IdentifiersAddress, TDev::IdentifiersSize))
            outcome.wrong = QStringLiteral("identifiers differ from the flash");
        else if (region(*dev, TDev::DeviceCheckOffset, 2) != device.flash(RecordAddress, 2) ||
                 region(*dev, TDev::ConfigOffset, TDev::ConfigSize) !=
                     swapped(device.flash(RecordAddress + 2, TDev::ConfigSize)))
            outcome.wrong = QStringLiteral("configuration differs from the flash");
        else if (dev->modelWord() != TDev::ModelLT || dev->versionWord() != TDev::SupportedVersion)
            outcome.wrong = QStringLiteral("identity is not the controller's");
        return outcome;
    }

    // Runs one load and reports whether it ended in Stp.
    bool load(int memory, const std::function<void()> &queue)
    {
        bool stopped = false;
        bool failed = false;
        QObject scope;
        QObject::connect(
            worker->mem(memory), &TMem::Stp, &scope, [&] { stopped = true; }, Qt::DirectConnection);
        QObject::connect(
            worker->mem(memory), &TMem::Err, &scope, [&] { failed = true; }, Qt::DirectConnection);
        queue();
        worker->wait();
        return stopped && !failed;
    }

    Outcome write()
    {
        TDev image{};
        image.setWord(TDev::IdentityOffset, TDev::ModelLT);
        image.setWord(TDev::IdentityOffset + 2, TDev::SupportedVersion);
        const QByteArray config = randomBytes(random, TDev::ConfigSize);
        std::memcpy(image.bytes + TDev::ConfigOffset, config.constData(), TDev::ConfigSize);
        // What the flash must hold: the check word high byte first, then the configuration in controller order.
        const QByteArray onFlash = swapped(config);
        const quint16 crc = Crc16Usb().compute(reinterpret_cast<const quint8 *>(onFlash.constData()), TDev::ConfigSize);
        const QByteArray expected = QByteArray(1, char(crc >> 8)) + char(crc) + onFlash;

        Outcome outcome;
        outcome.success = load(TThread::MemDev, [&] { worker->loadDev(image.bytes, TDev::Size); });
        if (outcome.success && device.flash(RecordAddress, TDev::RecordSize) != expected)
            outcome.wrong = QStringLiteral("record on the flash differs from the image");
        return outcome;
    }

    Outcome identifiers()
    {
        const QByteArray block = randomBytes(random, TDev::IdentifiersSize);
        Outcome outcome;
        outcome.success = load(TThread::MemBrd, [&] { worker->loadBrd(block.constData(), quint32(block.size())); });
        if (outcome.success && device.flash(IdentifiersAddress, TDev::IdentifiersSize) != block)
            outcome.wrong = QStringLiteral("identifiers on the flash differ from the block");
        return outcome;
    }

    Outcome dsp()
    {
        const QByteArray image = randomBytes(random, 256 + int(random.bounded(2048)));
        Outcome outcome;
        outcome.success = load(TThread::MemDsp, [&] { worker->loadDsp(image.constData(), quint32(image.size())); });
        if (outcome.success && device.flash(0, int(image.size())) != image)
            outcome.wrong = QStringLiteral("DSP image on the flash differs");
        return outcome;
    }

    Outcome mcu()
    {
        const QByteArray image = randomBytes(random, 4 * (64 + int(random.bounded(256))));
        Outcome outcome;
        outcome.success = load(TThread::MemMcu, [&] { worker->loadMcu(image.constData(), quint32(image.size())); });
        if (outcome.success && device.mcuFlash().left(int(image.size())) != image)
            outcome.wrong = QStringLiteral("MCU flash differs from the image");
        return outcome;
    }

    Outcome counters()
    {
        const quint8 channel = quint8(random.bounded(8));
        const quint8 radio = quint8(random.bounded(2));
        TReport *report = worker->report();
        {
            // Nothing of an earlier poll may pass for this one.
            worker->reportGate().acquire(TThread::ReportPermits);
            std::memset(&report->dsp, 0, sizeof report->dsp);
            std::memset(&report->mcu, 0, sizeof report->mcu);
            std::memset(&report->eth, 0, sizeof report->eth);
            std::memset(&report->link[channel], 0, sizeof report->link[channel]);
            std::memset(&report->dec[channel], 0, sizeof report->dec[channel]);
            std::memset(&report->radio[radio], 0, sizeof report->radio[radio]);
            worker->reportGate().release(TThread::ReportPermits);
        }
        bool ready = false;
        QObject scope;
        QObject::connect(
            worker.get(), &TThread::reportRdy, &scope, [&] { ready = true; }, Qt::DirectConnection);
        worker->addReport(0, 0);
        worker->addReport(1, channel);
        worker->addReport(2, radio);
        worker->pollReport();
        worker->removeReport(0, 0);
        worker->removeReport(1, channel);
        worker->removeReport(2, radio);
        worker->wait();

        Outcome outcome;
        outcome.success = ready;
        if (!ready)
            return outcome;
        // Each block by what only it can hold: the DSP idles far less often than the MCU; an IP channel
        // reports its own T1 (8 + channel ticks in the factory set-up) and window 8; decoders of channels
        // that carry no audio stay at zero; radio interface 0 is a GM radio, interface 1 a simple one.
        const auto within = [](quint32 value, quint32 low, quint32 high) { return value >= low && value < high; };
        const TReportDec &dec = report->dec[channel];
        if (!within(report->dsp.idleCount, 1000000, 3400000) || !within(report->mcu.idleCount, 5000000, 8000000) ||
            !(report->eth.flags & 1))
            outcome.wrong = QStringLiteral("general blocks mixed up");
        else if (report->link[channel].word[6] != 8u + channel || report->link[channel].word[15] != 8)
            outcome.wrong = QStringLiteral("IP channel %1 shows another block").arg(channel);
        else if (channel >= 2 && (dec.word[0] || dec.word[1] || dec.word[2] || dec.word[3]))
            outcome.wrong = QStringLiteral("decoder %1 shows another block").arg(channel);
        else if (report->radio[radio].word[0] != (radio == 0 ? 1 : 0))
            outcome.wrong = QStringLiteral("radio interface %1 shows another block").arg(radio);
        return outcome;
    }

    // Lets the worker poll until done(), the link is lost or the worker has nothing left to do (a link
    // that was never opened), for StreamJobUs of simulated time at most.
    void pollWhile(const std::function<bool()> &done, const std::atomic<bool> &linkLost)
    {
        const qint64 until = clock.nowUs() + StreamJobUs;
        QDeadlineTimer deadline(30000);
        while (!done() && !linkLost && worker->isRunning() && clock.nowUs() < until && !deadline.hasExpired())
            QThread::usleep(200);
    }

    // Reads of the monitor endpoint that brought nothing of what the controller sent.
    qint64 swallowedReads() const
    {
        qint64 n = 0;
        for (const FaultyBackend::Fault &fault : faulty.faults())
            n += fault.endpoint == 0x82 && fault.kind == FaultyBackend::Kind::EmptyRead && fault.result == 0;
        return n;
    }

    Outcome monitor()
    {
        const int channel = int(random.bounded(4));
        // Each block by its first count, whether it is one whole frame, and the gap said before it.
        struct Block
        {
            quint16 first;
            bool whole;
            quint64 missingBefore;
        };
        QMutex lock;
        QList<Block> blocks;
        std::atomic<int> taken = 0;
        std::atomic<bool> linkLost = false;
        QObject scope;
        // Taken on the worker as each block comes, so the queue never overflows.
        QObject::connect(
            worker.get(), &TThread::monitorRdy, &scope,
            [&](TMon *mon) {
                const GatePermit permit(worker->monitorGate());
                TMonChannel block;
                quint64 missing = 0;
                while (mon->take(channel, block, missing)) {
                    const int n = MonitorSamples::count(block);
                    const auto countAt = [&](int i) {
                        return quint16(quint32(MonitorSamples::sample(block, i)) >> 16);
                    };
                    bool whole = n == MonitorSamples::MaxSamples;
                    for (int i = 0; i < n && whole; ++i)
                        whole = countAt(i) == quint16(countAt(0) + i) &&
                                quint32(MonitorSamples::sample(block, i)) << 16 == 0;
                    QMutexLocker locker(&lock);
                    blocks.append({countAt(0), whole, missing});
                    ++taken;
                }
            },
            Qt::DirectConnection);
        QObject::connect(
            worker.get(), &TThread::conn, &scope, [&](bool on) { linkLost = linkLost || !on; }, Qt::DirectConnection);
        const qint64 lostBefore = device.monitorFramesLost();
        const qint64 swallowedBefore = swallowedReads();
        worker->setMonitor(quint8(channel), true);
        pollWhile([&] { return taken >= MonitorBlocks; }, linkLost);
        worker->setMonitor(quint8(channel), false);
        worker->wait();

        Outcome outcome;
        outcome.success = taken >= MonitorBlocks;
        outcome.blocks = blocks.size();
        // Gaps the terminal cannot see: frames the controller dropped itself, and whole frames a read
        // took without handing over a byte of them.
        const qint64 unseenAllowed = device.monitorFramesLost() - lostBefore + swallowedReads() - swallowedBefore;
        for (int b = 0; b < blocks.size(); ++b) {
            if (!blocks[b].whole) {
                outcome.wrong = QStringLiteral("monitor block %1 is not one whole frame").arg(b);
                return outcome;
            }
            if (b == 0)
                continue;
            const quint16 step = quint16(blocks[b].first - blocks[b - 1].first);
            if (step % MonitorSamples::MaxSamples != 0) {
                outcome.wrong = QStringLiteral("monitor block %1 is out of step with the one before").arg(b);
                return outcome;
            }
            const qint64 gap = step / MonitorSamples::MaxSamples - 1;
            if (gap < qint64(blocks[b].missingBefore)) {
                outcome.wrong = QStringLiteral("monitor block %1 says %2 went missing, %3 did")
                                    .arg(b)
                                    .arg(blocks[b].missingBefore)
                                    .arg(gap);
                return outcome;
            }
            outcome.countedGaps += qint64(blocks[b].missingBefore);
            outcome.unseenGaps += gap - qint64(blocks[b].missingBefore);
        }
        if (outcome.unseenGaps > unseenAllowed)
            outcome.wrong =
                QStringLiteral("%1 monitor frames went missing untold, %2 of them out of the terminal's sight")
                    .arg(outcome.unseenGaps)
                    .arg(unseenAllowed);
        return outcome;
    }

    Outcome trace()
    {
        const quint8 mask = quint8(1 + random.bounded(15));
        std::atomic<int> taken = 0;
        std::atomic<int> malformed = 0;
        std::atomic<bool> linkLost = false;
        QObject scope;
        QObject::connect(
            worker.get(), &TThread::traceRdy, &scope,
            [&](TTrace *trace) {
                const GatePermit permit(worker->traceGate());
                TraceFrames frames;
                trace->takeAll(frames);
                for (const TraceFrames::Frame &frame : frames)
                    malformed += !wellFormed(frame.record.data(), int(frame.record.size()));
                taken += int(frames.size());
            },
            Qt::DirectConnection);
        QObject::connect(
            worker.get(), &TThread::conn, &scope, [&](bool on) { linkLost = linkLost || !on; }, Qt::DirectConnection);
        worker->setTrace(mask);
        pollWhile([&] { return taken >= FramesToTrace; }, linkLost);
        worker->setTrace(0);
        worker->wait();
        Outcome outcome;
        outcome.success = taken >= FramesToTrace;
        if (malformed > 0)
            outcome.wrong = QStringLiteral("%1 of %2 trace frames are not frames the controller sent")
                                .arg(int(malformed))
                                .arg(int(taken));
        return outcome;
    }

    FakeClock clock;
    VirtualController device;
    FaultyBackend faulty;
    const bool keepWorker;
    QRandomGenerator random;
    std::unique_ptr<TThread> worker;
    bool connected = false;
    QStringList log;
    qint64 faultsSeen = 0;
};

struct Figures
{
    qint64 jobs = 0;
    qint64 keptJobs = 0;
    qint64 freshJobs = 0;
    qint64 successes = 0;
    qint64 failures = 0;
    qint64 unloggedFailures = 0;
    qint64 falseSuccesses = 0;
    qint64 stuckLinks = 0;
    qint64 monitorBlocks = 0;
    qint64 countedGaps = 0;
    qint64 unseenGaps = 0;
    QStringList findings;
};

} // namespace

class TestFaultSoak : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void jobsStayRightUnderFaults();

private:
    void judge(const Outcome &outcome, const QString &what, Figures &figures, bool mustSucceed);
};

void TestFaultSoak::judge(const Outcome &outcome, const QString &what, Figures &figures, bool mustSucceed)
{
    auto finding = [&](const QString &text) {
        if (figures.findings.size() < 10)
            figures.findings.append(what + ": " + text + "\n    " + outcome.log.join("\n    "));
    };
    figures.monitorBlocks += outcome.blocks;
    figures.countedGaps += outcome.countedGaps;
    figures.unseenGaps += outcome.unseenGaps;
    if (outcome.success) {
        ++figures.successes;
        if (!outcome.wrong.isEmpty()) {
            ++figures.falseSuccesses;
            finding(QStringLiteral("reported success, but ") + outcome.wrong);
        }
        return;
    }
    ++figures.failures;
    if (outcome.log.isEmpty()) {
        ++figures.unloggedFailures;
        finding(QStringLiteral("failed without a log line"));
    }
    if (mustSucceed) {
        ++figures.stuckLinks;
        finding(QStringLiteral("failed after the faults had stopped"));
    }
}

void TestFaultSoak::jobsStayRightUnderFaults()
{
    const quint32 seed =
        qEnvironmentVariableIsSet("T530_SOAK_SEED") ? quint32(qEnvironmentVariableIntValue("T530_SOAK_SEED")) : 530;
    const int seconds =
        qEnvironmentVariableIsSet("T530_SOAK_SECONDS") ? qEnvironmentVariableIntValue("T530_SOAK_SECONDS") : 50;
    QRandomGenerator random(seed);
    Bench kept(seed + 1, true);
    Bench fresh(seed + 2, false);
    Figures figures;
    QMap<QString, qint64> byFault;

    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < qint64(seconds) * 1000) {
        const bool keep = figures.jobs % 2 == 0;
        Bench &bench = keep ? kept : fresh;
        const Job job = Jobs[random.bounded(int(std::size(Jobs)))];
        const double rate = QList<double>{0.003, 0.01, 0.03, 0.1}[random.bounded(4)];
        const QList<Faults> kinds = faultKinds(rate);
        const Faults &faults = kinds[random.bounded(int(kinds.size()))];
        const QString what = QStringLiteral("%1 job %2 on a %3 link, %4 at %5")
                                 .arg(figures.jobs)
                                 .arg(jobName(job), keep ? "kept" : "fresh", faults.name)
                                 .arg(rate);

        bench.setFaults(faults, random.generate());
        judge(bench.run(job), what, figures, false);
        bench.stopFaults();
        ++figures.jobs;
        ++(keep ? figures.keptJobs : figures.freshJobs);
        ++byFault[faults.name];

        // With the faults gone the controller answers right again: counters, then the configuration
        // (written anew when the faulty job left a broken record behind, as the technician would).
        judge(bench.run(Job::Counters), what + ", counters after", figures, true);
        if (!bench.recordIsValid())
            judge(bench.run(Job::Write), what + ", write after", figures, true);
        judge(bench.run(Job::Read), what + ", read after", figures, true);
        // No stream stays out of step: both run again at once.
        judge(bench.run(Job::Monitor), what + ", monitor after", figures, true);
        judge(bench.run(Job::Trace), what + ", trace after", figures, true);
    }

    const qint64 transfers = kept.transferCount() + fresh.transferCount();
    const qint64 faults = kept.faultCount() + fresh.faultCount();
    qInfo("fault soak, seed %u, %d s: %lld jobs (%lld on the kept link, %lld on fresh links), %lld transfers, "
          "%lld faults, %lld successes, %lld failures, %lld false successes, %lld stuck links, %lld unlogged failures, "
          "%.0f s simulated",
          seed, seconds, figures.jobs, figures.keptJobs, figures.freshJobs, transfers, faults, figures.successes,
          figures.failures, figures.falseSuccesses, figures.stuckLinks, figures.unloggedFailures,
          double(kept.simulatedUs() + fresh.simulatedUs()) / 1e6);
    qInfo("  monitor: %lld blocks, each one whole frame; gaps: %lld frames counted where they happened, %lld out of "
          "the terminal's sight",
          figures.monitorBlocks, figures.countedGaps, figures.unseenGaps);
    for (auto it = byFault.cbegin(); it != byFault.cend(); ++it)
        qInfo("  %s: %lld jobs", qPrintable(it.key()), it.value());
    for (const QString &finding : std::as_const(figures.findings))
        qWarning("%s", qPrintable(finding));

    QVERIFY(figures.jobs > 0);
    QVERIFY(faults > 0);
    QCOMPARE(figures.falseSuccesses, 0);
    QCOMPARE(figures.stuckLinks, 0);
    QCOMPARE(figures.unloggedFailures, 0);
}

QTEST_GUILESS_MAIN(TestFaultSoak)
#include "tst_faultsoak.moc"
