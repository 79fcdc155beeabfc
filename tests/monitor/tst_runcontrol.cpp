/*
 * Tests RunControl, which ties a window's checkable run button and its close button to a pair of
 * start and stop callbacks and to the connection state. Rig builds the window and the control, and
 * counts how often each callback runs. The data-driven test plays scripted steps through Rig::step
 * and then checks the counts, isRunning() and the run button's checked state, enabled state and
 * text. The other tests cover opening without a connection, losing the connection inside the start
 * callback, and the closeRequested signal sent by the close button and by quit().
 */
#include "runbuttontexts.h"
#include "runcontrol.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {
// This is the text the rig puts on the button before the control acts. Every row in which nothing
// ever started expects this text unchanged, so the control replaces the text only when it starts
// or stops a run.
const QString FormStart = QStringLiteral("Старт");

// A window with the two buttons, counting what its run control asks of it.
struct Rig
{
    // The flag goes straight to RunControl, so Rig(false) gives a window that opens without a
    // connection, as openedWithoutConnection uses.
    explicit Rig(bool connected = true)
    {
        window.setWindowTitle(QStringLiteral("Сигнал вход 1"));
        run->setCheckable(true);
        run->setText(FormStart);
        control = new RunControl(
            &window, run, close, connected,
            [this] {
                // The start callback runs before the control counts itself as running, so
                // isRunning() is still false here.
                QVERIFY(!control->isRunning());
                ++starts;
                // Dropping the connection from inside the start callback makes the control stop
                // the run it is starting. connectionLostWhileStartingStops expects that stop to
                // reach the stop callback exactly once.
                if (loseConnectionOnStart)
                    control->setConnected(false);
            },
            [this] {
                // The stop still sees the run, so what came before it is taken as part of it.
                QVERIFY(control->isRunning());
                ++stops;
            });
    }

    // "press" and "release" change the button's checked state as a click would, while "run" and
    // "stop" call the control directly. "lose" and "regain" switch the connection, and "close" is
    // the window closing. Any other name fails the current row with that name.
    void step(const QString &what)
    {
        if (what == "press")
            run->setChecked(true);
        else if (what == "release")
            run->setChecked(false);
        else if (what == "run")
            control->run(true);
        else if (what == "stop")
            control->run(false);
        else if (what == "lose")
            control->setConnected(false);
        else if (what == "regain")
            control->setConnected(true);
        else if (what == "close")
            control->windowClosing();
        else
            QFAIL(qPrintable(what));
    }

    QWidget window;
    QPushButton *run = new QPushButton(&window);
    QPushButton *close = new QPushButton(&window);
    // The constructor creates the control only after both buttons exist, and both callbacks reach
    // it through this pointer.
    RunControl *control = nullptr;
    // The connection goes while the start waits, as it may while a file dialog is open.
    bool loseConnectionOnStart = false;
    int starts = 0;
    int stops = 0;
};
} // namespace

class TestRunControl : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stepsAndWhatTheyLeave_data();
    void stepsAndWhatTheyLeave();
    void openedWithoutConnection();
    void connectionLostWhileStartingStops();
    void closeButtonAsksToCloseWithoutKeep();
};

