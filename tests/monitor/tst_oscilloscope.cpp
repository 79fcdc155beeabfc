/*
 * Exercises the oscilloscope window against a virtual controller running in simulated time.
 * ScopeRig builds the clock, controller, worker thread, scripted prompts and a shown window, in
 * that order. Tests put sample blocks on the thread's monitor queue under the monitor gate, the
 * way the worker does, and emit monitorRdy. They then check the sweep item, the capture, the box
 * titles, the grid items in the scene and the files written. With the link open, the worker really
 * talks to the controller, and tests read back the commands the controller received.
 * ScriptedPrompts supplies the file names the dialogs return and records each dialog and warning
 * shown.
 */
#include "csvwriter.h"
#include "fakeclock.h"
#include "filesizelimit.h"
#include "frameclock.h"
#include "gatepermit.h"
#include "monitorsamples.h"
#include "mygraphicsview.h"
#include "oscilloscope.h"
#include "scriptedprompts.h"
#include "sweepitem.h"
#include "tthread.h"
#include "virtualcontroller.h"
#include "wavwriter.h"

#include <QAction>
#include <QClipboard>
#include <QDial>
#include <QDir>
#include <QFile>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cmath>
#include <memory>

namespace {
// Open makes the rig call checkDev and wait for the worker before the window is built. Closed
// leaves the worker silent, so only fed samples arrive.
enum class Link { Closed, Open };

// An oscilloscope on one channel of a virtual controller in simulated time. While the link is
// closed the worker sends nothing, and the samples are only those a test feeds.
struct ScopeRig
{
    // The fixture is built in its constructor. QVERIFY returns from the constructor on failure and
    // reports it to the running test.
    explicit ScopeRig(quint16 channel = 0, Link link = Link::Closed)
    {
        // Only an open link has the worker check the device. Waiting on the thread and then
        // processing events lets its queued signals reach the main thread before the window
        // exists.
        if (link == Link::Open) {
            thread.checkDev();
            thread.wait();
            QCoreApplication::processEvents();
        }
        // The fourth argument, true, leaves bRun enabled. formAsBuilt shows that false disables
        // it.
        window = std::make_unique<Oscilloscope>(nullptr, &thread, channel, true, prompts);
        // The window is resized, shown and waited on until exposed, so the viewport has a real
        // size before the first fit.
        window->resize(640, 480);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The first fit comes once the window is shown.
        QCoreApplication::processEvents();
    }

    // Queues a block of samples for a channel as the worker does (each half in host order) and signals.
    void feed(quint16 channel, const QList<qint32> &samples, int count = -1)
    {
        // The permit taken in queue is released by the time it returns, so monitorRdy is emitted
        // with the gate free.
        queue(channel, samples, count);
        emit thread.monitorRdy(thread.monitor());
    }
    void queue(quint16 channel, const QList<qint32> &samples, int count = -1)
    {
        // Each qint32 becomes two quint16 words, high half first. For example, 0x12345678 becomes
        // samples[0] = 0x1234 and samples[1] = 0x5678.
        TMonChannel block{};
        for (int i = 0; i < samples.size(); ++i) {
            const quint32 value = quint32(samples[i]);
            block.samples[2 * i] = quint16(value >> 16);
            block.samples[2 * i + 1] = quint16(value);
        }
        // By default, count is four per sample, so five samples give 20. A caller may pass a
        // smaller count, as smallCountsConsumedWithoutDrawing does with 1 to 3, less than one
        // sample's worth.
        block.count = quint16(count < 0 ? 4 * samples.size() : count);
        // MonitorPermits are held on the monitor gate while pushing, as the worker does. They are
        // released when the writer goes out of scope at the end of queue.
        const GatePermit writer(thread.monitorGate(), TThread::MonitorPermits);
        thread.monitor()->push(channel, block);
    }
    // Returns how many blocks are still queued for the channel. The tests use 0 to mean the window
    // took everything.
    int waiting(quint16 channel) { return thread.monitor()->size(channel); }

    // Checking bRun is how a user starts the window, and it goes through the same toggled
    // handling.
    void run() { child<QPushButton>("bRun")->setChecked(true); }
    // Any number of samples, in blocks as the controller sends them.
    void feedBlocks(const QList<qint32> &samples)
    {
        // The samples are split into chunks of MaxSamples, and mid clamps the last chunk. For 2 *
        // MaxSamples + 1 samples, there are three feeds and the last holds one sample.
        for (qsizetype at = 0; at < samples.size(); at += MonitorSamples::MaxSamples)
            feed(0, samples.mid(at, MonitorSamples::MaxSamples));
    }
    void trigger(const char *action) { child<QAction>(action)->trigger(); }
    const SweepItem &sweep() const { return window->sweep(); }
    QString title(const char *box) const { return child<QGroupBox>(box)->title(); }
    // Looks a child up by object name. It returns nullptr when no child of that type and name
    // exists.
    template <typename T> T *child(const char *name) const { return window->findChild<T *>(name); }
    MyGraphicsView *view() const { return child<MyGraphicsView>("graphicsView"); }

    // Collects, in the order the controller received them, the commands with Id 10.
    // startAndStopSwitchTheChannel expects Op 1 after starting and Op 0 after stopping, with Ch
    // set to the window's channel.
    QList<Pkt> monitorSwitches() const
    {
        QList<Pkt> switches;
        for (const Pkt &command : device.commands()) {
            if (command.Id == 10)
                switches.append(command);
        }
        return switches;
    }

