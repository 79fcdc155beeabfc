// Several controllers on one computer: the worker opens the chosen one, or the only one, never a guess
// among several; it enumerates them without a word in the log; another one coming or going never
// disturbs the one it holds.
#include "fakeclock.h"
#include "imagetext.h"
#include "scripteddevice.h"
#include "tthread.h"
#include "virtualbus.h"
#include "virtualcontroller.h"

#include <QSignalSpy>
#include <QTest>
#include <cerrno>

namespace {
// Connection line, with a Latin A in the model name.
const QString Connected = QStringLiteral("Контроллер KORA T-530A подключен к шине USB");
// The presence check's own text, with a Cyrillic А in "T-530А".
const QString Gone = QStringLiteral("Контроллер KORA T-530А отключен от шины USB");
// Differs from Gone only in the letter A: this is the line a deliberate disconnect writes.
const QString Disconnected = QStringLiteral("Контроллер KORA T-530A отключен от шины USB");

// Controller n sits on port "0-n" with serial number n, so port and serial tell the units apart.
VirtualOptions unit(int n)
{
    VirtualOptions options;
    options.serialNumber = quint16(n);
    options.portPath = QStringLiteral("0-%1").arg(n);
    return options;
}

// Builds the serial text from the seven identity words the virtual unit n reports, so it equals
// the value the worker reads from that unit.
QString processorSerial(int n)
{
    const VirtualOptions options = unit(n);
    return ImageText::processorSerial(
        {options.model, options.version, 0x3A7F, 0x1C20, 0x0530, options.serialNumber, 0x0413});
}

QStringList lines(const QSignalSpy &spy)
{
    QStringList result;
    for (const auto &arguments : spy)
        result << arguments.at(0).toString();
    return result;
}

QList<bool> states(const QSignalSpy &spy)
{
    QList<bool> result;
    for (const auto &arguments : spy)
        result << arguments.at(0).toBool();
    return result;
}

// Two virtual controllers on a bus, 0-1 with serial number 1 and 0-2 with 2, and a worker on them.
struct Rig
{
    // Units 1 and 2 are attached in order; unitAt(n) uses index n-1.
    Rig()
    {
        for (int n = 1; n <= 2; ++n)
            bus.attach(std::make_unique<VirtualController>(clock, unit(n)));
    }
    // The worker is stopped and waited for before its bus and clock are destroyed.
    ~Rig()
    {
        thread.stopDev();
        thread.wait();
    }

    VirtualController &unitAt(int n) const { return bus.controller(n - 1); }
    // The serial-number word of the identity the worker read when it announced its controller.
    quint16 openSerialWord() { return thread.report()->ident[5]; }
    // Pending main-thread events run before and after waiting for the worker.
    void settle()
    {
        QCoreApplication::processEvents();
        thread.wait();
        QCoreApplication::processEvents();
    }
    // ask decides whether each controller is queried for its identity while listing.
    QList<ControllerInfo> list(bool ask)
    {
        QSignalSpy listed(&thread, &TThread::devListed);
        thread.listDev(ask);
        settle();
        // An empty list means devListed was not emitted.
        return listed.isEmpty() ? QList<ControllerInfo>() : listed.at(0).at(0).value<QList<ControllerInfo>>();
    }

    FakeClock clock;
    VirtualBus bus;
    TThread thread{&bus, &clock};
    QSignalSpy mes{&thread, &TThread::mes};
    QSignalSpy conn{&thread, &TThread::conn};
};

// Bad text aborts the run through qFatal instead of returning an empty choice.
DeviceChoice chosen(const QString &text)
{
    DeviceChoice choice;
    QString error;
    if (!DeviceChoice::parse(text, &choice, &error))
        qFatal("%s", qPrintable(error));
    return choice;
}
} // namespace