// Each row lists its steps, the expected callback counts, and the final running, enabled and text
// state. For example, "press, lose" runs one start, then one stop forced by the lost connection,
// and leaves the button disabled with the start text.
void TestRunControl::stepsAndWhatTheyLeave_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("starts");
    QTest::addColumn<int>("stops");
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("text");

    const QString stop = RunButtonTexts::stop();
    const QString start = RunButtonTexts::start();
    QTest::newRow("pressed") << QStringList{"press"} << 1 << 0 << true << true << stop;
    QTest::newRow("pressed and released") << QStringList{"press", "release"} << 1 << 1 << false << true << start;
    QTest::newRow("started by call") << QStringList{"run"} << 1 << 0 << true << true << stop;
    QTest::newRow("stopped by call") << QStringList{"press", "stop"} << 1 << 1 << false << true << start;
    // A run(true) while the control is already running starts nothing more, so starts stays at 1.
    QTest::newRow("started twice") << QStringList{"press", "run"} << 1 << 0 << true << true << stop;
    // A stop with nothing running calls no stop callback and leaves the rig's own text on the
    // button.
    QTest::newRow("stopped while standing") << QStringList{"stop"} << 0 << 0 << false << true << FormStart;
    QTest::newRow("connection lost while running") << QStringList{"press", "lose"} << 1 << 1 << false << false << start;
    QTest::newRow("connection lost while standing") << QStringList{"lose"} << 0 << 0 << false << false << FormStart;
    // Regaining the connection enables the button again but restarts nothing; only a new press
    // does, as the next row shows with starts at 2.
    QTest::newRow("connection back does not restart")
        << QStringList{"press", "lose", "regain"} << 1 << 1 << false << true << start;
    QTest::newRow("pressed again after the connection came back")
        << QStringList{"press", "lose", "regain", "press"} << 2 << 1 << true << true << stop;
    // Closing the window while it runs goes through the stop callback once. Closing after a stop,
    // or without any start, calls nothing more.
    QTest::newRow("window closing while running") << QStringList{"press", "close"} << 1 << 1 << false << true << start;
    QTest::newRow("window closing after a stop")
        << QStringList{"press", "release", "close"} << 1 << 1 << false << true << start;
    QTest::newRow("window closing never started") << QStringList{"close"} << 0 << 0 << false << true << FormStart;
}

void TestRunControl::stepsAndWhatTheyLeave()
{
    QFETCH(QStringList, steps);
    QFETCH(int, starts);
    QFETCH(int, stops);
    QFETCH(bool, running);
    QFETCH(bool, enabled);
    QFETCH(QString, text);

    Rig rig;
    for (const QString &step : steps)
        rig.step(step);
    QCOMPARE(rig.starts, starts);
    QCOMPARE(rig.stops, stops);
    QCOMPARE(rig.control->isRunning(), running);
    // The button always shows whether the window runs.
    if (!steps.contains("close"))
        QCOMPARE(rig.run->isChecked(), running);
    QCOMPARE(rig.run->isEnabled(), enabled);
    QCOMPARE(rig.run->text(), text);
}

void TestRunControl::openedWithoutConnection()
{
    Rig rig(false);
    QVERIFY(!rig.run->isEnabled());
    rig.control->setConnected(true);
    QVERIFY(rig.run->isEnabled());
    QVERIFY(!rig.run->isChecked());
    QCOMPARE(rig.starts, 0);
}

void TestRunControl::connectionLostWhileStartingStops()
{
    Rig rig;
    rig.loseConnectionOnStart = true;
    // With loseConnectionOnStart set, this one press produces both the start and the forced stop.
    rig.run->setChecked(true);
    QCOMPARE(rig.starts, 1);
    QCOMPARE(rig.stops, 1);
    QVERIFY(!rig.control->isRunning());
    QVERIFY(!rig.run->isChecked());
    QVERIFY(!rig.run->isEnabled());
    QCOMPARE(rig.run->text(), RunButtonTexts::start());

    // Back, the button starts anew.
    rig.loseConnectionOnStart = false;
    // The connection is back and the flag is cleared, so the next press starts a second run that
    // stays running.
    rig.control->setConnected(true);
    rig.run->setChecked(true);
    QCOMPARE(rig.starts, 2);
    QVERIFY(rig.control->isRunning());
}

void TestRunControl::closeButtonAsksToCloseWithoutKeep()
{
    Rig rig;
    // Both the close-button click and quit() must emit closeRequested, each with the window title
    // and false as its arguments.
    QSignalSpy closing(rig.control, &RunControl::closeRequested);
    rig.close->click();
    rig.control->quit();
    QCOMPARE(closing.count(), 2);
    for (const QList<QVariant> &args : closing) {
        QCOMPARE(args.at(0).toString(), QStringLiteral("Сигнал вход 1"));
        QCOMPARE(args.at(1).toBool(), false);
    }
}

QTEST_MAIN(TestRunControl)
#include "tst_runcontrol.moc"
