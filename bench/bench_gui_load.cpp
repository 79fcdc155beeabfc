// The main window under the heaviest load a technician can give it, offscreen on a 1600 x 1000
// screen, maximized, on a virtual controller in real time:
//   - the 11 statistics windows running alone;
//   - then with them 4 oscilloscopes at N = 32768, the trace at 10,000 frames/s with every
//     channel ticked and the display on, and an editor whose spin box a timer keeps changing.
// For each stage it records how late a 5 ms precise timer fires and how busy the GUI thread is,
// and it prints the frames the oscilloscopes and the trace painted and the lines the trace took,
// so runs that differ in cost can be seen to do the same work.
// Options: --model=NT for a T-530NT, --seconds=N for the length of each stage (20).
#include "guimeter.h"
#include "oscilloscope.h"
#include "prompts.h"
#include "realclock.h"
#include "terminalwindow.h"
#include "trace.h"
#include "tracepane.h"
#include "tthread.h"
#include "virtualcontroller.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGraphicsView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
constexpr int TickMs = 5;
constexpr int SampleCount = 32768;
constexpr int EditorStepMs = 100;

// Answers the two dialogs the bench goes through: the model of a new configuration and the service code.
class BenchPrompts : public Prompts
{
public:
    int model = 1;
    QString code;

    int exec(QDialog *dialog) override
    {
        if (auto *box = dialog->findChild<QComboBox *>("boxModel"))
            box->setCurrentIndex(model - 1);
        if (auto *edit = dialog->findChild<QLineEdit *>("eCode"))
            edit->setText(code);
        if (auto *set = dialog->findChild<QPushButton *>("bSet"))
            set->click();
        return dialog->result();
    }
};

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitFor(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// How late a 5 ms precise timer fires: each tick arms the next, and a tick's lateness is the time
// past 5 ms since the one before.
class LagMeter : public QObject
{
public:
    LagMeter()
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setSingleShot(true);
        timer.setInterval(TickMs);
        connect(&timer, &QTimer::timeout, this, [this] {
            lags.push_back(std::max(since.nsecsElapsed() / 1e6 - TickMs, 0.0));
            since.start();
            timer.start();
        });
    }
    void start()
    {
        lags.clear();
        since.start();
        timer.start();
    }
    void stop() { timer.stop(); }
    double percentile(double p) const
    {
        if (lags.empty())
            return 0;
        std::vector<double> sorted = lags;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size())))];
    }
    double worst() const { return lags.empty() ? 0 : *std::max_element(lags.begin(), lags.end()); }
    size_t ticks() const { return lags.size(); }

private:
    QTimer timer;
    QElapsedTimer since;
    std::vector<double> lags;
};

struct Stage
{
    double p50 = 0;
    double p99 = 0;
    double worst = 0;
    double busy = 0;
    double cpu = 0;
    size_t ticks = 0;
    double seconds = 0;
};

Stage measure(int seconds, const std::function<void()> &beforeStart = {})
{
    LagMeter lag;
    GuiMeter::BusyTime busy;
    if (beforeStart)
        beforeStart();
    busy.reset();
    const qint64 cpuBefore = GuiMeter::threadCpuNs();
    QElapsedTimer timer;
    timer.start();
    lag.start();
    runFor(seconds * 1000);
    lag.stop();
    Stage stage;
    stage.seconds = timer.nsecsElapsed() / 1e9;
    stage.busy = busy.nanoseconds() / 1e9 / stage.seconds;
    stage.cpu = (GuiMeter::threadCpuNs() - cpuBefore) / 1e9 / stage.seconds;
    stage.p50 = lag.percentile(0.5);
    stage.p99 = lag.percentile(0.99);
    stage.worst = lag.worst();
    stage.ticks = lag.ticks();
    return stage;
}