    // Members are initialised in declaration order. The clock must come before the device that
    // takes it, and both before the thread that takes their addresses.
    FakeClock clock;
    VirtualController device{clock};
    TThread thread{&device, &clock};
    ScriptedPrompts prompts;
    // The window is declared last, so it is destroyed first, while the thread, device and prompts
    // it uses still exist.
    std::unique_ptr<Oscilloscope> window;
};

// Sample i is (first + i) * 1000, so ramp(3, 100) gives 100000, 101000, 102000. Each step of 1000
// makes missing or repeated samples visible in comparisons.
QList<qint32> ramp(int n, int first = 0)
{
    QList<qint32> samples;
    for (int i = 0; i < n; ++i)
        samples.append(qint32((first + i) * 1000));
    return samples;
}

// Copies every segment of the sweep, so two sweeps can be compared as lists.
QList<QLineF> segmentsOf(const SweepItem &sweep)
{
    QList<QLineF> segments;
    for (int j = 0; j < sweep.segmentCount(); ++j)
        segments.append(sweep.segment(j));
    return segments;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so checks on a missing file fail on content
    // rather than crash.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Maps a sample to scene y on the 0 to 2 scene height. 2147483647 gives 0 at the top, 0 gives 1 in
// the middle, and -2147483647 gives 2 at the bottom.
double yOf(qint32 sample)
{
    return 1.0 - sample / 2147483647.0;
}

// Counts the scene's items of type T by dynamic_cast. Each match adds one, since a true comparison
// converts to 1.
template <typename T> int itemsOf(QGraphicsScene *scene)
{
    int n = 0;
    for (QGraphicsItem *item : scene->items())
        n += dynamic_cast<T *>(item) != nullptr;
    return n;
}
} // namespace

// Each slot is one Qt Test function. A slot ending in _data supplies the rows for the slot of the
// same name.
class TestOscilloscope : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formAsBuilt();
    void wholeSceneAtDialOneAndMultiplierOne();
    void startAndStopSwitchTheChannel();
    void connectionLossStops();
    void samplesDrawnWithTheirHalvesExchanged();
    void smallCountsConsumedWithoutDrawing_data();
    void smallCountsConsumedWithoutDrawing();
    void nothingTakenWhileStopped();
    void sweepOverwritesInPlace();
    void oneSampleWide();
    void loweringTheSampleCountWhileRunning();
    void lowestSampleJustBelowTheBottom();
    void fourWindowsReadTheirOwnChannels();
    void everyBlockWaitingIsTaken();
    void blocksBeforeStopBelongToTheCapture();
    void dialsAndMultipliers();
    void lostCheckIsIgnored();
    void gridRebuiltOnZoomAndScroll();
    void labelDecimalsStayWithinRange();
    void unusableZoomIsSkipped_data();
    void unusableZoomIsSkipped();
    void emptyViewportKeepsTheView();
    void contextMenuFits();
    void liveSamplesFromTheController();
    void closingWhileRunningSwitchesOff();
    void freezeStillsThePictureWhileCaptureGoesOn_data();
    void freezeStillsThePictureWhileCaptureGoesOn();
    void startAndResetBeginANewCapture();
    void aNewSampleCountKeepsTheCapture();
    void savedSamplesAreTheCapture_data();
    void savedSamplesAreTheCapture();
    void nothingCapturedOrCancelledWritesNothing();
    void failedSaveWarnsAndWritesNothing_data();
    void failedSaveWarnsAndWritesNothing();
    void pictureSavedAndCopied();
    void fitsItsViewAfterResize_data();
    void fitsItsViewAfterResize();
    void fitsWhenArrangedInTheMainWindow();
    void gridLabelsNeverOverlap_data();
    void gridLabelsNeverOverlap();
    void controlsReadableAtTheSmallestSize();
    void runningWindowsShareOneBeat();
    void aSweepGoingRoundRepaintsTwoStrips();
};

// Checks the defaults of the form as built: spin box range and value, dial ranges and steps,
// checked multipliers, view colours, drag mode, and a scene as wide as the default 1000 samples
// and 2.0 high.
void TestOscilloscope::formAsBuilt()
{
    ScopeRig rig;
    auto *size = rig.child<QSpinBox>("spinSize");
    QCOMPARE(size->minimum(), 1);
    QCOMPARE(size->maximum(), 32768);
    QCOMPARE(size->value(), 1000);
    for (const char *name : {"dialX", "dialY"}) {
        auto *dial = rig.child<QDial>(name);
        QCOMPARE(dial->minimum(), 1);
        QCOMPARE(dial->maximum(), 100);
        QCOMPARE(dial->singleStep(), 1);
        QCOMPARE(dial->pageStep(), 10);
        QVERIFY(dial->notchesVisible());
        QCOMPARE(dial->value(), 1);
    }
    QVERIFY(rig.child<QRadioButton>("chkX1")->isChecked());
    QVERIFY(rig.child<QRadioButton>("chkY1")->isChecked());
    QCOMPARE(rig.child<QRadioButton>("chkY100")->text(), QString("x100"));
    QCOMPARE(rig.view()->backgroundBrush().color(), QColor(152, 240, 168));
    QCOMPARE(rig.view()->dragMode(), QGraphicsView::RubberBandDrag);
    QCOMPARE(rig.window->graphicsScene()->sceneRect(), QRectF(0, 0, 1000, 2.0));
    QCOMPARE(rig.child<QPushButton>("bRun")->text(), QString("Старт"));
    QVERIFY(rig.child<QPushButton>("bRun")->isEnabled());

    // A separate thread and controller are used because this window is built with false as its
    // fourth argument and must come up with bRun disabled.
    FakeClock clock;
    VirtualController device(clock);
    TThread thread(&device, &clock);
    Oscilloscope offline(nullptr, &thread, 1, false, rig.prompts);
    QVERIFY(!offline.findChild<QPushButton *>("bRun")->isEnabled());
}

// At dial 1 and multiplier 1, the viewport shows exactly the whole scene: 1000 samples wide and
// 2.0 high.
void TestOscilloscope::wholeSceneAtDialOneAndMultiplierOne()
{
    ScopeRig rig;
    QCOMPARE(rig.title("boxX"), QString("X=1x1"));
    QCOMPARE(rig.title("boxY"), QString("Y=1x1"));
    const QRectF visible = rig.view()->mapToScene(rig.view()->viewport()->rect()).boundingRect();
    QVERIFY(std::abs(visible.width() - 1000) < 1e-6);
    QVERIFY(std::abs(visible.height() - 2.0) < 1e-9);
}

void TestOscilloscope::startAndStopSwitchTheChannel()
{
    // Channel 3 with the link open, so the switch commands reach the controller and can be read
    // back.
    ScopeRig rig(3, Link::Open);
    rig.run();
    // The first letter is a Latin C.
    QCOMPARE(rig.child<QPushButton>("bRun")->text(), QString::fromUtf8("C\u0442\u043e\u043f"));
    rig.child<QPushButton>("bRun")->setChecked(false);
    QCOMPARE(rig.child<QPushButton>("bRun")->text(), QString::fromUtf8("C\u0442\u0430\u0440\u0442"));
    // Waits for the worker so both switch commands have reached the controller before they are
    // read.
    rig.thread.wait();
    const QList<Pkt> switches = rig.monitorSwitches();
    QCOMPARE(switches.size(), 2);
    QCOMPARE(switches[0].Op, quint8(1));
    QCOMPARE(switches[0].Ch, quint8(3));
    QCOMPARE(switches[1].Op, quint8(0));
    QCOMPARE(switches[1].Ch, quint8(3));
}

// Losing the connection unchecks and disables bRun. Getting it back only re-enables the button and
// leaves it unchecked.
void TestOscilloscope::connectionLossStops()
{
    ScopeRig rig;
    rig.run();
    rig.window->Conn(false);
    QVERIFY(!rig.child<QPushButton>("bRun")->isChecked());
    QVERIFY(!rig.child<QPushButton>("bRun")->isEnabled());
    rig.window->Conn(true);
    QVERIFY(rig.child<QPushButton>("bRun")->isEnabled());
}

