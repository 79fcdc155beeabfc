// Serial flash programming against the virtual controller on the real clock:
// how close the wall time of a load comes to the pauses the sequence has to make,
// and how much sooner a DSP load ends when it polls the chip after each page erase.

#include "benchresult.h"
#include "clock.h"
#include "realclock.h"
#include "tdev.h"
#include "tmem.h"
#include "tthread.h"
#include "virtualcontroller.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>
#include <atomic>
#include <functional>

namespace {

// Forwards to the real clock and adds up the pauses the link asks for.
class PauseCounter final : public Clock
{
public:
    explicit PauseCounter(Clock &inner) : inner(inner) {}

    void sleepMs(int ms) override
    {
        requestedMs += ms;
        ++pauses;
        inner.sleepMs(ms);
    }
    void sleepUs(qint64 us) override { inner.sleepUs(us); }
    qint64 nowUs() const override { return inner.nowUs(); }

    std::atomic<qint64> requestedMs{0};
    std::atomic<int> pauses{0};

private:
    Clock &inner;
};

struct Figures
{
    bool finished = false;
    qint64 wallUs = 0;
    qint64 pausesMs = 0;
    int pauseCount = 0;
    qint64 writePausesMs = 0;
    qint64 busyUs = 0;
};

Figures measure(TThread &thread, PauseCounter &clock, VirtualController &device, int memIndex,
                const std::function<void()> &start)
{
    Figures figures;
    TMem *record = thread.mem(memIndex);
    const qint64 pausesBefore = clock.requestedMs;
    const int countBefore = clock.pauses;
    const qint64 busyBefore = device.flashBusyTotalUs();
    auto atCheck = QObject::connect(
        record, &TMem::Chk, record, [&] { figures.writePausesMs = clock.requestedMs - pausesBefore; },
        Qt::DirectConnection);
    auto atEnd = QObject::connect(
        record, &TMem::Stp, record, [&] { figures.finished = true; }, Qt::DirectConnection);

    QElapsedTimer wall;
    wall.start();
    start();
    thread.wait();
    figures.wallUs = wall.nsecsElapsed() / 1000;

    QObject::disconnect(atCheck);
    QObject::disconnect(atEnd);
    figures.pausesMs = clock.requestedMs - pausesBefore;
    figures.pauseCount = clock.pauses - countBefore;
    figures.busyUs = device.flashBusyTotalUs() - busyBefore;
    return figures;
}

// key names the load in the RESULT lines (flash_<key>_...).
void print(QTextStream &out, const char *name, const char *key, int bytes, const Figures &f)
{
    // Busy time of the chip can only hide behind the pauses of the write phase.
    const qint64 uncoveredUs = std::max<qint64>(0, f.busyUs - f.writePausesMs * 1000);
    const qint64 requiredUs = f.pausesMs * 1000 + uncoveredUs;
    out << name << ": " << bytes << " bytes, " << (f.finished ? "verified" : "FAILED") << "\n"
        << "  wall time                  " << f.wallUs / 1000.0 << " ms\n"
        << "  requested pauses           " << f.pausesMs << " ms in " << f.pauseCount << " pauses\n"
        << "  modelled flash busy        " << f.busyUs / 1000.0 << " ms, not covered by pauses " << uncoveredUs / 1000.0
        << " ms\n"
        << "  required time              " << requiredUs / 1000.0 << " ms\n"
        << "  wall / required            " << double(f.wallUs) / double(std::max<qint64>(requiredUs, 1)) << "\n";
    const QByteArray prefix = QByteArray("flash_") + key + "_";
    out << resultLine(prefix + "verified", f.finished ? 1 : 0, "bool")
        << resultLine(prefix + "wall", f.wallUs / 1000.0, "ms")
        << resultLine(prefix + "pauses", double(f.pausesMs), "ms")
        << resultLine(prefix + "busy_uncovered", uncoveredUs / 1000.0, "ms")
        << resultLine(prefix + "required", requiredUs / 1000.0, "ms")
        << resultLine(prefix + "ratio", double(f.wallUs) / double(std::max<qint64>(requiredUs, 1)), "x");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    RealClock real;
    PauseCounter clock(real);
    VirtualController device(clock);
    TThread thread(&device, &clock);
    thread.setLevel(1);
    thread.checkDev();
    thread.wait();

    QByteArray dsp(64 * 1024, '\0');
    for (int i = 0; i < dsp.size(); ++i)
        dsp[i] = char((i * 131 + (i >> 8)) & 0xFF);
    const Figures dspFigures =
        measure(thread, clock, device, TThread::MemDsp, [&] { thread.loadDsp(dsp.constData(), quint32(dsp.size())); });
    print(out, "DSP image at 0x00000", "dsp", int(dsp.size()), dspFigures);
    // The same image again, waiting for each page erase by the chip's status instead of the fixed pause.
    const Figures fastFigures = measure(thread, clock, device, TThread::MemDsp, [&] {
        thread.loadDsp(dsp.constData(), quint32(dsp.size()), FlashProgrammer::EraseWait::Poll);
    });
    print(out, "DSP image at 0x00000, status polled after each erase", "dsp_fast", int(dsp.size()), fastFigures);
    const double speedup = fastFigures.finished && dspFigures.finished
                               ? double(dspFigures.wallUs) / double(std::max<qint64>(fastFigures.wallUs, 1))
                               : 0;
    out << "DSP image, fixed pause / status poll: " << speedup << "x\n"
        << resultLine("flash_dsp_fast_speedup", speedup, "x");

    TDev dev{};
    dev.setWord(TDev::IdentityOffset, TDev::ModelLT);
    dev.setWord(TDev::IdentityOffset + 2, TDev::SupportedVersion);
    for (int i = 0; i < TDev::ConfigSize; ++i)
        dev.bytes[TDev::ConfigOffset + i] = quint8(i * 7);
    const Figures devFigures =
        measure(thread, clock, device, TThread::MemDev, [&] { thread.loadDev(dev.bytes, TDev::Size); });
    print(out, "configuration record at 0x70000", "config", TDev::RecordSize, devFigures);
    return 0;
}
