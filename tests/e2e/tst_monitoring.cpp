/*
 * Opens monitoring windows from the device tree of a ShellFixture on a virtual controller and runs
 * them. Each oscilloscope must switch monitoring on for its own channel only; four running
 * together must all stop when the controller is unplugged. A trace writing to a file must store
 * exactly the lines it shows. monitorSwitchesOn reads the commands the virtual controller
 * recorded, so the checks look at what was sent rather than at the windows.
 */
#include "oscilloscope.h"
#include "shellfixture.h"
#include "sweepitem.h"
#include "trace.h"
#include "tracepane.h"

#include <QCheckBox>

// The monitoring windows opened from the device tree, against the virtual controller.

class TestMonitoring : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { fx.initSettings(); }
    void init() { QVERIFY(dir.isValid()); }
    void cleanup() { fx.stop(); }

    void oscilloscopeOnItsChannel_data();
    void oscilloscopeOnItsChannel();
    void fourOscilloscopesAtOnce();
    void traceWritesItsLog();

private:
    // Collects the channel of every recorded command with Id 10 and Op 1, in the order sent, so a
    // run that switched on once yields one entry.
    QList<quint8> monitorSwitchesOn() const
    {
        QList<quint8> channels;
        for (const Pkt &command : fx.device->commands()) {
            if (command.Id == 10 && command.Op == 1)
                channels.append(command.Ch);
        }
        return channels;
    }

    ShellFixture fx;
    QTemporaryDir dir;
};

void TestMonitoring::oscilloscopeOnItsChannel_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("channel");
    // The two inputs are channels 0 and 1, the two outputs channels 2 and 3.
    QTest::newRow("input 0") << "Монитор - Сигнал вход 0" << 0;
    QTest::newRow("input 1") << "Монитор - Сигнал вход 1" << 1;
    QTest::newRow("output 0") << "Монитор - Сигнал выход 0" << 2;
    QTest::newRow("output 1") << "Монитор - Сигнал выход 1" << 3;
}

void TestMonitoring::oscilloscopeOnItsChannel()
{
    QFETCH(QString, name);
    QFETCH(int, channel);
    fx.start(true);
    fx.createConfiguration(1);
    fx.activate(name);
    auto *scope = qobject_cast<Oscilloscope *>(fx.childWindow(name));
    QVERIFY(scope);
    auto *run = scope->findChild<QPushButton *>("bRun");
    QVERIFY(run->isEnabled());
    run->click();
    // At least 500 segments prove data arrived; the next click stops the run before the commands
    // are checked.
    QTRY_VERIFY(scope->sweep().segmentCount() >= 500);
    run->click();
    fx.settle();
    // Exactly one switch-on was sent, and to this window's channel.
    QCOMPARE(monitorSwitchesOn(), QList<quint8>{quint8(channel)});

    scope->findChild<QPushButton *>("bClose")->click();
    // The closed window goes through deleteLater, so deferred deletes are flushed before checking
    // it is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!fx.childWindow(name));
}

void TestMonitoring::fourOscilloscopesAtOnce()
{
    fx.start(true);
    fx.createConfiguration(2);
    const QStringList names{"Монитор - Сигнал вход 0", "Монитор - Сигнал вход 1", "Монитор - Сигнал выход 0",
                            "Монитор - Сигнал выход 1"};
    QList<Oscilloscope *> scopes;
    for (const QString &name : names) {
        fx.activate(name);
        scopes.append(qobject_cast<Oscilloscope *>(fx.childWindow(name)));
        QVERIFY(scopes.last());
        scopes.last()->findChild<QPushButton *>("bRun")->click();
    }
    // All four must reach 1000 segments, so they run at the same time before the unplug.
    QTRY_VERIFY(std::all_of(scopes.cbegin(), scopes.cend(),
                            [](const Oscilloscope *s) { return s->sweep().segmentCount() >= 1000; }));
    // A lost connection stops them all.
    fx.device->unplug();
    // After the unplug no run button stays checked.
    QTRY_VERIFY(std::none_of(scopes.cbegin(), scopes.cend(),
                             [](const Oscilloscope *s) { return s->findChild<QPushButton *>("bRun")->isChecked(); }));
    fx.settle();
}

void TestMonitoring::traceWritesItsLog()
{
    fx.start(true);
    fx.createConfiguration(1);
    fx.enterServiceCode("Sniff_Opening");
    const QString name = "Монитор - Трассировка";
    fx.activate(name);
    auto *trace = qobject_cast<Trace *>(fx.childWindow(name));
    QVERIFY(trace);
    // chkFile makes the run ask for a file, answered by the path queued next.
    for (const char *box : {"chkRxB", "chkTxL", "chkFile"})
        trace->findChild<QCheckBox *>(box)->setChecked(true);
    const QString path = dir.filePath("session.log");
    fx.prompts.fileNames = {path};
    auto *run = trace->findChild<QPushButton *>("bRun");
    run->click();
    auto *pane = trace->findChild<TracePane *>("textLog");
    // Over 100 shown lines before stopping gives the file something to compare.
    QTRY_VERIFY(pane->lineCount() > 100);
    run->click();
    fx.settle();

    // The pane shows newest first: the first line is the closing message and the last the opening
    // one.
    QStringList shown = pane->toPlainText().split('\n', Qt::SkipEmptyParts);
    QCOMPARE(shown.takeFirst(), "Файл трассировки " + path + " закрыт.");
    QCOMPARE(shown.takeLast(), "Файл трассировки " + path + " открыт.");
    // Reversed, the remaining lines are in time order and must equal the file, which holds neither
    // message.
    std::reverse(shown.begin(), shown.end());
    QFile log(path);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts), shown);
}

QTEST_MAIN(TestMonitoring)
#include "tst_monitoring.moc"