// The rig puts the high half of each sample first, and the sweep shows the original values, so the
// window joins the halves back in that order. Segment 0 is a point at the first sample, and
// segment x joins sample x-1 to sample x.
void TestOscilloscope::samplesDrawnWithTheirHalvesExchanged()
{
    ScopeRig rig;
    rig.run();
    const QList<qint32> samples = {2147483647, 0, 0x12345678, -0x12345678, -2147483647};
    rig.feed(0, samples);
    QCOMPARE(rig.sweep().segmentCount(), samples.size());
    QCOMPARE(rig.sweep().segment(0), QLineF(0, 0.0, 0, 0.0));
    for (int x = 1; x < samples.size(); ++x)
        QCOMPARE(rig.sweep().segment(x), QLineF(x - 1, yOf(samples[x - 1]), x, yOf(samples[x])));
    // After drawing, the single fed block is no longer queued.
    QCOMPARE(rig.waiting(0), 0);
}

void TestOscilloscope::smallCountsConsumedWithoutDrawing_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("1") << 1;
    QTest::newRow("2") << 2;
    QTest::newRow("3") << 3;
}

// A count of 1 to 3 is less than one whole sample. The block is still taken off the queue, but
// nothing is drawn.
void TestOscilloscope::smallCountsConsumedWithoutDrawing()
{
    QFETCH(int, count);
    ScopeRig rig;
    rig.run();
    rig.feed(0, {12345}, count);
    QCOMPARE(rig.sweep().segmentCount(), 0);
    QCOMPARE(rig.waiting(0), 0);
}

// A stopped window leaves blocks on the queue, so the one fed block is still waiting.
void TestOscilloscope::nothingTakenWhileStopped()
{
    ScopeRig rig;
    rig.feed(0, ramp(10));
    QCOMPARE(rig.sweep().segmentCount(), 0);
    QCOMPARE(rig.waiting(0), 1);
}

// With a width of 10, ramp(10) fills positions 0 to 9. ramp(3, 100) then overwrites positions 0 to
// 2, leaving the position at 3. The new segment 0 is a point because a sweep starting again at x =
// 0 has no earlier sample to join.
void TestOscilloscope::sweepOverwritesInPlace()
{
    ScopeRig rig;
    rig.child<QSpinBox>("spinSize")->setValue(10);
    rig.run();
    rig.feed(0, ramp(10));
    rig.feed(0, ramp(3, 100));
    const SweepItem &sweep = rig.sweep();
    QCOMPARE(sweep.segmentCount(), 10);
    QCOMPARE(sweep.position(), 3);
    QCOMPARE(sweep.segment(0), QLineF(0, yOf(100000), 0, yOf(100000)));
    QCOMPARE(sweep.segment(2), QLineF(1, yOf(101000), 2, yOf(102000)));
    // The rest of the earlier sweep stays, from where its sample 2 was.
    QCOMPARE(sweep.segment(3), QLineF(2, yOf(2000), 3, yOf(3000)));
    QCOMPARE(sweep.segment(9), QLineF(8, yOf(8000), 9, yOf(9000)));
}

// With a width of 1, each of the five samples overwrites position 0, so only the last, 5000,
// remains, as a point.
void TestOscilloscope::oneSampleWide()
{
    ScopeRig rig;
    rig.child<QSpinBox>("spinSize")->setValue(1);
    rig.run();
    rig.feed(0, ramp(5, 1));
    QCOMPARE(rig.sweep().segmentCount(), 1);
    QCOMPARE(rig.sweep().segment(0), QLineF(0, yOf(5000), 0, yOf(5000)));
}

// Three feeds of 200 give 600 segments. Setting the width to 100 clears them and narrows the scene
// to 100. Then 300 samples are three full sweeps, and the position reads 100 rather than 0,
// because it wraps only when the next sample comes.
void TestOscilloscope::loweringTheSampleCountWhileRunning()
{
    ScopeRig rig;
    rig.run();
    for (int i = 0; i < 3; ++i)
        rig.feed(0, ramp(200));
    QCOMPARE(rig.sweep().segmentCount(), 600);
    rig.child<QSpinBox>("spinSize")->setValue(100);
    QCOMPARE(rig.sweep().segmentCount(), 0);
    QCOMPARE(rig.window->graphicsScene()->sceneRect(), QRectF(0, 0, 100, 2.0));
    for (int i = 0; i < 2; ++i)
        rig.feed(0, ramp(150));
    QCOMPARE(rig.sweep().segmentCount(), 100);
    QCOMPARE(rig.sweep().position(), 100);
    for (int x = 0; x < 100; ++x)
        QVERIFY(rig.sweep().segment(x).p2().x() < 100);
    // Refitted to the new count.
    QCOMPARE(rig.title("boxX"), QString("X=1x1"));
}

// -2147483648 maps to 1 + 2147483648 / 2147483647, just over 2.0, so the point lies below the
// scene bottom. The item's bounding rectangle must still include it so the point gets painted.
void TestOscilloscope::lowestSampleJustBelowTheBottom()
{
    ScopeRig rig;
    rig.run();
    rig.feed(0, {-2147483647 - 1});
    const double y = rig.sweep().segment(0).p2().y();
    QVERIFY(y > 2.0);
    QVERIFY(y < 2.0 + 1e-8);
    QVERIFY(rig.sweep().boundingRect().contains(QPointF(0, y)));
}

// Four windows share one thread. Channel c gets c + 1 samples starting at 10c, so its last sample
// is (10c + c) * 1000, and each window must draw only its own channel.
void TestOscilloscope::fourWindowsReadTheirOwnChannels()
{
    ScopeRig rig;
    std::unique_ptr<Oscilloscope> others[3];
    for (int c = 1; c < 4; ++c) {
        others[c - 1] = std::make_unique<Oscilloscope>(nullptr, &rig.thread, quint16(c), true, rig.prompts);
        others[c - 1]->findChild<QPushButton *>("bRun")->setChecked(true);
    }
    rig.run();
    for (int c = 0; c < 4; ++c)
        rig.feed(quint16(c), ramp(c + 1, 10 * c));
    QCOMPARE(rig.sweep().segmentCount(), 1);
    for (int c = 1; c < 4; ++c) {
        const SweepItem &sweep = others[c - 1]->sweep();
        QCOMPARE(sweep.segmentCount(), c + 1);
        QCOMPARE(sweep.segment(c).p2().y(), yOf((10 * c + c) * 1000));
    }
    for (quint16 c = 0; c < 4; ++c)
        QCOMPARE(rig.waiting(c), 0);
}

// 255 + 255 + 100 = 610 samples wait when the first signal arrives, and all are taken in queue
// order. The second emit finds nothing, so the capture is ramp(610) with no repeats.
void TestOscilloscope::everyBlockWaitingIsTaken()
{
    // Blocks come faster than the window is told: one signal stands for all of them.
    ScopeRig rig;
    rig.run();
    rig.queue(0, ramp(255));
    rig.queue(0, ramp(255, 255));
    rig.feed(0, ramp(100, 510));
    emit rig.thread.monitorRdy(rig.thread.monitor());
    QCOMPARE(rig.window->capture().samples(), ramp(610));
    QCOMPARE(rig.sweep().segmentCount(), 610);
    QCOMPARE(rig.waiting(0), 0);
}