void printStage(const char *name, const Stage &stage)
{
    std::printf("%s: %zu ticks of %d ms in %.1f s; late p50 %.2f ms, p99 %.2f ms, max %.2f ms; GUI thread busy "
                "%.3f (CPU %.3f)\n",
                name, stage.ticks, TickMs, stage.seconds, stage.p50, stage.p99, stage.worst, stage.busy, stage.cpu);
}

QStringList statisticsNames()
{
    QStringList names = {"Статистика - Общая", "Статистика - Радио 1", "Статистика - Радио 2"};
    for (int c = 1; c <= 8; ++c)
        names << QString("Статистика - IP Канал %1").arg(c);
    return names;
}

const QStringList ScopeNames = {"Монитор - Сигнал вход 0", "Монитор - Сигнал вход 1", "Монитор - Сигнал выход 0",
                                "Монитор - Сигнал выход 1"};

// The application, timing each event it delivers from the event loop (not those sent while one is
// being handled): the slowest are printed, so a late tick can be traced to what held the thread.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    struct Slow
    {
        double ms;
        QByteArray what;
    };

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (depth > 0 || !timing)
            return QApplication::notify(receiver, event);
        if (event->type() == QEvent::UpdateRequest && receiver->isWidgetType() &&
            static_cast<QWidget *>(receiver)->isWindow())
            ++windowPaints;
        ++depth;
        const int type = event->type();
        QElapsedTimer timer;
        timer.start();
        const qint64 cpuBefore = GuiMeter::threadCpuNs();
        const bool result = QApplication::notify(receiver, event);
        --depth;
        const double ms = timer.nsecsElapsed() / 1e6;
        if (ms >= SlowMs) {
            const double cpuMs = (GuiMeter::threadCpuNs() - cpuBefore) / 1e6;
            const QObject *owner = receiver->parent() ? receiver->parent() : receiver;
            const QWidget *window = owner->isWidgetType() ? static_cast<const QWidget *>(owner)->window() : nullptr;
            slow.push_back({ms, QByteArray::number(cpuMs, 'f', 1) + " ms CPU: " + receiver->metaObject()->className() +
                                    " \"" + receiver->objectName().toUtf8() + "\" of " +
                                    owner->metaObject()->className() +
                                    (window ? " in \"" + window->windowTitle().toUtf8() + "\"" : QByteArray()) +
                                    ", event " + QByteArray::number(type)});
        }
        return result;
    }

    void start()
    {
        slow.clear();
        windowPaints = 0;
        timing = true;
    }
    // Paints of the main window: one a display frame when the windows share them.
    int windowPaints = 0;

    void printSlowest(int most)
    {
        timing = false;
        std::sort(slow.begin(), slow.end(), [](const Slow &a, const Slow &b) { return a.ms > b.ms; });
        std::printf("  %zu events took %.0f ms or more%s\n", slow.size(), SlowMs, slow.empty() ? "" : "; the slowest:");
        for (size_t i = 0; i < slow.size() && int(i) < most; ++i)
            std::printf("    %.1f ms %s\n", slow[i].ms, slow[i].what.constData());
    }

private:
    static constexpr double SlowMs = 4;
    int depth = 0;
    bool timing = false;
    std::vector<Slow> slow;
};

// A 1600 x 1000 screen for the offscreen platform, unless the caller chose another platform or
// gave the offscreen one a configuration of its own.
void offscreenScreen(const QTemporaryDir &dir)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen")
        return;
    const QString path = dir.filePath("screen.json");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1600, "height": 1000,
                       "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        file.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toLocal8Bit());
    }
}

QWidget *child(TerminalWindow &window, const QString &title)
{
    for (QMdiSubWindow *sub : window.findChild<QMdiArea *>("mdiArea")->subWindowList()) {
        if (sub->widget() && sub->widget()->windowTitle() == title)
            return sub->widget();
    }
    return nullptr;
}

