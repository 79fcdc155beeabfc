// The terminal with several controllers attached: it asks which one at start-up and through
// "Задачи → Подключить…", opens the chosen one, logs the choice, and is not disturbed by another one
// coming or going.
#include "controllerconnector.h"
#include "imagetext.h"
#include "shellfixture.h"
#include "virtualbus.h"

#include <QMenu>
#include <QTreeWidget>

namespace {
// Builds the options of the n-th virtual controller: serial number n and port path "0-n", so
// unit(2) sits on port "0-2" with serial 2. Every other field keeps its VirtualOptions default,
// and processorSerial reads model and version from those defaults.
VirtualOptions unit(int n)
{
    VirtualOptions options;
    options.serialNumber = quint16(n);
    options.portPath = QStringLiteral("0-%1").arg(n);
    return options;
}

// Computes the processor serial text the chooser is expected to show for unit n. It takes the
// model, version and serial number from unit(n) and passes the remaining identity words as fixed
// constants.
QString processorSerial(int n)
{
    const VirtualOptions options = unit(n);
    return ImageText::processorSerial(
        {options.model, options.version, 0x3A7F, 0x1C20, 0x0530, options.serialNumber, 0x0413});
}

// The main window on a bus of virtual controllers 0-1, 0-2, ... (serial numbers 1, 2, ...).
class Desk
{
public:
    // Attaches `units` controllers numbered from 1, so Desk(0) gives an empty bus. The device
    // choice is set on the bus before the window is created. The window then gets the bus, the
    // clock and the scripted prompts, and settle() runs the start-up traffic before any test looks
    // at it.
    explicit Desk(int units, const DeviceChoice &named = {})
    {
        for (int n = 1; n <= units; ++n)
            bus.attach(std::make_unique<VirtualController>(clock, unit(n)));
        bus.setDeviceChoice(named);
        window = new TerminalWindow(&bus, &clock);
        window->setPrompts(&prompts);
        settle();
    }
    // Deleting the window and then flushing deferred deletes removes any object queued with
    // deleteLater. This happens before the members (prompts, bus, clock) are destroyed in reverse
    // declaration order.
    ~Desk()
    {
        delete window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Lets the worker answer, the window ask, and the worker answer again.
    void settle()
    {
        // Each round delivers queued events, then blocks until the worker thread has finished its
        // current job. Three rounds cover a reply, the window's follow-up request and its reply.
        // The last processEvents delivers whatever the final reply posted.
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            window->worker()->wait();
        }
        QCoreApplication::processEvents();
    }

    QStringList logLines() const
    {
        // The log is read newest first, so tests take the leading lines as the most recent.
        QStringList lines = window->findChild<CLogEdit *>("logEdit")->toPlainText().split('\n', Qt::SkipEmptyParts);
        // Each line is cut after the first "-> ", dropping whatever prefix precedes it. A line
        // without "-> " gives indexOf -1, so mid starts at 2.
        for (QString &line : lines)
            line = line.mid(line.indexOf("-> ") + 3);
        return lines;
    }
    // The serial-number word of the identity of the controller the window is connected to.
    quint16 connectedUnit() const { return window->worker()->report()->ident[5]; }

    // Answers the chooser with a row (from 1), or cancels it with 0; keeps what each row showed.
    void answer(int row)
    {
        // The handler is stored as the prompts' dialog handler and receives the chooser dialog. It
        // copies every row's cells, column by column, into shown. It records the row that was
        // current when it was called as a 1-based number; an item not found gives -1, so current
        // becomes 0. Row 0 clicks close; row r selects item r-1 and clicks connect.
        prompts.onDialog = [this, row](QDialog *dialog) {
            auto *list = dialog->findChild<QTreeWidget *>("controllerList");
            shown.clear();
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                QStringList cells;
                for (int c = 0; c < list->columnCount(); ++c)
                    cells << list->topLevelItem(i)->text(c);
                shown << cells;
            }
            current = list->indexOfTopLevelItem(list->currentItem()) + 1;
            if (row == 0) {
                dialog->findChild<QPushButton *>("bClose")->click();
            } else {
                list->setCurrentItem(list->topLevelItem(row - 1));
                dialog->findChild<QPushButton *>("bConnect")->click();
            }
            // The result is read after the click, so the handler reports whatever result that
            // button left on the dialog.
            return dialog->result();
        };
    }