// The 30 queued samples are still taken when bRun is unchecked, so the capture holds 50 + 30 = 80
// samples in order.
void TestOscilloscope::blocksBeforeStopBelongToTheCapture()
{
    ScopeRig rig;
    rig.run();
    rig.feed(0, ramp(50));
    // Still on their way to the window when the user stops.
    rig.queue(0, ramp(30, 50));
    rig.child<QPushButton>("bRun")->setChecked(false);
    QCOMPARE(rig.window->capture().samples(), ramp(80));
}

// Each title reads as the dial value times the checked multiplier. Dial 4 with x10 gives 1x40, and
// dial 3 with x100 gives 1x300. Switching the multiplier back recomputes from the dial.
void TestOscilloscope::dialsAndMultipliers()
{
    ScopeRig rig;
    rig.child<QDial>("dialX")->setValue(4);
    QCOMPARE(rig.title("boxX"), QString("X=1x4"));
    QCOMPARE(rig.title("boxY"), QString("Y=1x1"));
    rig.child<QRadioButton>("chkX10")->setChecked(true);
    QCOMPARE(rig.title("boxX"), QString("X=1x40"));
    rig.child<QDial>("dialY")->setValue(3);
    QCOMPARE(rig.title("boxY"), QString("Y=1x3"));
    rig.child<QRadioButton>("chkY100")->setChecked(true);
    QCOMPARE(rig.title("boxY"), QString("Y=1x300"));
    rig.child<QRadioButton>("chkY10")->setChecked(true);
    QCOMPARE(rig.title("boxY"), QString("Y=1x30"));
    rig.child<QRadioButton>("chkX1")->setChecked(true);
    QCOMPARE(rig.title("boxX"), QString("X=1x4"));
    QCOMPARE(rig.title("boxY"), QString("Y=1x30"));
    // The Y zoom is centred on the middle line at the right end of the sweep.
    const QRectF visible = rig.view()->mapToScene(rig.view()->viewport()->rect()).boundingRect();
    QVERIFY(std::abs(visible.center().y() - 1.0) < 1e-6);
}

// ChkScaleX and ChkScaleY called with false, as when a radio button is unchecked, leave the
// transform and the title as they were.
void TestOscilloscope::lostCheckIsIgnored()
{
    ScopeRig rig;
    rig.child<QDial>("dialX")->setValue(5);
    const QTransform before = rig.view()->transform();
    rig.window->ChkScaleX(false);
    rig.window->ChkScaleY(false);
    QCOMPARE(rig.view()->transform(), before);
    QCOMPARE(rig.title("boxX"), QString("X=1x5"));
}

// The grid has 22 line items and 21 label items, at fit and after zooming and scrolling. After
// dial 10 and a scroll to the left end, 100 samples are in view, so the X labels run 10 to 90, and
// Y labels such as 1.00 and -0.80 carry two decimals.
void TestOscilloscope::gridRebuiltOnZoomAndScroll()
{
    ScopeRig rig;
    QGraphicsScene *scene = rig.window->graphicsScene();
    QCOMPARE(itemsOf<QGraphicsLineItem>(scene), 22);
    QCOMPARE(itemsOf<QGraphicsSimpleTextItem>(scene), 21);
    rig.child<QDial>("dialX")->setValue(10);
    rig.view()->horizontalScrollBar()->setValue(rig.view()->horizontalScrollBar()->minimum());
    QCOMPARE(itemsOf<QGraphicsLineItem>(scene), 22);
    QCOMPARE(itemsOf<QGraphicsSimpleTextItem>(scene), 21);
    // Scrolled to the left end: the first X label is a tenth of the 100 samples in view.
    QStringList texts;
    for (QGraphicsItem *item : scene->items(Qt::AscendingOrder)) {
        if (auto *label = dynamic_cast<QGraphicsSimpleTextItem *>(item)) {
            texts << label->text();
            // Labels ignore the view transform so their text keeps its pixel size. Their z of -999
            // and the lines' z of -1000 keep the grid behind the sweep, with the labels above the
            // lines.
            QVERIFY(label->flags() & QGraphicsItem::ItemIgnoresTransformations);
            QCOMPARE(label->zValue(), -999.0);
        } else if (auto *line = dynamic_cast<QGraphicsLineItem *>(item)) {
            QCOMPARE(line->zValue(), -1000.0);
            QVERIFY(line->pen().isCosmetic());
        }
    }
    QVERIFY2(texts.contains("10") && texts.contains("90") && texts.contains("1.00") && texts.contains("-0.80"),
             qPrintable(texts.join(' ')));
    rig.view()->zoomIn();
    QCOMPARE(itemsOf<QGraphicsLineItem>(scene), 22);
}

// Finds the most decimals on any label: two at fit, nine after 250 zoom-ins, none after 300
// zoom-outs. This keeps the label decimals within 0 to 9.
void TestOscilloscope::labelDecimalsStayWithinRange()
{
    ScopeRig rig;
    auto decimalsOfLabels = [&] {
        int most = 0;
        for (QGraphicsItem *item : rig.window->graphicsScene()->items()) {
            if (auto *label = dynamic_cast<QGraphicsSimpleTextItem *>(item)) {
                const int dot = int(label->text().indexOf('.'));
                most = std::max(most, dot < 0 ? 0 : int(label->text().size()) - dot - 1);
            }
        }
        return most;
    };
    QCOMPARE(decimalsOfLabels(), 2);
    for (int i = 0; i < 250; ++i)
        rig.view()->zoomIn();
    QCOMPARE(decimalsOfLabels(), 9);
    for (int i = 0; i < 300; ++i)
        rig.view()->zoomOut();
    QCOMPARE(decimalsOfLabels(), 0);
}

void TestOscilloscope::unusableZoomIsSkipped_data()
{
    QTest::addColumn<double>("sx");
    QTest::addColumn<double>("sy");
    QTest::newRow("zero") << 0.0 << 1.0;
    QTest::newRow("negative") << 1.0 << -2.0;
    QTest::newRow("not a number") << std::nan("") << 1.0;
    QTest::newRow("infinite") << 1.0 << HUGE_VAL;
}

// scaleBy returns false and leaves the transform unchanged for a zero, negative, NaN or infinite
// factor. A valid 2 by 3 applied to the identity gives exactly fromScale(2, 3).
void TestOscilloscope::unusableZoomIsSkipped()
{
    QFETCH(double, sx);
    QFETCH(double, sy);
    MyGraphicsView view;
    view.resize(200, 100);
    const QTransform before = view.transform();
    QVERIFY(!view.scaleBy(sx, sy));
    QCOMPARE(view.transform(), before);
    QVERIFY(view.scaleBy(2, 3));
    QCOMPARE(view.transform(), QTransform::fromScale(2, 3));
}

