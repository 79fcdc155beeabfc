// Oscilloscope windows fed the way the worker feeds them: a thread hands
// blocks over into a channel's queue of the monitor record under all permits
// of the monitor gate and signals monitorRdy when the window has caught up.
// Offscreen, with the windows shown and exposed.
//   - the most samples one window at N = 32768 takes in a second, handed a
//     block whenever it has taken the one before;
//   - four windows at N = 32768, each fed 80,000 samples a second: the GUI
//     thread's busy share, the frames each window paints a second, and the
//     blocks lost because a window's queue was full.
#include "gatepermit.h"
#include "guimeter.h"
#include "oscilloscope.h"
#include "prompts.h"
#include "realclock.h"
#include "sweepitem.h"
#include "tthread.h"
#include "virtualcontroller.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGraphicsView>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <thread>

namespace {
constexpr int SampleCount = 32768;
constexpr int BlockSamples = 255;

// One block of a tone as the worker stores it: each 16-bit half in host order, high half first.
TMonChannel toneBlock(int channel)
{
    TMonChannel slot{};
    for (int i = 0; i < BlockSamples; ++i) {
        const double phase = 2 * std::numbers::pi * (channel + 1) * i / BlockSamples;
        const auto value = quint32(qint32(std::lround(0.8 * 2147483647.0 * std::sin(phase))));
        slot.samples[2 * i] = quint16(value >> 16);
        slot.samples[2 * i + 1] = quint16(value);
    }
    slot.count = 4 * BlockSamples;
    return slot;
}

// Hands a block over for a channel as the worker does; with waitForReader it first waits until the
// window has taken every block before. Returns false when the block could not be handed over: the
// window is still behind (waitForReader), or the channel's queue was full and the block is lost.
bool writeBlock(TThread &thread, int channel, const TMonChannel &block, bool waitForReader)
{
    bool pushed = false;
    bool announce = false;
    {
        const GatePermit writer(thread.monitorGate(), TThread::MonitorPermits);
        TMon *mon = thread.monitor();
        if (waitForReader && mon->size(channel) != 0)
            return false;
        pushed = mon->push(channel, block);
        announce = pushed && mon->announce(channel);
    }
    if (announce)
        emit thread.monitorRdy(thread.monitor());
    return pushed;
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

std::unique_ptr<Oscilloscope> showScope(TThread &thread, int channel, QPoint at)
{
    // The benchmark saves nothing: no dialog is ever asked for.
    static Prompts prompts;
    auto scope = std::make_unique<Oscilloscope>(nullptr, &thread, quint16(channel), true, prompts);
    scope->setWindowTitle(QString("Oscilloscope %1").arg(channel));
    scope->resize(640, 480);
    scope->move(at);
    scope->show();
    QElapsedTimer waited;
    waited.start();
    while (!scope->windowHandle() || !scope->windowHandle()->isExposed()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (waited.elapsed() > 5000)
            break;
    }
    scope->findChild<QSpinBox *>("spinSize")->setValue(SampleCount);
    scope->findChild<QPushButton *>("bRun")->setChecked(true);
    runFor(100);
    return scope;
}

void mostSamplesOneWindow(TThread &thread)
{
    auto scope = showScope(thread, 0, {0, 0});
    GuiMeter::PaintCounter paints(scope->findChild<QGraphicsView *>("graphicsView")->viewport());
    const TMonChannel block = toneBlock(0);
    std::atomic<bool> stop = false;
    std::atomic<qint64> blocks = 0;
    std::thread feeder([&] {
        while (!stop) {
            if (writeBlock(thread, 0, block, true))
                ++blocks;
            else
                std::this_thread::yield();
        }
    });
    constexpr int Ms = 5000;
    QElapsedTimer timer;
    timer.start();
    runFor(Ms);
    stop = true;
    feeder.join();
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double samplesPerSecond = double(blocks) * BlockSamples / seconds;
    std::printf("one window, N = %d: %.0f samples/s taken, a block whenever the one before was taken; %.1f frames "
                "painted/s (goal: 1,000,000 samples/s)\n",
                SampleCount, samplesPerSecond, paints.count / seconds);
    GuiMeter::result("scope_samples_per_s_max", samplesPerSecond, "samples/s");
}

void fourWindowsAt80k(TThread &thread)
{
    constexpr double SamplesPerSecond = 80000;
    std::vector<std::unique_ptr<Oscilloscope>> scopes;
    std::vector<std::unique_ptr<GuiMeter::PaintCounter>> paints;
    for (int c = 0; c < 4; ++c) {
        scopes.push_back(showScope(thread, c, {(c % 2) * 650, (c / 2) * 500}));
        paints.push_back(std::make_unique<GuiMeter::PaintCounter>(
            scopes.back()->findChild<QGraphicsView *>("graphicsView")->viewport()));
    }
    std::array<TMonChannel, 4> blocks;
    for (int c = 0; c < 4; ++c)
        blocks[c] = toneBlock(c);

    GuiMeter::BusyTime busy;
    std::atomic<bool> stop = false;
    std::atomic<qint64> written = 0;
    std::atomic<qint64> lost = 0;
    // Blocks in the order a controller sends them, the channels taking turns, each at its due time.
    std::thread feeder([&] {
        QElapsedTimer clock;
        clock.start();
        const double blockNs = 1e9 * BlockSamples / SamplesPerSecond / 4;
        qint64 next = 0;
        while (!stop) {
            const qint64 due = qint64(clock.nsecsElapsed() / blockNs);
            if (next >= due) {
                std::this_thread::sleep_for(std::chrono::nanoseconds(qint64(blockNs / 2)));
                continue;
            }
            const int c = int(next % 4);
            if (!writeBlock(thread, c, blocks[c], false))
                ++lost;
            ++next;
            ++written;
        }
    });
    runFor(500);
    for (auto &counter : paints)
        counter->count = 0;
    busy.reset();
    const qint64 cpuBefore = GuiMeter::threadCpuNs();
    const qint64 writtenBefore = written;
    const qint64 lostBefore = lost;
    constexpr int Ms = 10000;
    QElapsedTimer timer;
    timer.start();
    runFor(Ms);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double busyShare = busy.nanoseconds() / 1e9 / seconds;
    const double cpuShare = (GuiMeter::threadCpuNs() - cpuBefore) / 1e9 / seconds;
    stop = true;
    feeder.join();

    double slowest = 1e9;
    for (int c = 0; c < 4; ++c) {
        const double fps = paints[c]->count / seconds;
        slowest = std::min(slowest, fps);
        std::printf("window %d: %.1f frames painted/s, %d samples in its sweep\n", c, fps,
                    scopes[c]->sweep().segmentCount());
    }
    const qint64 blocksFed = written - writtenBefore;
    const qint64 blocksLost = lost - lostBefore;
    std::printf("four windows, N = %d, 80,000 samples/s each: GUI thread busy %.3f of the time (CPU %.3f); %lld "
                "blocks fed, %lld lost (goals: busy <= 0.5, >= 25 frames/s per window, 0 lost)\n",
                SampleCount, busyShare, cpuShare, blocksFed, blocksLost);
    GuiMeter::result("scope_gui_busy_4x80k", busyShare, "share");
    GuiMeter::result("scope_fps_4x80k", slowest, "frames/s");
    GuiMeter::result("monitor_lost_blocks_4x80k", double(blocksLost), "blocks");
}
} // namespace

int main(int argc, char **argv)
{
    GuiMeter::prepare();
    QApplication app(argc, argv);
    // A worker whose link stays closed: the windows' monitor switches go nowhere, the feeder plays the device.
    RealClock clock;
    VirtualController device(clock);
    TThread thread(&device, &clock);
    mostSamplesOneWindow(thread);
    fourWindowsAt80k(thread);
    std::printf("resident memory %.1f MB\n", GuiMeter::residentBytes() / 1e6);
    return 0;
}
