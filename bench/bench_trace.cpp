// The trace window fed the way the worker feeds it (frames pushed into the
// trace queue under the trace gate, traceRdy when the window has caught up),
// offscreen with the window shown and exposed:
//   - memory per line the pane holds;
//   - the cost of a line when the pane holds a million lines against a thousand;
//   - the time a filter takes to go through a million lines held;
//   - lines a second the window takes with the display on;
//   - frames lost between a virtual controller sending 10,000 frames a second
//     for 10 s and the log file, with the trace alone and with four
//     oscilloscopes running at the controller's own monitor rate, and at
//     10,000 monitor frames a second (more than USB full speed carries).
#include "fakeclock.h"
#include "gatepermit.h"
#include "guimeter.h"
#include "oscilloscope.h"
#include "prompts.h"
#include "realclock.h"
#include "trace.h"
#include "tracefilter.h"
#include "tracepane.h"
#include "tracesource.h"
#include "tthread.h"
#include "virtualcontroller.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTime>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {
// Frames as the virtual controller captures them on all four channels.
std::vector<QByteArray> sampleFrames(int n)
{
    FakeClock clock;
    TraceSource source(clock);
    source.setFrameRate(10000);
    source.setMask(0x0F);
    std::vector<QByteArray> frames;
    while (int(frames.size()) < n) {
        clock.advanceUs(100);
        frames.push_back(source.takeFrame(clock.nowUs()));
    }
    return frames;
}

