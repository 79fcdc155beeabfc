// Two controllers on one computer, as on a production line: two virtual controllers on a USB bus
// emulated by umockdev, each at its own port, and the t530ctl program itself run against them, one
// process per job, through the real libusb-1.0. Runs under umockdev-wrapper.
#include "emulatedusbbus.h"
#include "emulatedusbdevice.h"
#include "imagetext.h"
#include "realclock.h"
#include "virtualcontroller.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <memory>

namespace {
// Two controllers, at ports 1-1 and 1-2; the arrays below and every loop are sized by it.
constexpr int Units = 2;
// The longest a t530ctl process may run, and the longest a wait for its connection may take, in
// milliseconds.
constexpr int RunMs = 60000;
// The line a job writes to standard error when it has connected to its controller.
const QString Connected = QStringLiteral("Контроллер KORA T-530A подключен к шине USB");

// status stays -1 when the process was killed after RunMs or did not exit normally.
struct Run
{
    int status = -1;
    QString out;
    QString err;
};

// Controller n gets serial number n and default options otherwise; the same options give the
// serial a test expects.
VirtualOptions unit(int n)
{
    VirtualOptions options;
    options.serialNumber = quint16(n);
    return options;
}
} // namespace

class TestTwoControllers : public QObject
{
    Q_OBJECT

private:
    RealClock clock;
    QTemporaryDir runtime;
    std::unique_ptr<EmulatedUsbBus> bus;
    std::array<std::unique_ptr<VirtualController>, Units> controllers;
    std::array<std::unique_ptr<EmulatedUsbDevice>, Units> devices;

    // The processor serial the n-th controller (from 1) tells in its identity.
    static QString processorSerial(int n)
    {
        const VirtualOptions options = unit(n);
        // Built from the same model, version and serial number as unit(n), so the expected text
        // follows the options used in init.
        return ImageText::processorSerial(
            {options.model, options.version, 0x3A7F, 0x1C20, 0x0530, options.serialNumber, 0x0413});
    }