    // The one clock shared by every virtual controller and the window.
    FakeClock clock;
    VirtualBus bus;
    // Becomes null if the window is deleted elsewhere, so the destructor's delete is then a no-op.
    QPointer<TerminalWindow> window;
    ScriptedPrompts prompts;
    // Cells of the last chooser shown, one string list per row in column order.
    QList<QStringList> shown;
    // The 1-based row current when the last chooser was handled; 0 before any chooser or when none
    // was current.
    int current = 0;
};
} // namespace

class TestControllerConnector : public QObject
{
    Q_OBJECT

private:
    ShellFixture settings;

private Q_SLOTS:
    // Runs once before all test functions, so every Desk reads the same prepared settings.
    void initTestCase() { settings.initSettings(); }

    // Two units and no named device: start-up must ask once, list both as free, and connect the
    // chosen second row.
    void startUpAsksAmongSeveral()
    {
        Desk desk(2);
        desk.answer(2);
        desk.window->controllerConnector()->startUp({});
        desk.settle();
        // Exactly one dialog was raised, and it was the controller chooser.
        QCOMPARE(desk.prompts.dialogs, QStringList{"Подключение контроллера"});
        QCOMPARE(desk.shown, (QList<QStringList>{
                                 {"0-1", "T-530LT", "1.4", processorSerial(1), "1", "свободен"},
                                 {"0-2", "T-530LT", "1.4", processorSerial(2), "2", "свободен"},
                             }));
        // Serial 2 belongs to port 0-2, so this proves the second row was the one opened.
        QVERIFY(desk.window->isConnected());
        QCOMPARE(desk.connectedUnit(), quint16(2));
        // Newest first: the choice, then the connection it brought.
        const QStringList log = desk.logLines();
        QCOMPARE(log.mid(0, 2), (QStringList{"Контроллер KORA T-530A подключен к шине USB",
                                             "Выбран контроллер на порту USB 0-2: T-530LT, версия ПО 1.4, процессор "
                                             "S/N " +
                                                 processorSerial(2) + ", сер. номер 2"}));
        // The earlier notice about several unchosen controllers may sit anywhere further down the
        // log.
        QVERIFY(log.contains("Подключено несколько контроллеров KORA T-530A (порты USB 0-1, 0-2), ни один не выбран"));
    }

    // Row 0 clicks close, so the chooser is cancelled.
    void cancelledChoiceOpensNone()
    {
        Desk desk(2);
        desk.answer(0);
        desk.window->controllerConnector()->startUp({});
        desk.settle();
        QCOMPARE(desk.prompts.dialogs.size(), 1);
        QVERIFY(!desk.window->isConnected());
        // No log line holds the word used for a made choice.
        QVERIFY(!desk.logLines().join('\n').contains("Выбран"));
    }

    // With a single unit the chooser is skipped, and the log holds only the connection line.
    void startUpWithOneAsksNothing()
    {
        Desk desk(1);
        desk.window->controllerConnector()->startUp({});
        desk.settle();
        QVERIFY(desk.prompts.dialogs.isEmpty());
        QVERIFY(desk.window->isConnected());
        QCOMPARE(desk.logLines(), QStringList{"Контроллер KORA T-530A подключен к шине USB"});
    }

    void namedOnTheCommandLine()
    {
        // The same port is given to the bus and to startUp, as a command-line choice would be.
        Desk desk(2, DeviceChoice::port("0-2"));
        desk.window->controllerConnector()->startUp(DeviceChoice::port("0-2"));
        desk.settle();
        QVERIFY(desk.prompts.dialogs.isEmpty());
        QVERIFY(desk.window->isConnected());
        QCOMPARE(desk.connectedUnit(), quint16(2));
        QVERIFY(desk.logLines().contains("Выбран контроллер 0-2 (командная строка)"));
        // Controller 0 is port 0-1, because units are attached in order. Its empty command list
        // shows the unnamed unit was never queried.
        QVERIFY(desk.bus.controller(0).commands().isEmpty());

        // A named port that is not on the bus: nothing is asked and nothing is opened, and the
        // newest line promises a later connection.
        Desk absent(2, DeviceChoice::port("0-5"));
        absent.window->controllerConnector()->startUp(DeviceChoice::port("0-5"));
        absent.settle();
        QVERIFY(absent.prompts.dialogs.isEmpty());
        QVERIFY(!absent.window->isConnected());
        QCOMPARE(absent.logLines().first(), "Контроллер 0-5 не найден на шине USB; он будет подключен, когда появится");
    }