// With a zero-sized viewport, fitting, turning a dial and zooming must keep an invertible
// transform and draw no grid lines.
void TestOscilloscope::emptyViewportKeepsTheView()
{
    ScopeRig rig;
    rig.view()->setFixedSize(0, 0);
    QCoreApplication::processEvents();
    QVERIFY(rig.view()->viewport()->width() <= 0 || rig.view()->viewport()->height() <= 0);
    rig.window->Fit();
    rig.child<QDial>("dialY")->setValue(7);
    rig.view()->zoomIn();
    QVERIFY(rig.view()->transform().isInvertible());
    QCOMPARE(itemsOf<QGraphicsLineItem>(rig.window->graphicsScene()), 0);
    // Shown again, it draws as before.
    rig.view()->setMinimumSize(0, 0);
    rig.view()->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QCoreApplication::processEvents();
    rig.window->Fit();
    QCOMPARE(rig.title("boxY"), QString("Y=1x7"));
    QCOMPARE(itemsOf<QGraphicsLineItem>(rig.window->graphicsScene()), 22);
}

// Two zoom-ins move the view off its fit. A context menu event on the viewport emits fit once and
// brings the titles back to the dial values, 1x2 and 1x1.
void TestOscilloscope::contextMenuFits()
{
    ScopeRig rig;
    rig.child<QDial>("dialX")->setValue(2);
    rig.view()->zoomIn();
    rig.view()->zoomIn();
    QSignalSpy fit(rig.view(), &MyGraphicsView::fit);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                            rig.view()->viewport()->mapToGlobal(QPoint(10, 10)));
    QCoreApplication::sendEvent(rig.view()->viewport(), &event);
    QCOMPARE(fit.count(), 1);
    QCOMPARE(rig.title("boxX"), QString("X=1x2"));
    QCOMPARE(rig.title("boxY"), QString("Y=1x1"));
}

// Channel 2 with the link open, so samples come from the controller. QTRY_VERIFY keeps processing
// events until a full sweep of 1000 is drawn, and the thread is waited on after stopping so no
// more arrive while checking.
void TestOscilloscope::liveSamplesFromTheController()
{
    ScopeRig rig(2, Link::Open);
    rig.run();
    QTRY_VERIFY(rig.sweep().segmentCount() >= 1000);
    rig.child<QPushButton>("bRun")->setChecked(false);
    rig.thread.wait();
    // A test tone: the sweep stays inside the picture and is not flat.
    double low = 2, high = 0;
    for (int x = 0; x < 1000; ++x) {
        const double y = rig.sweep().segment(x).p2().y();
        low = std::min(low, y);
        high = std::max(high, y);
    }
    QVERIFY(low >= 0 && high <= 2.0);
    QVERIFY(high - low > 0.5);
}

// Destroying a running window still sends the off command for its channel, so the controller sees
// one on and then one off, both for channel 1.
void TestOscilloscope::closingWhileRunningSwitchesOff()
{
    ScopeRig rig(1, Link::Open);
    rig.run();
    rig.window.reset();
    rig.thread.wait();
    const QList<Pkt> switches = rig.monitorSwitches();
    QCOMPARE(switches.size(), 2);
    QCOMPARE(switches.last().Op, quint8(0));
    QCOMPARE(switches.last().Ch, quint8(1));
}

// Each row gives the sweep width, the samples before freezing and the samples while frozen. The
// rows cover no wrap, a wrap, exactly one sweep, one more, many sweeps and a width of 1.
void TestOscilloscope::freezeStillsThePictureWhileCaptureGoesOn_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("during");
    QTest::newRow("within the sweep") << 1000 << 300 << 200;
    QTest::newRow("wrapping while still") << 1000 << 900 << 300;
    QTest::newRow("exactly one sweep while still") << 100 << 50 << 100;
    QTest::newRow("one more than a sweep") << 100 << 0 << 101;
    QTest::newRow("many sweeps while still") << 100 << 30 << 1234;
    QTest::newRow("one sample wide") << 1 << 3 << 5;
}

// While frozen, the segments and position stay as they were, yet every block is taken and added to
// the capture. For "wrapping while still", 900 + 300 samples in a width of 1000 pass the right end
// while the picture stays.
void TestOscilloscope::freezeStillsThePictureWhileCaptureGoesOn()
{
    QFETCH(int, width);
    QFETCH(int, before);
    QFETCH(int, during);
    ScopeRig rig;
    rig.child<QSpinBox>("spinSize")->setValue(width);
    rig.run();
    const QList<qint32> samples = ramp(before + during, -500000);
    rig.feedBlocks(samples.mid(0, before));
    const QList<QLineF> still = segmentsOf(rig.sweep());
    const int position = rig.sweep().position();

    auto *freeze = rig.child<QPushButton>("bFreeze");
    QVERIFY(freeze->isCheckable());
    QCOMPARE(freeze->text(), QString("Стоп-кадр"));
    freeze->setChecked(true);
    rig.feedBlocks(samples.mid(before));
    QCOMPARE(segmentsOf(rig.sweep()), still);
    QCOMPARE(rig.sweep().position(), position);
    // Every block was still taken and kept.
    QCOMPARE(rig.waiting(0), 0);
    QCOMPARE(rig.window->capture().samples(), samples);

    // Back on, the picture is the one a window that never stood still shows.
    freeze->setChecked(false);
    // The expected picture after unfreezing comes from a bare SweepItem given every sample in
    // order, as a window that never froze would have drawn.
    SweepItem unfrozen;
    unfrozen.setSampleCount(width);
    for (qint32 sample : samples)
        unfrozen.add(yOf(sample), width);
    QCOMPARE(rig.sweep().position(), unfrozen.position());
    QCOMPARE(segmentsOf(rig.sweep()), segmentsOf(unfrozen));
    // And it goes on from there.
    rig.feed(0, {777000});
    unfrozen.add(yOf(777000), width);
    QCOMPARE(segmentsOf(rig.sweep()), segmentsOf(unfrozen));
}

// Reset empties the capture. Stopping keeps the 20 samples, and starting again begins a new, empty
// capture.
void TestOscilloscope::startAndResetBeginANewCapture()
{
    ScopeRig rig;
    rig.run();
    rig.feed(0, ramp(100));
    QCOMPARE(rig.window->capture().size(), 100);
    rig.child<QPushButton>("bReset")->click();
    QCOMPARE(rig.window->capture().size(), 0);
    rig.feed(0, ramp(20));
    rig.child<QPushButton>("bRun")->setChecked(false);
    // Stopped, what was captured stays to be saved; started again, a new capture begins.
    QCOMPARE(rig.window->capture().size(), 20);
    rig.run();
    QCOMPARE(rig.window->capture().size(), 0);
    // A frozen window's reset clears what it would catch up on too.
    rig.child<QPushButton>("bFreeze")->setChecked(true);
    rig.feed(0, ramp(30));
    rig.child<QPushButton>("bReset")->click();
    rig.feed(0, ramp(5, 7));
    rig.child<QPushButton>("bFreeze")->setChecked(false);
    QCOMPARE(rig.sweep().segmentCount(), 5);
    QCOMPARE(rig.sweep().segment(4).p2().y(), yOf(11000));
}

