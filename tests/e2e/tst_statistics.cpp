// The statistics windows opened from the device tree of the main window, run together on the report
// timer, through an unplug and a plug back.
#include "shellfixture.h"

#include <QGraphicsView>
#include <QLabel>
#include <QStackedWidget>

namespace {
// The eleven windows, in the order the tests index them: 0 general, 1 and 2 the radios, 3 IP
// channel 1.
QStringList statisticsNames()
{
    QStringList names = {"Статистика - Общая", "Статистика - Радио 1", "Статистика - Радио 2"};
    for (int c = 1; c <= 8; ++c)
        names << QString("Статистика - IP Канал %1").arg(c);
    return names;
}

QPushButton *testButton(QWidget *window)
{
    return window->findChild<QPushButton *>("bTest");
}

// One tick of the report timer, which must be running.
void reportTick(ShellFixture &fx)
{
    // Calls the reportTime slot by name, as the timer's timeout would, without waiting for it;
    // invokeMethod returns false if the slot cannot be found.
    QVERIFY(fx.window->reportTimer().isActive());
    QVERIFY(QMetaObject::invokeMethod(fx.window, "reportTime"));
    fx.settle();
}

QString text(QWidget *window, const char *name)
{
    return window->findChild<QLabel *>(name)->text();
}
} // namespace

class TestStatistics : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // There is no init: these tests use no temporary directory.
    void initTestCase() { fx.initSettings(); }
    void cleanup() { fx.stop(); }

    void allElevenRunTogether()
    {
        // A T-530NT controller while a T-530LT configuration is open: the radio pages are the controller's.
        VirtualOptions options;
        options.model = 0x0401;
        fx.start(true, options);
        fx.createConfiguration(1);
        QList<QWidget *> windows;
        for (const QString &name : statisticsNames()) {
            fx.activate(name);
            QWidget *window = fx.childWindow(name);
            QVERIFY2(window, qPrintable(name));
            // Each test button is enabled while connected; clicking it starts that window.
            QVERIFY(testButton(window)->isEnabled());
            testButton(window)->click();
            windows << window;
        }
        fx.settle();
        // All eleven windows stay open together.
        QCOMPARE(fx.mdi()->subWindowList().size(), 11);
        QVERIFY(fx.window->reportTimer().isActive());

        QStringList before;
        for (int tick = 0; tick < 3; ++tick) {
            // Each tick advances simulated time by one second; values taken after the first tick
            // are compared after the third, so both counters must grow over two more ticks.
            fx.clock->advanceUs(1'000'000);
            reportTick(fx);
            if (tick == 0)
                before = {text(windows[0], "sDspTime"), text(windows[3], "sTxdCnt")};
        }
        QVERIFY(text(windows[0], "sDspTime").toInt() > before[0].toInt());
        QVERIFY(text(windows[3], "sTxdCnt").toInt() > before[1].toInt());
        QCOMPARE(text(windows[0], "sState"), "Включен");
        QCOMPARE(windows[1]->findChild<QStackedWidget *>("Pages")->currentWidget()->objectName(), "pageNtSm");
        QCOMPARE(windows[2]->findChild<QStackedWidget *>("Pages")->currentWidget()->objectName(), "pageNtGm");
        // Every running window's button has changed its text.
        for (QWidget *window : windows)
            QCOMPARE(testButton(window)->text(), QString::fromUtf8("C\u0442\u043e\u043f"));
        // After the ticks all ReportPermits permits are back in the gate, so no report is left
        // holding one.
        QCOMPARE(fx.window->worker()->reportGate().available(), TThread::ReportPermits);
    }

    void unplugStopsThemAndPlugBackEnablesThem()
    {
        fx.start(true);
        fx.createConfiguration(1);
        QList<QWidget *> windows;
        // One window of each kind: general, a radio and an IP channel.
        for (const QString name : {"Статистика - Общая", "Статистика - Радио 2", "Статистика - IP Канал 4"}) {
            fx.activate(name);
            windows << fx.childWindow(name);
            testButton(windows.last())->click();
        }
        fx.settle();
        // One tick first, so the unplug interrupts windows that have been served.
        reportTick(fx);

        fx.device->unplug();
        fx.settle();
        // Unplugging disables and unchecks each test button and resets its text.
        for (QWidget *window : windows) {
            QVERIFY(!testButton(window)->isEnabled());
            QVERIFY(!testButton(window)->isChecked());
            QCOMPARE(testButton(window)->text(), QString::fromUtf8("C\u0442\u0430\u0440\u0442"));
        }
        QVERIFY(!fx.window->reportTimer().isActive());

        fx.device->plug();
        fx.settle();
        fx.settle();
        QVERIFY(fx.window->isConnected());
        for (QWidget *window : windows) {
            QVERIFY(testButton(window)->isEnabled());
            // After plugging back the buttons are enabled again but left unchecked.
            QVERIFY(!testButton(window)->isChecked());
        }
        // Nothing runs until a window is started again.
        QVERIFY(!fx.window->reportTimer().isActive());
        // Starting a single window is enough to restart the report timer.
        testButton(windows[1])->click();
        fx.settle();
        QVERIFY(fx.window->reportTimer().isActive());
    }

    void closingTheLastRunningWindowStopsTheTimer()
    {
        fx.start(true);
        fx.createConfiguration(2);
        fx.activate("Статистика - IP Канал 1");
        QWidget *window = fx.childWindow("Статистика - IP Канал 1");
        testButton(window)->click();
        fx.settle();
        QVERIFY(fx.window->reportTimer().isActive());
        // Closing the only running window leaves nothing to poll, so the timer stops.
        window->findChild<QPushButton *>("bClose")->click();
        fx.settle();
        QVERIFY(!fx.childWindow("Статистика - IP Канал 1"));
        QVERIFY(!fx.window->reportTimer().isActive());
    }

private:
    ShellFixture fx;
};

QTEST_MAIN(TestStatistics)
#include "tst_statistics.moc"