    // One t530ctl process on the emulated bus; the caller waits for it.
    std::unique_ptr<QProcess> start(const QStringList &arguments)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A T530_DEVICE of the test's own environment could choose a controller for jobs that pass
        // no --device and change the outcomes expected below.
        environment.remove("T530_DEVICE");
        // The controllers' locks in a runtime directory of the test's own.
        environment.insert("XDG_RUNTIME_DIR", runtime.path());
        // The rest of the environment, with umockdev's preload, is passed on, so the process sees
        // the emulated bus.
        process->setProcessEnvironment(environment);
        process->start(T530CTL_PATH, arguments);
        return process;
    }

    // Waits up to RunMs; on a timeout the process is killed and status stays -1. The output is
    // read only after the end, so it holds what the waits before left unread.
    static Run finish(QProcess &process)
    {
        Run run;
        if (!process.waitForFinished(RunMs)) {
            process.kill();
            process.waitForFinished();
        } else if (process.exitStatus() == QProcess::NormalExit) {
            run.status = process.exitCode();
        }
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    Run ctl(const QStringList &arguments) { return finish(*start(arguments)); }

    // Waits until a job has announced its controller on standard error; what it wrote there so far
    // is added to seen.
    static bool waitUntilConnected(QProcess &process, QString *seen)
    {
        // Polls every 100 ms until the connected line appears, RunMs pass or the process ends.
        // Standard error is consumed as it is read, so the text is gathered in seen.
        QElapsedTimer timer;
        timer.start();
        while (!seen->contains(Connected) && timer.elapsed() < RunMs && process.state() != QProcess::NotRunning) {
            process.waitForReadyRead(100);
            *seen += QString::fromUtf8(process.readAllStandardError());
        }
        return seen->contains(Connected);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!EmulatedUsbBus::inMockEnvironment())
            QSKIP("needs umockdev's preload: run it under umockdev-wrapper");
        // The runtime directory holds the controllers' locks for every job.
        QVERIFY(runtime.isValid());
    }

    void init()
    {
        // A fresh bus per test, so the addresses start over: the first device plugged gets 2, the
        // second 3.
        bus = std::make_unique<EmulatedUsbBus>();
        for (int i = 0; i < Units; ++i) {
            controllers[i] = std::make_unique<VirtualController>(clock, unit(i + 1));
            // Controller i + 1 at port i + 1 with serial number i + 1.
            devices[i] = std::make_unique<EmulatedUsbDevice>(*bus, *controllers[i], i + 1);
            devices[i]->plug();
        }
    }

    void cleanup()
    {
        // Each device goes before its controller: its destructor joins the reader thread that
        // calls the controller. The bus goes last, as the devices refer to it.
        for (int i = 0; i < Units; ++i) {
            devices[i].reset();
            controllers[i].reset();
        }
        bus.reset();
    }

    void listShowsBoth()
    {
        const Run run = ctl({"list"});
        QCOMPARE(run.status, 0);
        // One line per controller, in port order, with the columns port, model, version, processor
        // serial and serial number.
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), Units);
        for (int n = 1; n <= Units; ++n) {
            const QStringList columns = lines[n - 1].split(' ', Qt::SkipEmptyParts);
            QCOMPARE(columns, (QStringList{QStringLiteral("1-%1").arg(n), "T-530LT", "1.4", processorSerial(n),
                                           QString::number(n)}));
        }
        // Asked and let go again, without a word in the log.
        QVERIFY2(!run.err.contains(Connected), qPrintable(run.err));

        const Run json = ctl({"list", "--json"});
        QCOMPARE(json.status, 0);
        // found[1] is the controller at port 1-2.
        const QJsonArray found = QJsonDocument::fromJson(json.out.toUtf8()).array();
        QCOMPARE(found.size(), Units);
        QCOMPARE(found[1].toObject(), (QJsonObject{{"port", "1-2"},
                                                   {"state", "ready"},
                                                   {"model", "T-530LT"},
                                                   {"version", "1.4"},
                                                   {"processorSerial", processorSerial(2)},
                                                   {"serialNumber", 2}}));
    }

    void noneChosenIsRefusedWithTheList()
    {
        // With two controllers and none chosen, info exits with status 2 and lists both on
        // standard error, writing nothing to standard output.
        const Run run = ctl({"info"});
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains("2 controllers are attached and none is chosen"), qPrintable(run.err));
        QVERIFY(run.err.contains(QRegularExpression("^1-1 +T-530LT", QRegularExpression::MultilineOption)));
        QVERIFY(run.err.contains(QRegularExpression("^1-2 +T-530LT", QRegularExpression::MultilineOption)));
        QVERIFY(run.out.isEmpty());
        QVERIFY(!run.err.contains(Connected));
    }

    void deviceReachesEach_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("unit");
        QTest::newRow("port 1-1") << "1-1" << 1;
        QTest::newRow("port 1-2") << "1-2" << 2;
        // The last row drops the first two characters of the serial, the prefix its name speaks
        // of, and lower-cases the rest.
        QTest::newRow("processor serial of the second") << "serial:" + processorSerial(2) << 2;
        QTest::newRow("processor serial in lower case, no 0x") << "serial:" + processorSerial(1).mid(2).toLower() << 1;
    }
    void deviceReachesEach()
    {
        QFETCH(QString, device);
        // Units - unit picks the other controller: unit 1 checks index 1, unit 2 checks index 0.
        QFETCH(int, unit);
        const Run run = ctl({"--device=" + device, "info"});
        QCOMPARE(run.status, 0);
        QVERIFY2(run.out.contains(QRegularExpression(QStringLiteral("^Serial number: +%1$").arg(unit),
                                                     QRegularExpression::MultilineOption)),
                 qPrintable(run.out));
        QVERIFY(run.out.contains(processorSerial(unit)));
        // A port names the controller without asking the other one anything.
        if (!device.startsWith("serial:"))
            QVERIFY(controllers[Units - unit]->commands().isEmpty());
    }

    void absentDeviceIsNamed()
    {
        // Exit status 3 names the absence, for a port and for a processor serial alike.
        const Run port = ctl({"--device=1-3", "info"});
        QCOMPARE(port.status, 3);
        QVERIFY2(port.err.contains("t530ctl: no controller at USB port 1-3"), qPrintable(port.err));

        const Run serial = ctl({"--device=serial:0x1234", "info"});
        QCOMPARE(serial.status, 3);
        QVERIFY2(serial.err.contains("t530ctl: no controller with processor serial 0x1234"), qPrintable(serial.err));
    }

    void secondProcessOnTheSameControllerIsRefused()
    {
        // Eight samples 250 ms apart keep the first job at work on 1-1 for about two seconds.
        const auto first = start({"--device=1-1", "stats", "--count", "8", "--interval", "250"});
        QString seen;
        QVERIFY(waitUntilConnected(*first, &seen));

        // The second job asks for the same port while the first is still running, and is refused
        // with status 3.
        const Run second = ctl({"--device=1-1", "info"});
        QCOMPARE(second.status, 3);
        QVERIFY2(second.err.contains("t530ctl: the controller at USB port 1-1: in use by another program"),
                 qPrintable(second.err));
        QVERIFY(second.out.isEmpty());

        // The list shows which one is taken; the other is free.
        const Run list = ctl({"list"});
        QCOMPARE(list.status, 0);
        const QStringList lines = list.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), Units);
        QVERIFY2(lines[0].contains(QRegularExpression("^1-1 .* in use by another program$")), qPrintable(lines[0]));
        // The free controller's line begins with its port and model, two spaces apart.
        QVERIFY2(lines[1].startsWith("1-2  T-530LT"), qPrintable(lines[1]));

        // The first job ends normally and writes all eight samples.
        const Run job = finish(*first);
        QCOMPARE(job.status, 0);
        QVERIFY2(job.out.contains("sample 8 at"), qPrintable(job.out));
    }

    void unpluggingOneLeavesTheOtherJobIntact()
    {
        // One after the other: the emulated bus answers the two processes' enumerations from this test's
        // process, which does not keep up with both at the same instant.
        const auto leaving = start({"--device=1-1", "stats", "--count", "100", "--interval", "100"});
        // The leaving job takes 100 samples 100 ms apart, so it is still running when its device
        // is unplugged.
        QString leavingErr;
        QVERIFY2(waitUntilConnected(*leaving, &leavingErr), qPrintable(leavingErr));
        // The staying job takes 12 samples 200 ms apart, about 2.4 seconds.
        const auto staying = start({"--device=1-2", "stats", "--count", "12", "--interval", "200"});
        QString stayingErr;
        QVERIFY2(waitUntilConnected(*staying, &stayingErr), qPrintable(stayingErr));

        // Only the first device leaves; its job ends with status 3 and the lost link.
        devices[0]->unplug();
        const Run lost = finish(*leaving);
        QCOMPARE(lost.status, 3);
        QVERIFY2(lost.err.contains("t530ctl: the link to the controller was lost"), qPrintable(lost.err));
        // The other job was still at work when its neighbour went.
        QCOMPARE(staying->state(), QProcess::Running);

        const Run job = finish(*staying);
        QCOMPARE(job.status, 0);
        for (int n = 1; n <= 12; ++n)
            QVERIFY2(job.out.contains(QStringLiteral("sample %1 at").arg(n)), qPrintable(job.out));
        // Standard error of the staying job, both what the wait read and the rest, must hold no
        // disconnection message.
        QVERIFY2(!(stayingErr + job.err).contains("отключен"), qPrintable(stayingErr + job.err));
    }
};

QTEST_GUILESS_MAIN(TestTwoControllers)
#include "tst_twocontrollers.moc"