// While running, 600 samples are fed and the width is changed to 300. That clears only the sweep,
// and the capture goes on to 640.
void TestOscilloscope::aNewSampleCountKeepsTheCapture()
{
    ScopeRig rig;
    rig.run();
    rig.feedBlocks(ramp(600));
    // Running, a new width clears the picture only.
    rig.child<QSpinBox>("spinSize")->setValue(300);
    QCOMPARE(rig.sweep().segmentCount(), 0);
    QCOMPARE(rig.window->capture().samples(), ramp(600));
    rig.feed(0, ramp(40, 600));
    rig.child<QPushButton>("bRun")->setChecked(false);
    // Stopped, the user widens the picture to look closer before saving: what was captured stays.
    rig.child<QSpinBox>("spinSize")->setValue(5000);
    QCOMPARE(rig.window->capture().samples(), ramp(640));
    QTemporaryDir dir;
    const QString path = dir.filePath("kept.csv");
    rig.prompts.fileNames << path;
    rig.trigger("actionSaveCsv");
    // The CSV holds one header line and then one line per captured sample, 641 lines in all.
    QCOMPARE(readAll(path).count('\n'), 1 + 640);
}

// Each row names the save action, the file name the prompt returns, the file expected on disk and
// the filter offered. A name without a suffix gets the format's suffix.
void TestOscilloscope::savedSamplesAreTheCapture_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("filter");
    QTest::newRow("wav") << "actionSaveWav"
                         << "scope.wav"
                         << "scope.wav"
                         << "звуковой файл (*.wav)";
    QTest::newRow("wav, suffix added") << "actionSaveWav"
                                       << "scope"
                                       << "scope.wav"
                                       << "звуковой файл (*.wav)";
    QTest::newRow("csv") << "actionSaveCsv"
                         << "scope.csv"
                         << "scope.csv"
                         << "таблица отсчетов (*.csv)";
    QTest::newRow("csv, suffix added") << "actionSaveCsv"
                                       << "scope"
                                       << "scope.csv"
                                       << "таблица отсчетов (*.csv)";
}

// With a width of 100, the 700 samples wrap the sweep several times, and the last 100 arrive while
// frozen. The saved file must still hold all 700.
void TestOscilloscope::savedSamplesAreTheCapture()
{
    QFETCH(QString, action);
    QFETCH(QString, given);
    QFETCH(QString, written);
    QFETCH(QString, filter);
    QTemporaryDir dir;
    ScopeRig rig;
    rig.child<QSpinBox>("spinSize")->setValue(100);
    rig.run();
    // More than a sweep, some of it while the picture stood still.
    const QList<qint32> samples = ramp(700, -300000);
    rig.feedBlocks(samples.mid(0, 600));
    rig.child<QPushButton>("bFreeze")->setChecked(true);
    rig.feedBlocks(samples.mid(600));

    rig.prompts.fileNames = {dir.filePath(given)};
    rig.trigger(qPrintable(action));
    QCOMPARE(rig.prompts.fileDialogs.size(), 1);
    QCOMPARE(rig.prompts.fileDialogs[0].caption, QString("Сохранить файл"));
    QCOMPARE(rig.prompts.fileDialogs[0].filter, filter + ";;Все файлы (*.*)");
    QVERIFY(rig.prompts.warnings.isEmpty());
    const QByteArray bytes = readAll(dir.filePath(written));
    if (action == "actionSaveWav") {
        // WAV holds a header and then two bytes per sample, 1400 for 700 samples. Offset 24 of the
        // standard WAV header holds the sample rate.
        QCOMPARE(bytes.size(), WavWriter::HeaderSize + 2 * 700);
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 24), quint32(MonitorSamples::SampleRate));
        QCOMPARE(bytes, WavWriter::bytes(samples, MonitorSamples::SampleRate));
    } else {
        QCOMPARE(bytes.count('\n'), 701);
        // The last sample of ramp(700, -300000) is (-300000 + 699) * 1000 = -299301000, on the
        // line with index 699.
        QVERIFY(bytes.endsWith("699,0.087375,-299301000\n"));
        QCOMPARE(bytes, CsvWriter::bytes(samples, MonitorSamples::SampleRate));
    }
}

// With no capture, each save warns and opens no dialog. Once there are samples, an empty fileNames
// list makes each dialog return no name, which counts as cancelled and writes nothing.
void TestOscilloscope::nothingCapturedOrCancelledWritesNothing()
{
    QTemporaryDir dir;
    ScopeRig rig;
    rig.trigger("actionSaveWav");
    rig.trigger("actionSaveCsv");
    QVERIFY(rig.prompts.fileDialogs.isEmpty());
    QCOMPARE(rig.prompts.warnings.size(), 2);
    QCOMPARE(rig.prompts.warnings[0].text, QString("Нет отсчетов для сохранения."));

    rig.run();
    rig.feed(0, ramp(10));
    rig.prompts.warnings.clear();
    // No name given: the dialog was cancelled.
    for (const char *action : {"actionSaveWav", "actionSaveCsv", "actionSavePng"})
        rig.trigger(action);
    QCOMPARE(rig.prompts.fileDialogs.size(), 3);
    QVERIFY(rig.prompts.warnings.isEmpty());
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TestOscilloscope::failedSaveWarnsAndWritesNothing_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("wav") << "actionSaveWav";
    QTest::newRow("csv") << "actionSaveCsv";
    QTest::newRow("png") << "actionSavePng";
}