QWidget *open(TerminalWindow &window, const QString &name)
{
    window.openWin(name);
    QWidget *opened = child(window, name);
    if (!opened)
        std::fprintf(stderr, "no window %s\n", qUtf8Printable(name));
    return opened;
}
} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    offscreenScreen(dir);
    GuiMeter::prepare();
    TimedApplication app(argc, argv);
    QCoreApplication::setOrganizationName("OOO NPF KORA");
    QCoreApplication::setApplicationName("Terminal T-530A bench");
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());

    bool nt = false;
    int seconds = 20;
    for (const QString &argument : QCoreApplication::arguments().mid(1)) {
        if (argument == "--model=NT")
            nt = true;
        else if (argument.startsWith("--seconds="))
            seconds = std::max(argument.mid(10).toInt(), 1);
    }

    RealClock clock;
    VirtualOptions options;
    options.model = nt ? 0x0401 : 0x0400;
    options.traceFrameRate = 10000;
    VirtualController device(clock, options);
    BenchPrompts prompts;
    auto *window = new TerminalWindow(&device, &clock);
    window->setPrompts(&prompts);
    window->showMaximized();
    if (!waitFor([window] { return window->windowHandle() && window->windowHandle()->isExposed(); }) ||
        !waitFor([window] { return window->isConnected(); })) {
        std::fprintf(stderr, "the main window did not come up connected\n");
        return 1;
    }
    prompts.model = nt ? 2 : 1;
    window->create();
    prompts.code = "Sniff_Opening";
    window->service();
    auto *mdi = window->findChild<QMdiArea *>("mdiArea");
    std::printf("main window %dx%d, MDI area %dx%d, model %s, %d s a stage\n", window->width(), window->height(),
                mdi->width(), mdi->height(), nt ? "T-530NT" : "T-530LT", seconds);

    // The statistics windows alone.
    std::vector<QWidget *> statistics;
    for (const QString &name : statisticsNames()) {
        if (QWidget *w = open(*window, name)) {
            w->findChild<QPushButton *>("bTest")->click();
            statistics.push_back(w);
        }
    }
    mdi->tileSubWindows();
    runFor(1500);
    app.start();
    const Stage alone = measure(seconds);
    printStage("statistics windows alone", alone);
    std::printf("  main window painted %.1f times/s\n", app.windowPaints / alone.seconds);
    app.printSlowest(8);

    // Everything.
    std::vector<Oscilloscope *> scopes;
    std::vector<std::unique_ptr<GuiMeter::PaintCounter>> scopePaints;
    for (const QString &name : ScopeNames) {
        if (auto *scope = qobject_cast<Oscilloscope *>(open(*window, name))) {
            scope->findChild<QSpinBox *>("spinSize")->setValue(SampleCount);
            scope->findChild<QPushButton *>("bRun")->click();
            scopes.push_back(scope);
            scopePaints.push_back(std::make_unique<GuiMeter::PaintCounter>(
                scope->findChild<QGraphicsView *>("graphicsView")->viewport()));
        }
    }
    auto *trace = qobject_cast<Trace *>(open(*window, "Монитор - Трассировка"));
    TracePane *pane = trace ? trace->findChild<TracePane *>("textLog") : nullptr;
    if (!pane)
        return 1;
    for (const char *box : {"chkRxB", "chkTxB", "chkRxL", "chkTxL", "chkDisplay"})
        trace->findChild<QCheckBox *>(box)->setChecked(true);
    GuiMeter::PaintCounter tracePaints(pane->viewport());
    trace->findChild<QPushButton *>("bRun")->click();

    QWidget *editor = open(*window, "Сеть - IP Канал 2");
    QSpinBox *spin = editor ? editor->findChild<QSpinBox *>() : nullptr;
    QTimer editing;
    int edits = 0;
    if (spin) {
        QObject::connect(&editing, &QTimer::timeout, spin, [spin, &edits] {
            // Up and down again, as a user trying values would.
            if (++edits % 2)
                spin->stepUp();
            else
                spin->stepDown();
        });
    }
    // The oscilloscopes in a square on the left, the trace on the right with the editor under it; no window
    // covers another, and where the oscilloscopes need more room than the area has, the area scrolls. The
    // statistics windows stay tiled underneath, showing where these leave room.
    const int w = mdi->viewport()->width();
    const int h = mdi->viewport()->height();
    QSize cell(w / 3, h / 2);
    for (Oscilloscope *scope : scopes)
        cell = cell.expandedTo(scope->parentWidget()->minimumSizeHint());
    for (size_t i = 0; i < scopes.size(); ++i)
        scopes[i]->parentWidget()->setGeometry(int(i % 2) * cell.width(), int(i / 2) * cell.height(), cell.width(),
                                               cell.height());
    const int right = std::max(2 * w / 3, 2 * cell.width());
    const int editorHeight = editor ? editor->parentWidget()->height() : 0;
    trace->parentWidget()->setGeometry(right, 0, w / 3, std::max(h - editorHeight, h / 2));
    if (editor)
        editor->parentWidget()->move(right, trace->parentWidget()->geometry().bottom() + 1);
    std::vector<QWidget *> placed;
    for (Oscilloscope *scope : scopes)
        placed.push_back(scope->parentWidget());
    placed.push_back(trace->parentWidget());
    if (editor)
        placed.push_back(editor->parentWidget());
    int overlaps = 0;
    for (size_t i = 0; i < placed.size(); ++i) {
        for (size_t j = i + 1; j < placed.size(); ++j)
            overlaps += placed[i]->geometry().intersects(placed[j]->geometry());
    }
    std::printf("oscilloscopes %dx%d each, trace %dx%d, %d of these windows overlapping\n", cell.width(), cell.height(),
                trace->parentWidget()->width(), trace->parentWidget()->height(), overlaps);
    runFor(2000);

    qint64 linesBefore = 0;
    std::vector<qint64> samplesBefore;
    const Stage full = measure(seconds, [&] {
        for (auto &paints : scopePaints)
            paints->count = 0;
        tracePaints.count = 0;
        linesBefore = pane->lines().newestSerial();
        for (Oscilloscope *scope : scopes)
            samplesBefore.push_back(scope->capture().total());
        edits = 0;
        editing.start(EditorStepMs);
        app.start();
    });
    editing.stop();
    printStage("full load", full);
    std::printf("  main window painted %.1f times/s\n", app.windowPaints / full.seconds);
    app.printSlowest(8);
    for (size_t i = 0; i < scopes.size(); ++i) {
        std::printf("  %s: %.1f frames painted/s, %.0f samples/s taken, view %dx%d\n",
                    qUtf8Printable(scopes[i]->windowTitle()), scopePaints[i]->count / full.seconds,
                    (scopes[i]->capture().total() - samplesBefore[i]) / full.seconds,
                    scopes[i]->findChild<QGraphicsView *>("graphicsView")->viewport()->width(),
                    scopes[i]->findChild<QGraphicsView *>("graphicsView")->viewport()->height());
    }
    const double lines = double(pane->lines().newestSerial() - linesBefore);
    std::printf("  trace: %.1f frames painted/s, %.0f lines/s shown, %d lines held, %d rows in view\n",
                tracePaints.count / full.seconds, lines / full.seconds, pane->lineCount(),
                pane->viewport()->height() / std::max(pane->fontMetrics().lineSpacing(), 1));
    std::printf("  editor: %d values set in %s\n", edits, spin ? qUtf8Printable(spin->objectName()) : "(none)");
    std::printf("goals: p99 <= 4 ms, max <= 16 ms, busy <= 0.10\n");

    GuiMeter::result("gui_lag_p99_ms", full.p99, "ms");
    GuiMeter::result("gui_lag_max_ms", std::max(full.worst, alone.worst), "ms");
    GuiMeter::result("gui_busy_full", full.busy, "share");
    GuiMeter::result("gui_busy_statistics", alone.busy, "share");
    GuiMeter::result("gui_trace_lines_per_s", lines / full.seconds, "lines/s");

    delete window;
    return 0;
}
