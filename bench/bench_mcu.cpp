// MCU firmware load against the virtual controller on the real clock: how close
// the wall time comes to the reset pauses plus the time the MCU itself is busy.

#include "benchresult.h"
#include "clock.h"
#include "realclock.h"
#include "tmem.h"
#include "tthread.h"
#include "virtualcontroller.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <atomic>

namespace {

constexpr int ImageSize = 64 * 1024;

// Forwards to the real clock, adds up the pauses the link asks for and how
// late the device's busy waits wake up (the operating system's share of the excess).
class PauseCounter final : public Clock
{
public:
    explicit PauseCounter(Clock &inner) : inner(inner) {}

    void sleepMs(int ms) override
    {
        requestedMs += ms;
        inner.sleepMs(ms);
    }
    void sleepUs(qint64 us) override
    {
        QElapsedTimer slept;
        slept.start();
        inner.sleepUs(us);
        lateUs += qMax<qint64>(slept.nsecsElapsed() / 1000 - us, 0);
    }
    qint64 nowUs() const override { return inner.nowUs(); }

    std::atomic<qint64> requestedMs{0};
    std::atomic<qint64> lateUs{0};

private:
    Clock &inner;
};

QByteArray testImage()
{
    QByteArray bytes(ImageSize, '\0');
    for (int i = 0; i < ImageSize; ++i)
        bytes[i] = char((i * 13 + i / 251) & 0xFF);
    return bytes;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    RealClock realClock;
    PauseCounter clock(realClock);
    VirtualController device(clock);
    TThread thread(&device, &clock);
    thread.checkDev();
    thread.wait();

    bool finished = false;
    TMem *record = thread.mem(TThread::MemMcu);
    QObject::connect(
        record, &TMem::Stp, record, [&] { finished = true; }, Qt::DirectConnection);

    const QByteArray image = testImage();
    const qint64 pausesBefore = clock.requestedMs;
    const qint64 lateBefore = clock.lateUs;
    QElapsedTimer wall;
    wall.start();
    thread.loadMcu(image.constData(), quint32(image.size()));
    thread.wait();
    const qint64 wallUs = wall.nsecsElapsed() / 1000;

    const qint64 pausesUs = (clock.requestedMs - pausesBefore) * 1000;
    const qint64 busyUs = device.mcuBusyTotalUs();
    const qint64 neededUs = pausesUs + busyUs;
    out << "MCU load of " << ImageSize << " bytes: " << (finished ? "finished" : "FAILED") << "\n";
    out << "  wall time           " << wallUs / 1000.0 << " ms\n";
    out << "  protocol pauses     " << pausesUs / 1000.0 << " ms\n";
    out << "  MCU busy (modelled) " << busyUs / 1000.0 << " ms\n";
    out << "  ratio wall/needed   " << double(wallUs) / double(neededUs) << " (goal <= 1.05)\n";
    out << "  of the excess, late wake-ups of the busy waits " << (clock.lateUs - lateBefore) / 1000.0 << " ms\n";
    out << resultLine("mcu_finished", finished ? 1 : 0, "bool") << resultLine("mcu_wall", wallUs / 1000.0, "ms")
        << resultLine("mcu_pauses", pausesUs / 1000.0, "ms") << resultLine("mcu_busy", busyUs / 1000.0, "ms")
        << resultLine("mcu_ratio", double(wallUs) / double(neededUs), "x")
        << resultLine("mcu_late_wakeups", (clock.lateUs - lateBefore) / 1000.0, "ms");
    return finished ? 0 : 1;
}