// A save into a folder that does not exist warns once, with the window title as the warning's
// title, and creates no file.
void TestOscilloscope::failedSaveWarnsAndWritesNothing()
{
    QFETCH(QString, action);
    QTemporaryDir dir;
    ScopeRig rig;
    rig.run();
    rig.feedBlocks(ramp(2000));
    rig.window->setWindowTitle("Сигнал вход - 1");

    // A folder that is not there.
    const QString nowhere = dir.filePath("missing/scope.out");
    rig.prompts.fileNames = {nowhere};
    rig.trigger(qPrintable(action));
    QCOMPARE(rig.prompts.warnings.size(), 1);
    QCOMPARE(rig.prompts.warnings[0].title, QString("Сигнал вход - 1"));
    QCOMPARE(rig.prompts.warnings[0].text, "Файл " + nowhere + " не удалось записать.");
    QVERIFY(!QFile::exists(nowhere));

    // A full disk: the file there before stays as it was, and nothing is left beside it.
    const QString old = dir.filePath("scope.out");
    {
        QFile file(old);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    // FileSizeLimit is held only around this trigger, so later writes in the test are not limited.
    // The old file keeps its "kept" content, and no other file is left in the folder.
    rig.prompts.fileNames = {old};
    {
        const FileSizeLimit limit(40);
        rig.trigger(qPrintable(action));
    }
    QCOMPARE(rig.prompts.warnings.size(), 2);
    QCOMPARE(rig.prompts.warnings[1].text, "Файл " + old + " не удалось записать.");
    QCOMPARE(readAll(old), QByteArray("kept"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"scope.out"});
}

// After a fit, the picture is the viewport at device pixel size. More red pixels than half its
// width shows the sweep is drawn on it.
void TestOscilloscope::pictureSavedAndCopied()
{
    QTemporaryDir dir;
    ScopeRig rig;
    rig.run();
    rig.feedBlocks(ramp(1000, -500000));
    rig.window->Fit();
    const QImage shown = rig.window->picture().toImage();
    QCOMPARE(shown.size(), rig.view()->viewport()->size() * rig.view()->devicePixelRatio());
    // The sweep is on it, red on the green background.
    int red = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QColor pixel = shown.pixelColor(x, y);
            red += pixel.red() > 200 && pixel.green() < 100;
        }
    }
    QVERIFY(red > shown.width() / 2);

    // The prompt returns "scope" without a suffix, and the PNG is loaded from scope.png. Both
    // images are converted to RGB32 so only the pixels are compared.
    rig.prompts.fileNames = {dir.filePath("scope")};
    rig.trigger("actionSavePng");
    QVERIFY(rig.prompts.warnings.isEmpty());
    QImage saved;
    QVERIFY(saved.load(dir.filePath("scope.png"), "PNG"));
    QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), shown.convertToFormat(QImage::Format_RGB32));

    rig.trigger("actionCopyPicture");
    QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
             shown.convertToFormat(QImage::Format_RGB32));
}

namespace {
// The part of the scene in view.
QRectF inView(const MyGraphicsView *view)
{
    // Maps the viewport rectangle into scene coordinates and takes its bounding box.
    return view->mapToScene(view->viewport()->rect()).boundingRect();
}

// The labels of the grid as the viewport shows them, left to right or top to bottom.
QList<QRectF> labelRects(const ScopeRig &rig, bool alongX)
{
    // X labels are whole numbers away from the left edge, and Y labels carry a dot or sit at the
    // left edge. The condition skips whichever kind is not wanted.
    QList<QRectF> rects;
    for (QGraphicsItem *item : rig.window->graphicsScene()->items()) {
        auto *label = dynamic_cast<QGraphicsSimpleTextItem *>(item);
        // The X labels stand on the middle line, the Y labels on the left edge.
        if (!label || (label->text().contains('.') || label->pos().x() == inView(rig.view()).x()) == alongX)
            continue;
        // The position is mapped to viewport pixels. The size is taken from boundingRect as it
        // stands, since labels ignore the view transform.
        rects.append(QRectF(rig.view()->mapFromScene(label->pos()), label->boundingRect().size()));
    }
    std::sort(rects.begin(), rects.end(),
              [alongX](const QRectF &a, const QRectF &b) { return alongX ? a.x() < b.x() : a.y() < b.y(); });
    return rects;
}
} // namespace

// Each row gives a new window size and one value set on both dials, so the fit must divide the
// visible scene by the dial: for dial 4, 250 samples by 0.5.
void TestOscilloscope::fitsItsViewAfterResize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("dial");
    QTest::newRow("larger") << QSize(1200, 900) << 1;
    QTest::newRow("smaller") << QSize(480, 380) << 1;
    QTest::newRow("larger, zoomed") << QSize(1000, 800) << 4;
}

void TestOscilloscope::fitsItsViewAfterResize()
{
    QFETCH(QSize, size);
    QFETCH(int, dial);
    ScopeRig rig;
    rig.child<QDial>("dialX")->setValue(dial);
    rig.child<QDial>("dialY")->setValue(dial);
    rig.window->resize(size);
    QCoreApplication::processEvents();
    const QRectF visible = inView(rig.view());
    QVERIFY2(std::abs(visible.width() - 1000.0 / dial) < 1e-6, qPrintable(QString::number(visible.width())));
    QVERIFY2(std::abs(visible.height() - 2.0 / dial) < 1e-9, qPrintable(QString::number(visible.height())));
    QCOMPARE(rig.title("boxX"), QString("X=1x%1").arg(dial));
    QCOMPARE(rig.title("boxY"), QString("Y=1x%1").arg(dial));
}

// Four windows share one thread and are added to an MDI area, whose sub-windows own them. After
// tiling, cascading and maximising one, every view must show the full 1000 by 2.0 scene.
void TestOscilloscope::fitsWhenArrangedInTheMainWindow()
{
    QMdiArea area;
    area.resize(1400, 800);
    FakeClock clock;
    VirtualController device(clock);
    TThread thread(&device, &clock);
    ScriptedPrompts prompts;
    QList<Oscilloscope *> scopes;
    for (quint16 c = 0; c < 4; ++c) {
        scopes.append(new Oscilloscope(nullptr, &thread, c, true, prompts));
        area.addSubWindow(scopes.last());
    }
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    const auto allFit = [&] {
        for (Oscilloscope *scope : scopes) {
            const QRectF visible = inView(scope->findChild<MyGraphicsView *>("graphicsView"));
            if (std::abs(visible.width() - 1000) > 1e-6 || std::abs(visible.height() - 2.0) > 1e-9)
                return false;
        }
        return true;
    };
    area.tileSubWindows();
    QCoreApplication::processEvents();
    QVERIFY(allFit());
    area.cascadeSubWindows();
    QCoreApplication::processEvents();
    QVERIFY(allFit());
    area.subWindowList().first()->showMaximized();
    QCoreApplication::processEvents();
    QVERIFY(allFit());
}

// Each row sets the window width, the sample count and the X dial. 32768 samples give longer X
// labels, which must still not overlap in a 420-pixel window.
void TestOscilloscope::gridLabelsNeverOverlap_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("dial");
    QTest::newRow("wide") << 1400 << 1000 << 1;
    QTest::newRow("narrow") << 420 << 1000 << 1;
    QTest::newRow("narrow, long numbers") << 420 << 32768 << 1;
    QTest::newRow("narrow, zoomed") << 420 << 32768 << 7;
    QTest::newRow("middle, zoomed") << 800 << 32768 << 3;
}