class LogPrompts : public Prompts
{
public:
    explicit LogPrompts(QString path) : path(std::move(path)) {}

protected:
    QString askSaveFileName(QWidget *, const QString &, const QString &, const QString &, QString *) override
    {
        return path;
    }

private:
    QString path;
};

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void showExposed(QWidget &window)
{
    window.resize(800, 500);
    window.show();
    QElapsedTimer waited;
    waited.start();
    while ((!window.windowHandle() || !window.windowHandle()->isExposed()) && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// Pushes a frame as the worker does; false when the queue has no room.
bool pushFrame(TThread &thread, const QByteArray &frame, bool *announce)
{
    const GatePermit writer(thread.traceGate(), TThread::TracePermits);
    const bool taken = thread.trace()->push(quint32(QTime::currentTime().msecsSinceStartOfDay()),
                                            reinterpret_cast<const quint8 *>(frame.constData()), int(frame.size()));
    *announce = thread.trace()->announce();
    return taken;
}

// The window on a worker whose link stays closed: its trace switch goes nowhere, the bench plays the device.
struct Bench
{
    Bench()
    {
        showExposed(window);
        window.findChild<QPushButton *>("bRun")->setChecked(true);
        runFor(50);
    }
    TracePane *pane() const { return window.findChild<TracePane *>("textLog"); }
    qint64 linesAdded() const { return pane()->lines().newestSerial() + 1; }

    // Feeds count frames in batches from this thread and lets the window take and show them; the time it took.
    qint64 feedNs(const std::vector<QByteArray> &frames, int count)
    {
        QElapsedTimer timer;
        timer.start();
        const qint64 target = linesAdded() + count;
        int next = 0;
        while (linesAdded() < target) {
            bool announce = false;
            for (int i = 0; i < 5000 && next < count; ++i, ++next)
                pushFrame(thread, frames[next % frames.size()], &announce);
            emit thread.traceRdy(thread.trace());
            QCoreApplication::processEvents();
        }
        runFor(2 * TracePane::RefreshMs);
        return timer.nsecsElapsed() - 2 * TracePane::RefreshMs * 1000000LL;
    }

    RealClock clock;
    VirtualController device{clock};
    TThread thread{&device, &clock};
    Prompts prompts;
    Trace window{nullptr, &thread, true, prompts};
};

void bytesPerLineAndCostRatio(const std::vector<QByteArray> &frames)
{
    Bench bench;
    TracePane *pane = bench.pane();
    constexpr int Held = 1000000;
    const qint64 before = GuiMeter::residentBytes();
    for (int i = 0; i < Held; ++i) {
        const QByteArray &frame = frames[i % frames.size()];
        pane->addFrame(0, reinterpret_cast<const quint8 *>(frame.constData()), int(frame.size()));
    }
    const qint64 after = GuiMeter::residentBytes();
    const double perLine = double(after - before) / Held;
    std::printf("pane holding %d lines: %.1f MB more resident, %.1f bytes a line (goal: <= 100)\n", pane->lineCount(),
                (after - before) / 1e6, perLine);
    GuiMeter::result("trace_bytes_per_line", perLine, "bytes");

    // A filter is set while the user types: it has to go through every line held between two keystrokes.
    auto filterMs = [&](const TraceFilter &filter) {
        QElapsedTimer timer;
        timer.start();
        pane->setFilter(filter);
        const double ms = timer.nsecsElapsed() / 1e6;
        pane->setFilter(TraceFilter());
        return ms;
    };
    const double byChannel = filterMs(TraceFilter(0x04, {}));
    const double byBytes = filterMs(TraceFilter(TraceFilter::AllChannels, QByteArray::fromHex("0102")));
    std::printf("filtering %d lines: by channel %.0f ms, by two bytes %.0f ms (goal: <= 200)\n", pane->lineCount(),
                byChannel, byBytes);
    GuiMeter::result("trace_filter_1m_ms", std::max(byChannel, byBytes), "ms");

    // The same lines through the window, best of three, with a million lines held and with a thousand.
    constexpr int Lines = 100000;
    auto cost = [&](int held) {
        qint64 best = std::numeric_limits<qint64>::max();
        for (int round = 0; round < 3; ++round) {
            pane->clear();
            for (int i = 0; i < held; ++i) {
                const QByteArray &frame = frames[i % frames.size()];
                pane->addFrame(0, reinterpret_cast<const quint8 *>(frame.constData()), int(frame.size()));
            }
            runFor(2 * TracePane::RefreshMs);
            best = std::min(best, bench.feedNs(frames, Lines));
        }
        return double(best) / Lines;
    };
    const double small = cost(1000);
    const double large = cost(Held);
    std::printf("a line costs %.0f ns with 1,000 lines held, %.0f ns with 1,000,000 held: ratio %.2f (goal: <= 1.2)\n",
                small, large, large / small);
    GuiMeter::result("trace_cost_ratio_1m", large / small, "ratio");
}

void linesPerSecond(const std::vector<QByteArray> &frames)
{
    Bench bench;
    GuiMeter::PaintCounter paints(bench.pane()->viewport());
    std::atomic<bool> stop = false;
    std::thread feeder([&] {
        size_t next = 0;
        while (!stop) {
            bool announce = false;
            // Kept below the queue's room: the window's own pace is measured, not drops.
            if (bench.thread.trace()->size() > 20000) {
                std::this_thread::yield();
                continue;
            }
            pushFrame(bench.thread, frames[next++ % frames.size()], &announce);
            if (announce)
                emit bench.thread.traceRdy(bench.thread.trace());
        }
    });
    runFor(500);
    const qint64 before = bench.linesAdded();
    paints.count = 0;
    QElapsedTimer timer;
    timer.start();
    runFor(5000);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double rate = (bench.linesAdded() - before) / seconds;
    stop = true;
    feeder.join();
    std::printf("display on: %.0f lines/s shown, %.1f frames painted/s (goal: 50,000 lines/s)\n", rate,
                paints.count / seconds);
    GuiMeter::result("trace_lines_per_s", rate, "lines/s");
}

// The trace window logging a virtual controller that sends 10,000 frames a second for 10 s, alone or
// with oscilloscopes running on as many monitor channels, at the controller's own rate or at
// monitorFrameRate frames a second each.
void lostFramesAt10k(int scopeCount, const char *resultName, int monitorFrameRate = 0)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("trace.log");
    RealClock clock;
    VirtualOptions options;
    options.traceFrameRate = 10000;
    options.monitorFrameRate = monitorFrameRate;
    VirtualController device(clock, options);
    TThread thread(&device, &clock);
    thread.setLevel(1);
    thread.checkDev();
    thread.wait();
    QCoreApplication::processEvents();
    LogPrompts prompts(path);
    std::vector<std::unique_ptr<Oscilloscope>> scopes;
    for (int c = 0; c < scopeCount; ++c) {
        scopes.push_back(std::make_unique<Oscilloscope>(nullptr, &thread, quint16(c), true, prompts));
        showExposed(*scopes.back());
        scopes.back()->findChild<QPushButton *>("bRun")->setChecked(true);
    }
    Trace window(nullptr, &thread, true, prompts);
    showExposed(window);
    for (const char *box : {"chkRxB", "chkTxB", "chkRxL", "chkTxL", "chkFile"})
        window.findChild<QCheckBox *>(box)->setChecked(true);
    auto *pane = window.findChild<TracePane *>("textLog");
    GuiMeter::BusyTime busy;
    QElapsedTimer timer;
    timer.start();
    window.findChild<QPushButton *>("bRun")->setChecked(true);
    runFor(10000);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double busyShare = double(busy.nanoseconds()) / double(timer.nsecsElapsed());
    const double linesPerSecond = (pane->lines().newestSerial() + 1) / seconds;
    // The controller stops capturing; everything it captured is fetched and logged before the stop.
    device.setTraceQuiet(true);
    qint64 lines = -1;
    while (lines != pane->lines().newestSerial()) {
        lines = pane->lines().newestSerial();
        runFor(300);
    }
    const qint64 captured = device.traceFramesCaptured();
    const qint64 lostByController = device.traceFramesLost();
    window.findChild<QPushButton *>("bRun")->setChecked(false);
    qint64 samples = 0;
    for (auto &scope : scopes) {
        scope->findChild<QPushButton *>("bRun")->setChecked(false);
        samples += scope->capture().total();
    }

    QFile log(path);
    qint64 logged = 0;
    qint64 dropLines = 0;
    if (log.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : log.readAll().split('\n')) {
            if (line.contains("потеряно"))
                ++dropLines;
            else if (!line.isEmpty())
                ++logged;
        }
    }
    const QByteArray monitorRate =
        monitorFrameRate > 0 ? " at " + QByteArray::number(monitorFrameRate) + " monitor frames/s each" : "";
    std::printf("10,000 frames/s for 10 s, %d oscilloscopes running%s: %lld captured, %lld in the log, %lld lost by "
                "the controller's FIFO, %lld drop lines, %.0f lines/s in the window; GUI thread busy %.3f (goal: 0 "
                "lost)\n",
                scopeCount, monitorRate.constData(), captured, logged, lostByController, dropLines, linesPerSecond,
                busyShare);
    if (scopeCount > 0) {
        std::printf("  the oscilloscopes took %lld samples, %.0f a second each; the controller lost %lld monitor "
                    "frames\n",
                    samples, samples / seconds / scopeCount, qint64(device.monitorFramesLost()));
    }
    GuiMeter::result(resultName, double(captured - logged), "frames");
}
} // namespace

int main(int argc, char **argv)
{
    GuiMeter::prepare();
    QApplication app(argc, argv);
    const std::vector<QByteArray> frames = sampleFrames(4096);
    bytesPerLineAndCostRatio(frames);
    linesPerSecond(frames);
    lostFramesAt10k(0, "trace_lost_frames_10k");
    lostFramesAt10k(4, "trace_lost_frames_10k_with_scopes");
    lostFramesAt10k(4, "trace_lost_frames_10k_with_fast_scopes", 10000);
    std::printf("resident memory %.1f MB\n", GuiMeter::residentBytes() / 1e6);
    return 0;
}