class TestDeviceSelection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // With two controllers and no choice, the worker opens neither and sends them nothing.
    void severalAndNoneChosenOpensNone()
    {
        Rig rig;
        rig.thread.checkDev();
        // The second check must not repeat the warning.
        rig.thread.checkDev();
        rig.settle();
        QVERIFY(rig.conn.isEmpty());
        // Told once, not at every look at the bus.
        QCOMPARE(lines(rig.mes),
                 QStringList{"Подключено несколько контроллеров KORA T-530A (порты USB 0-1, 0-2), ни один не выбран"});
        QVERIFY(rig.unitAt(1).commands().isEmpty());
        QVERIFY(rig.unitAt(2).commands().isEmpty());

        // With one left there is nothing to guess.
        rig.unitAt(1).unplug();
        // With one controller left, the worker opens it with no choice made; serial word 2 shows
        // it is unit 2.
        rig.thread.checkDev();
        rig.settle();
        QCOMPARE(states(rig.conn), QList<bool>{true});
        QCOMPARE(rig.openSerialWord(), quint16(2));
    }

    void chosenControllerIsOpened_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("unit");
        QTest::addColumn<bool>("otherAsked");
        QTest::newRow("port 0-2") << "0-2" << 2 << false;
        QTest::newRow("port 0-1") << "0-1" << 1 << false;
        // The serial is known only once a controller is asked.
        QTest::newRow("processor serial of 0-2") << "serial:" + processorSerial(2) << 2 << true;
    }
    void chosenControllerIsOpened()
    {
        QFETCH(QString, choice);
        QFETCH(int, unit);
        QFETCH(bool, otherAsked);
        Rig rig;
        // The worker passes the choice on to the bus; the last line of the test checks this.
        rig.thread.chooseDev(chosen(choice));
        rig.settle();
        QCOMPARE(states(rig.conn), QList<bool>{true});
        QCOMPARE(lines(rig.mes), QStringList{Connected});
        QCOMPARE(rig.openSerialWord(), quint16(unit));
        // 3-unit is the other controller. Only a serial choice makes the worker ask it, since its
        // serial can be known only by asking.
        QCOMPARE(!rig.unitAt(3 - unit).commands().isEmpty(), otherAsked);
        QVERIFY(rig.bus.deviceChoice() == chosen(choice));
    }

    void absentChoiceOpensNothing()
    {
        Rig rig;
        // Port 0-3 is absent: nothing opens and nothing is logged.
        rig.thread.chooseDev(DeviceChoice::port("0-3"));
        rig.settle();
        QVERIFY(rig.conn.isEmpty());
        QVERIFY(rig.mes.isEmpty());

        // It is opened when it comes.
        VirtualOptions third = unit(3);
        // Once unit 3 is attached, the next check opens it for the pending choice.
        rig.bus.attach(std::make_unique<VirtualController>(rig.clock, third));
        rig.thread.checkDev();
        rig.settle();
        QCOMPARE(states(rig.conn), QList<bool>{true});
        QCOMPARE(rig.openSerialWord(), quint16(3));
    }

    void enumerationWhileClosedAsksEachAndLetsGo()
    {
        Rig rig;
        QSignalSpy counts(&rig.thread, &TThread::readCnt);
        // Listing with no controller open queries both, each for its identity, and leaves both
        // closed.
        const QList<ControllerInfo> found = rig.list(true);
        QCOMPARE(found.size(), 2);
        for (int n = 1; n <= 2; ++n) {
            const ControllerInfo &info = found[n - 1];
            QCOMPARE(info.port, QStringLiteral("0-%1").arg(n));
            QCOMPARE(info.state, ControllerInfo::State::Ready);
            QVERIFY(info.identified);
            QCOMPARE(info.model(), QStringLiteral("T-530LT"));
            QCOMPARE(info.version(), QStringLiteral("1.4"));
            QCOMPARE(info.processorSerial(), processorSerial(n));
            // The serial number comes from the identity reply; unit n reports n.
            QCOMPARE(info.serialNumber, std::optional<quint16>(quint16(n)));
        }
        // Quiet: no log line, no connection, no read progress.
        QVERIFY(rig.mes.isEmpty());
        QVERIFY(rig.conn.isEmpty());
        QVERIFY(counts.isEmpty());

        // Without asking, nothing is sent to either.
        Rig quiet;
        // Listing without asking gives ports only: state Unasked, no identity and no commands to
        // either unit.
        const QList<ControllerInfo> ports = quiet.list(false);
        QCOMPARE(ports.size(), 2);
        QCOMPARE(ports[1].port, QStringLiteral("0-2"));
        QCOMPARE(ports[1].state, ControllerInfo::State::Unasked);
        QVERIFY(!ports[1].identified);
        QVERIFY(ports[1].model().isEmpty());
        QVERIFY(quiet.unitAt(1).commands().isEmpty());
        QVERIFY(quiet.unitAt(2).commands().isEmpty());
    }

    void enumerationWhileOpenLeavesTheOthersAlone()
    {
        Rig rig;
        // With 0-1 open, the list marks it Connected from what is already known and leaves 0-2
        // unasked.
        rig.thread.chooseDev(DeviceChoice::port("0-1"));
        rig.settle();
        QSignalSpy counts(&rig.thread, &TThread::readCnt);
        const QList<ControllerInfo> found = rig.list(true);
        QCOMPARE(found.size(), 2);
        QCOMPARE(found[0].state, ControllerInfo::State::Connected);
        QCOMPARE(found[0].processorSerial(), processorSerial(1));
        QCOMPARE(found[0].serialNumber, std::optional<quint16>(1));
        QCOMPARE(found[1].state, ControllerInfo::State::Unasked);
        QVERIFY(rig.unitAt(2).commands().isEmpty());
        QCOMPARE(states(rig.conn), QList<bool>{true});
        QVERIFY(counts.isEmpty());
    }

    void anotherComingAndGoingNeverDisturbsTheOpenOne()
    {
        Rig rig;
        rig.thread.chooseDev(DeviceChoice::port("0-1"));
        rig.settle();
        // Unit 2 unplugged and plugged back while 0-1 is open: no conn change and no log line.
        rig.unitAt(2).unplug();
        rig.thread.checkDev();
        rig.unitAt(2).plug();
        rig.thread.checkDev();
        rig.settle();
        QCOMPARE(states(rig.conn), QList<bool>{true});
        QCOMPARE(lines(rig.mes), QStringList{Connected});

        // The open one leaving is noticed, although another controller is still attached.
        rig.unitAt(1).unplug();
        rig.thread.checkDev();
        rig.settle();
        QCOMPARE(states(rig.conn), (QList<bool>{true, false}));
        QCOMPARE(lines(rig.mes),
                 (QStringList{Connected, Gone, "Связь с контроллером потеряна: контроллер отключен от шины USB"}));

        // Back on its port, it is the one opened again; the other stays untouched.
        rig.unitAt(1).plug();
        rig.thread.checkDev();
        rig.settle();
        QCOMPARE(states(rig.conn), (QList<bool>{true, false, true}));
        QCOMPARE(rig.openSerialWord(), quint16(1));
        QVERIFY(rig.unitAt(2).commands().isEmpty());
    }

    void choosingAnotherMovesTheLink()
    {
        Rig rig;
        rig.thread.chooseDev(DeviceChoice::port("0-1"));
        rig.settle();
        rig.thread.chooseDev(DeviceChoice::port("0-1"));
        rig.settle();
        // Choosing the open one again changes nothing.
        QCOMPARE(states(rig.conn), QList<bool>{true});

        // Moving the choice closes 0-1 and opens 0-2: conn goes true, false, true with matching
        // log lines.
        rig.thread.chooseDev(DeviceChoice::port("0-2"));
        rig.settle();
        QCOMPARE(states(rig.conn), (QList<bool>{true, false, true}));
        QCOMPARE(lines(rig.mes), (QStringList{Connected, Disconnected, Connected}));
        QCOMPARE(rig.openSerialWord(), quint16(2));
    }

    void controllerHeldByAnotherProgram()
    {
        FakeClock clock;
        ScriptedDevice usb;
        // Opening fails with -EBUSY, as when another program holds the controller.
        usb.openResult = -EBUSY;
        TThread thread(&usb, &clock);
        QSignalSpy mes(&thread, &TThread::mes);
        QSignalSpy conn(&thread, &TThread::conn);
        QSignalSpy listed(&thread, &TThread::devListed);
        // Two checks and a list, yet one busy message: the report is not repeated.
        thread.checkDev();
        thread.checkDev();
        thread.listDev(true);
        thread.wait();
        QCoreApplication::processEvents();
        QVERIFY(conn.isEmpty());
        // Told once.
        QCOMPARE(lines(mes), QStringList{"Контроллер KORA T-530A на порту USB 1-1 занят другой программой"});
        // Listed as Busy and not choosable.
        QCOMPARE(listed.count(), 1);
        const auto found = listed.at(0).at(0).value<QList<ControllerInfo>>();
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].state, ControllerInfo::State::Busy);
        QVERIFY(!found[0].choosable());

        // Let go by the other program, it is opened at the next look.
        usb.openResult = 0;
        thread.checkDev();
        thread.wait();
        QCoreApplication::processEvents();
        QCOMPARE(states(conn), QList<bool>{true});
        // Stops the worker before the stack-allocated ScriptedDevice and clock are destroyed.
        thread.stopDev();
        thread.wait();
    }
};

QTEST_GUILESS_MAIN(TestDeviceSelection)
#include "tst_deviceselection.moc"