// Sorted labels of each axis are checked against their neighbour only, so any overlap between
// neighbours along the axis is caught.
void TestOscilloscope::gridLabelsNeverOverlap()
{
    QFETCH(int, width);
    QFETCH(int, samples);
    QFETCH(int, dial);
    ScopeRig rig;
    rig.child<QSpinBox>("spinSize")->setValue(samples);
    rig.window->resize(width, 300);
    QCoreApplication::processEvents();
    rig.child<QDial>("dialX")->setValue(dial);
    for (const bool alongX : {true, false}) {
        const QList<QRectF> rects = labelRects(rig, alongX);
        QVERIFY(rects.size() >= 2);
        for (int i = 1; i < rects.size(); ++i)
            QVERIFY2(!rects[i].intersects(rects[i - 1]), alongX ? "X labels overlap" : "Y labels overlap");
    }
    // Where there is room every grid line has its label.
    if (width == 1400)
        QCOMPARE(labelRects(rig, true).size(), 10);
}

// Resizing to 1 by 1 clamps the window to its minimum size. Each button and group box must still
// fit its text, and each control its minimum size hint, with no two controls overlapping.
void TestOscilloscope::controlsReadableAtTheSmallestSize()
{
    ScopeRig rig;
    rig.window->resize(1, 1);
    QCoreApplication::processEvents();
    QCOMPARE(rig.window->size(), rig.window->minimumSize());
    QVERIFY(rig.view()->viewport()->width() > 0 && rig.view()->viewport()->height() > 0);
    QList<QWidget *> controls;
    for (QAbstractButton *button : rig.window->findChildren<QAbstractButton *>()) {
        QVERIFY2(button->width() >= button->fontMetrics().horizontalAdvance(button->text()),
                 qPrintable(button->objectName()));
        controls.append(button);
    }
    for (QGroupBox *box : rig.window->findChildren<QGroupBox *>())
        QVERIFY2(box->width() >= box->fontMetrics().horizontalAdvance(box->title()), qPrintable(box->objectName()));
    controls << rig.child<QSpinBox>("spinSize") << rig.child<QDial>("dialX") << rig.child<QDial>("dialY");
    for (QWidget *control : controls) {
        QVERIFY2(control->width() >= control->minimumSizeHint().width() &&
                     control->height() >= control->minimumSizeHint().height(),
                 qPrintable(control->objectName()));
        const QRect place(control->mapTo(rig.window.get(), QPoint()), control->size());
        for (QWidget *other : controls) {
            const QRect otherPlace(other->mapTo(rig.window.get(), QPoint()), other->size());
            QVERIFY2(other == control || !place.intersects(otherPlace),
                     qPrintable(control->objectName() + " over " + other->objectName()));
        }
    }
}

// FrameClock::shared is one clock for all windows. It starts with the first window that runs and
// stops only when the last running window stops. beats.wait gives it up to 1000 ms to emit a
// frame.
void TestOscilloscope::runningWindowsShareOneBeat()
{
    ScopeRig rig;
    Oscilloscope other(nullptr, &rig.thread, 1, true, rig.prompts);
    QVERIFY(!FrameClock::shared().isBeating());
    rig.run();
    other.findChild<QPushButton *>("bRun")->setChecked(true);
    QVERIFY(FrameClock::shared().isBeating());
    QSignalSpy beats(&FrameClock::shared(), &FrameClock::frame);
    QVERIFY(beats.wait(1000));
    // The clock rests once the last running window stops.
    rig.child<QPushButton>("bRun")->setChecked(false);
    QVERIFY(FrameClock::shared().isBeating());
    other.findChild<QPushButton *>("bRun")->setChecked(false);
    QVERIFY(!FrameClock::shared().isBeating());
}

namespace {
// The region of each paint a widget receives.
struct PaintRegions : QObject
{
    // Collects the region of each paint event the watched object receives.
    QList<QRegion> regions;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            regions.append(static_cast<QPaintEvent *>(event)->region());
        // Returning false lets the paint go on, so watching does not change what is drawn.
        return false;
    }
};

// A view of a sweep of the given width, scaled so that a sample is two pixels wide.
struct SweepView
{
    // A scale of 2 by 50 makes each sample 2 pixels wide and the 2.0 scene height 100 pixels.
    // Without scroll bars or a frame, the viewport is exactly 2 * width by 100.
    explicit SweepView(int width)
    {
        sweep->setSampleCount(width);
        scene.setSceneRect(0, 0, width, 2.0);
        // The scene takes ownership of the item once it is added, so the raw pointer is never
        // deleted by hand.
        scene.addItem(sweep);
        view.setScene(&scene);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setFrameShape(QFrame::NoFrame);
        view.resize(2 * width, 100);
        view.scale(2, 50);
        view.show();
    }
    QImage picture() { return view.viewport()->grab().toImage(); }

    // Members are destroyed in reverse order, so the view goes before the scene it shows.
    QGraphicsScene scene;
    QGraphicsView view;
    SweepItem *sweep = new SweepItem;
};
} // namespace

// 195 samples fill most of a 200-wide sweep. The wait after flushing lets their paint finish
// before the filter is installed, so only paints from the next ten samples are collected.
void TestOscilloscope::aSweepGoingRoundRepaintsTwoStrips()
{
    constexpr int Width = 200;
    SweepView shown(Width);
    QVERIFY(QTest::qWaitForWindowExposed(&shown.view));
    auto level = [](int i) { return 1.0 + 0.8 * std::sin(i * 0.37); };
    int written = 0;
    for (; written < Width - 5; ++written)
        shown.sweep->add(level(written), Width);
    shown.sweep->flushUpdates();
    QTest::qWait(50);

    PaintRegions paints;
    shown.view.viewport()->installEventFilter(&paints);
    // Ten samples: five at the right end, five again at the left.
    for (int i = 0; i < 10; ++i, ++written)
        shown.sweep->add(level(written), Width);
    shown.sweep->flushUpdates();
    QTRY_VERIFY(!paints.regions.isEmpty());
    QRegion repainted;
    for (const QRegion &region : std::as_const(paints.regions))
        repainted += region;
    // The repainted area is added up rectangle by rectangle. Two strips near the ends stay under a
    // quarter of the viewport, while repainting the whole width between them would not.
    int area = 0;
    for (const QRect &rect : repainted)
        area += rect.width() * rect.height();
    // Two strips of a few samples each, not the width between them.
    QVERIFY2(area < shown.view.viewport()->width() * shown.view.viewport()->height() / 4,
             qPrintable(QString::number(area)));
    // Point (1, 50) lies in the left strip and (2 * Width - 2, 50) in the right one, at mid
    // height.
    QVERIFY(repainted.contains(QPoint(1, 50)));
    QVERIFY(repainted.contains(QPoint(2 * Width - 2, 50)));

    // And the picture is the one a view drawing the same sweep afresh shows.
    SweepView fresh(Width);
    QVERIFY(QTest::qWaitForWindowExposed(&fresh.view));
    for (int i = 0; i < written; ++i)
        fresh.sweep->add(level(i), Width);
    fresh.sweep->flushUpdates();
    QCOMPARE(shown.picture(), fresh.picture());
}

QTEST_MAIN(TestOscilloscope)
#include "tst_oscilloscope.moc"