    void connectActionMovesToAnother()
    {
        Desk desk(2, DeviceChoice::port("0-1"));
        // The action is looked up by object name. The test then checks its mnemonic text and its
        // place in the tasks menu.
        QAction *connect = desk.window->findChild<QAction *>("connectAct");
        QVERIFY(connect);
        QCOMPARE(connect->text(), QStringLiteral("Под&ключить…"));
        QVERIFY(desk.window->findChild<QMenu *>("taskMenu")->actions().contains(connect));
        QCOMPARE(desk.connectedUnit(), quint16(1));

        // conn carries a bool, so moving must emit exactly a disconnect (false) and then a connect
        // (true).
        QSignalSpy conn(desk.window->worker(), &TThread::conn);
        desk.answer(2);
        connect->trigger();
        desk.settle();
        // The open one is where the choice starts; the other is left alone while it is open.
        QCOMPARE(desk.current, 1);
        // Unit 2 shows empty identity cells and a not-polled status, because the chooser leaves it
        // unqueried.
        QCOMPARE(desk.shown, (QList<QStringList>{
                                 {"0-1", "T-530LT", "1.4", processorSerial(1), "1", "подключен"},
                                 {"0-2", "", "", "", "", "не опрошен"},
                             }));
        QCOMPARE(conn.count(), 2);
        QCOMPARE(conn.at(0).at(0).toBool(), false);
        QCOMPARE(conn.at(1).at(0).toBool(), true);
        QCOMPARE(desk.connectedUnit(), quint16(2));
        // The newest-first order shows the choice was logged first, then the disconnect, then the
        // new connection.
        QCOMPARE(desk.logLines().mid(0, 3),
                 (QStringList{"Контроллер KORA T-530A подключен к шине USB",
                              "Контроллер KORA T-530A отключен от шины USB", "Выбран контроллер на порту USB 0-2"}));

        // Choosing the one in use again changes nothing.
        desk.answer(2);
        connect->trigger();
        desk.settle();
        // current is now 2 because the chooser opens on the connected unit. The conn count stays
        // at 2, showing no reconnection happened.
        QCOMPARE(desk.current, 2);
        QCOMPARE(conn.count(), 2);
        QCOMPARE(desk.logLines().first(), "Контроллер на порту USB 0-2 уже подключен");
    }

    void connectActionWithoutControllerWarns()
    {
        // An empty bus: the action raises a warning titled like the main window instead of a
        // chooser.
        Desk desk(0);
        desk.window->findChild<QAction *>("connectAct")->trigger();
        desk.settle();
        QCOMPARE(desk.prompts.warnings.size(), 1);
        QCOMPARE(desk.prompts.warnings[0].title, desk.window->windowTitle());
        QCOMPARE(desk.prompts.warnings[0].text, "Контроллер KORA T-530A не найден на шине USB");
    }

    void anotherComingAndGoingLeavesTheOpenOne()
    {
        Desk desk(2, DeviceChoice::port("0-1"));
        QVERIFY(desk.window->isConnected());
        QSignalSpy conn(desk.window->worker(), &TThread::conn);
        // Unplugging and replugging controller 1 (port 0-2) must emit nothing on conn. The
        // replugged unit must receive no commands either.
        desk.bus.controller(1).unplug();
        desk.settle();
        desk.bus.controller(1).plug();
        desk.settle();
        QVERIFY(conn.isEmpty());
        QVERIFY(desk.window->isConnected());
        QVERIFY(desk.bus.controller(1).commands().isEmpty());
    }
};

// QTEST_MAIN creates the widget application these windows need.
QTEST_MAIN(TestControllerConnector)
#include "tst_controllerconnector.moc"
