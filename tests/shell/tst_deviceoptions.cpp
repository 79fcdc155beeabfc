/*
 * Tests how DeviceOptions turns command-line arguments and a device variable into a device setup.
 * Each test registers the options with addOptions, parses the arguments after normalizedArguments,
 * and calls read(parser, variable, &error). It then checks the resulting flags, the
 * virtual-controller settings, the fault settings, the named controller, or the backend built by
 * createBackend. Parsing and reading are separate steps: the bad-value rows parse fine and fail
 * only in read. Each data-driven test has a matching _data function that fills its table row by
 * row.
 */
#include "deviceoptions.h"
#include "fakeclock.h"
#include "faultybackend.h"
#include "tdev.h"
#include "virtualbus.h"
#include "virtualcontroller.h"

#include <QCommandLineParser>
#include <QtTest>

class TestDeviceOptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choice_data();
    void choice();
    void badValues_data();
    void badValues();
    void busyController_data();
    void busyController();
    void virtualBackend();
    void faults_data();
    void faults();
    void namedController_data();
    void namedController();
    void severalVirtualControllers();
};

// Unset options fall back to model LT, version 0x0104 and no state path, so those values are
// expected in rows that give no model or version.
void TestDeviceOptions::choice_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("variable");
    QTest::addColumn<bool>("isVirtual");
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("statePath");

    const int lt = TDev::ModelLT;
    const int nt = TDev::ModelNT;
    // No arguments and an empty variable select the real device; the virtual defaults are still
    // filled in.
    QTest::newRow("real by default") << QStringList() << "" << false << lt << 0x0104 << "";
    QTest::newRow("usb by variable") << QStringList() << "usb" << false << lt << 0x0104 << "";
    QTest::newRow("virtual by variable") << QStringList() << "virtual" << true << lt << 0x0104 << "";
    QTest::newRow("virtual") << QStringList{"--virtual"} << "" << true << lt << 0x0104 << "";
    QTest::newRow("virtual with state") << QStringList{"--virtual=/tmp/t530.state"} << "" << true << lt << 0x0104
                                        << "/tmp/t530.state";
    // Naming a model alone turns the virtual controller on, with no --virtual.
    QTest::newRow("model implies virtual") << QStringList{"--virtual-model=NT"} << "" << true << nt << 0x0104 << "";
    QTest::newRow("model in lower case") << QStringList{"--virtual", "--virtual-model=lt"} << "" << true << lt << 0x0104
                                         << "";
    QTest::newRow("version") << QStringList{"--virtual", "--virtual-version=0x0105"} << "" << true << lt << 0x0105
                             << "";
    // Separate-value forms ("--virtual-model NT") and an upper-case "0X" prefix are accepted, and
    // 0xFFFF is taken as a version.
    QTest::newRow("everything") << QStringList{"--virtual=s.bin", "--virtual-model", "NT", "--virtual-version",
                                               "0XFFFF"}
                                << "virtual" << true << nt << 0xFFFF << "s.bin";
}

void TestDeviceOptions::choice()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, variable);
    QFETCH(bool, isVirtual);
    QFETCH(int, model);
    QFETCH(int, version);
    QFETCH(QString, statePath);

    QCommandLineParser parser;
    DeviceOptions::addOptions(parser);
    // The program name comes first because QCommandLineParser::parse skips the first argument as
    // the application name. On failure, errorText is printed with the test.
    QVERIFY2(parser.parse(DeviceOptions::normalizedArguments(QStringList{"t530-terminal"} + arguments)),
             qPrintable(parser.errorText()));
    DeviceOptions options;
    QString error;
    // read reports problems through error and its return value; the message is shown if it fails.
    QVERIFY2(options.read(parser, variable, &error), qPrintable(error));
    QCOMPARE(options.isVirtual(), isVirtual);
    QCOMPARE(int(options.virtualOptions().model), model);
    QCOMPARE(int(options.virtualOptions().version), version);
    QCOMPARE(options.virtualOptions().statePath, statePath);
}

// Each complaint is the expected start of the error text. Every row must parse yet be refused by
// read. Examples: "0104" lacks 0x, 0x10000 needs 17 bits, and "1,0,5" has three fields where
// SEED[,RATE] allows two. Rates must lie in 50..10000 (49 and 10001 fail), a burst in 1..1000 (0
// fails), and the controller count in 1..8 (9 fails).
void TestDeviceOptions::badValues_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("complaint");

    QTest::newRow("unknown model") << QStringList{"--virtual-model=XT"} << ""
                                   << "--virtual-model must be LT or NT";
    QTest::newRow("version without 0x") << QStringList{"--virtual-version=0104"} << ""
                                        << "--virtual-version must be hexadecimal";
    QTest::newRow("version too large") << QStringList{"--virtual-version=0x10000"} << ""
                                       << "--virtual-version must be hexadecimal";
    QTest::newRow("version not a number") << QStringList{"--virtual-version=0xZZ"} << ""
                                          << "--virtual-version must be hexadecimal";
    QTest::newRow("empty state") << QStringList{"--virtual="} << ""
                                 << "--virtual=STATE needs a file name";
    QTest::newRow("unknown device") << QStringList() << "virtal"
                                    << "T530_DEVICE must be";
    QTest::newRow("faults without seed") << QStringList{"--faults="} << ""
                                         << "--faults must be SEED[,RATE]";
    QTest::newRow("faults seed not a number") << QStringList{"--faults=x"} << ""
                                              << "--faults must be SEED[,RATE]";
    QTest::newRow("faults negative seed") << QStringList{"--faults=-1"} << ""
                                          << "--faults must be SEED[,RATE]";
    QTest::newRow("faults rate above 1") << QStringList{"--faults=1,2"} << ""
                                         << "--faults must be SEED[,RATE]";
    QTest::newRow("faults decimal comma") << QStringList{"--faults=1,0,5"} << ""
                                          << "--faults must be SEED[,RATE]";
    QTest::newRow("monitor rate too low") << QStringList{"--virtual-monitor-rate=49"} << ""
                                          << "--virtual-monitor-rate must be a whole number from 50 to 10000";
    QTest::newRow("trace rate too high") << QStringList{"--virtual-trace-rate=10001"} << ""
                                         << "--virtual-trace-rate must be a whole number from 50 to 10000";
    QTest::newRow("trace rate not a number") << QStringList{"--virtual-trace-rate=fast"} << ""
                                             << "--virtual-trace-rate must be a whole number";
    QTest::newRow("no burst") << QStringList{"--virtual-trace-burst=0"} << ""
                              << "--virtual-trace-burst must be a whole number from 1 to 1000";
    QTest::newRow("negative odd") << QStringList{"--virtual-trace-odd=-1"} << ""
                                  << "--virtual-trace-odd must be a whole number";
    QTest::newRow("unknown wave") << QStringList{"--virtual-monitor-wave=square"} << ""
                                  << "--virtual-monitor-wave must be tone, full, sine or count";
    // The bus address changes at every plug: it never names a controller.
    QTest::newRow("device by bus address") << QStringList{"--device=001:004"} << ""
                                           << "--device: a controller is named by its USB port path";
    // The variable is refused for a bus address too, with its own variable-level complaint.
    QTest::newRow("variable with a bus address") << QStringList() << "001:004"
                                                 << "T530_DEVICE must be";
    QTest::newRow("too many virtual controllers") << QStringList{"--virtual-controllers=9"} << ""
                                                  << "--virtual-controllers must be a whole number from 1 to 8";
    // A state file is refused once more than one virtual controller is asked for.
    QTest::newRow("one state for several") << QStringList{"--virtual=s.state", "--virtual-controllers=2"} << ""
                                           << "--virtual=STATE keeps the flash of one virtual controller";
}

void TestDeviceOptions::badValues()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, variable);
    QFETCH(QString, complaint);

    QCommandLineParser parser;
    DeviceOptions::addOptions(parser);
    // parse must succeed so that the failure below is shown to come from read.
    QVERIFY(parser.parse(DeviceOptions::normalizedArguments(QStringList{"t530-terminal"} + arguments)));
    DeviceOptions options;
    QString error;
    QVERIFY(!options.read(parser, variable, &error));
    // startsWith lets the message carry more text after the expected complaint.
    QVERIFY2(error.startsWith(complaint), qPrintable(error));
}

void TestDeviceOptions::busyController_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("monitorRate");
    QTest::addColumn<int>("wave");
    QTest::addColumn<int>("traceRate");
    QTest::addColumn<int>("burst");
    QTest::addColumn<int>("odd");

    // The default row: monitor rate 0, tone wave, trace rate 50, burst 1, odd 0. The monitor rate
    // default is 0 even though an explicit value must be at least 50.
    QTest::newRow("as it was") << QStringList{"--virtual"} << 0 << int(MonitorSource::Wave::Tone) << 50 << 1 << 0;
    // Wave names match regardless of case ("Sine", "FULL", "tone").
    QTest::newRow("plain sine") << QStringList{"--virtual-monitor-wave=Sine"} << 0 << int(MonitorSource::Wave::Sine)
                                << 50 << 1 << 0;
    QTest::newRow("counting") << QStringList{"--virtual-monitor-wave=count"} << 0 << int(MonitorSource::Wave::Count)
                              << 50 << 1 << 0;
    // Every setting at its upper bound: rates 10000 and burst 1000.
    QTest::newRow("busiest") << QStringList{"--virtual-monitor-rate=10000", "--virtual-trace-rate=10000",
                                            "--virtual-trace-burst=1000", "--virtual-trace-odd=7",
                                            "--virtual-monitor-wave=FULL"}
                             << 10000 << int(MonitorSource::Wave::FullScale) << 10000 << 1000 << 7;
    QTest::newRow("slowest") << QStringList{"--virtual-monitor-rate=50", "--virtual-trace-rate=50",
                                            "--virtual-monitor-wave=tone"}
                             << 50 << int(MonitorSource::Wave::Tone) << 50 << 1 << 0;
}

void TestDeviceOptions::busyController()
{
    QFETCH(QStringList, arguments);
    QCommandLineParser parser;
    DeviceOptions::addOptions(parser);
    QVERIFY(parser.parse(DeviceOptions::normalizedArguments(QStringList{"t530ctl"} + arguments)));
    DeviceOptions options;
    QString error;
    // An empty variable leaves the arguments alone to decide.
    QVERIFY2(options.read(parser, QString(), &error), qPrintable(error));
    // Any of them means the virtual controller.
    QVERIFY(options.isVirtual());
    const VirtualOptions &virtualOptions = options.virtualOptions();
    // QTEST compares each value with the column of that name in the current row.
    QTEST(virtualOptions.monitorFrameRate, "monitorRate");
    QTEST(int(virtualOptions.monitorWave), "wave");
    QTEST(virtualOptions.traceFrameRate, "traceRate");
    QTEST(virtualOptions.traceBurst, "burst");
    QTEST(virtualOptions.traceOddEvery, "odd");
}

void TestDeviceOptions::virtualBackend()
{
    QCommandLineParser parser;
    DeviceOptions::addOptions(parser);
    // Only a model is given, so no fault wrapper is expected around the controller.
    QVERIFY(parser.parse(DeviceOptions::normalizedArguments({"t530-terminal", "--virtual-model=NT"})));
    DeviceOptions options;
    QString error;
    QVERIFY(options.read(parser, QString(), &error));
    FakeClock clock;
    // createBackend takes the clock the virtual controller will use and reports problems through
    // error.
    const std::unique_ptr<UsbBackend> backend = options.createBackend(clock, &error);
    QVERIFY(qobject_cast<VirtualController *>(backend.get()));
    // A single virtual controller makes scan find exactly one device.
    QCOMPARE(backend->scan(), 1);
}

void TestDeviceOptions::faults_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("faulty");
    QTest::addColumn<uint>("seed");
    QTest::addColumn<double>("rate");

    QTest::newRow("none") << QStringList{"--virtual"} << false << 0u << 0.0;
    // With only a seed, the fault rate comes out as 0.02.
    QTest::newRow("seed only") << QStringList{"--virtual", "--faults=7"} << true << 7u << 0.02;
    // 4000000000 is above the int range but fits the unsigned seed.
    QTest::newRow("seed and rate") << QStringList{"--virtual", "--faults=4000000000,0.25"} << true << 4000000000u
                                   << 0.25;
    // Rate 1 makes every transfer faulty; the option value is given as a separate argument here.
    QTest::newRow("every transfer") << QStringList{"--virtual-model=NT", "--faults", "3,1"} << true << 3u << 1.0;
}

void TestDeviceOptions::faults()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, faulty);
    QFETCH(uint, seed);
    QFETCH(double, rate);

    QCommandLineParser parser;
    DeviceOptions::addOptions(parser);
    QVERIFY(parser.parse(DeviceOptions::normalizedArguments(QStringList{"t530-terminal"} + arguments)));
    DeviceOptions options;
    QString error;
    QVERIFY2(options.read(parser, QString(), &error), qPrintable(error));
    QCOMPARE(options.hasFaults(), faulty);
    FakeClock clock;
    const std::unique_ptr<UsbBackend> backend = options.createBackend(clock, &error);
    // The faulty wrapper still reports the one controller it wraps.
    QCOMPARE(backend->scan(), 1);
    // Without --faults nothing stands between the program and the controller.
    QCOMPARE(qobject_cast<FaultyBackend *>(backend.get()) != nullptr, faulty);
    QCOMPARE(qobject_cast<VirtualController *>(backend.get()) != nullptr, !faulty);
    // virtualController finds the controller whether or not it is wrapped in a FaultyBackend.
    QVERIFY(DeviceOptions::virtualController(backend.get()));
    if (!faulty)
        return;
    // Seed and rate are only compared when faults were asked for.
    QCOMPARE(options.faultSeed(), seed);
    QCOMPARE(options.faultRate(), rate);
}

void TestDeviceOptions::namedController_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("variable");
    QTest::addColumn<bool>("isVirtual");
    QTest::addColumn<QString>("named");

    QTest::newRow("none") << QStringList() << "" << false << "";
    QTest::newRow("port") << QStringList{"--device=1-2"} << "" << false << "1-2";
    // A port path behind a hub, "1-2.3", is kept as given.
    QTest::newRow("port behind a hub, in the variable") << QStringList() << "1-2.3" << false << "1-2.3";
    // The processor serial is rewritten with a 0x prefix and upper-case digits: "serial:abc"
    // becomes "serial:0xABC".
    QTest::newRow("processor serial in the variable") << QStringList() << "serial:abc" << false << "serial:0xABC";
    // Given both, --device wins: "2-1" replaces the variable's "1-1".
    QTest::newRow("the option outweighs the variable") << QStringList{"--device", "2-1"} << "1-1" << false << "2-1";
    QTest::newRow("virtual by variable, named by option") << QStringList{"--device=0-2"} << "virtual" << true << "0-2";
    // The variable's "virtual" matches regardless of case, and without --device no controller is
    // named (empty text).
    QTest::newRow("virtual by variable alone") << QStringList() << "VIRTUAL" << true << "";
}

void TestDeviceOptions::namedController()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, variable);
    QCommandLineParser parser;
    DeviceOptions::addOptions(parser);
    QVERIFY(parser.parse(DeviceOptions::normalizedArguments(QStringList{"t530ctl"} + arguments)));
    DeviceOptions options;
    QString error;
    QVERIFY2(options.read(parser, variable, &error), qPrintable(error));
    QTEST(options.isVirtual(), "isVirtual");
    // The named controller is compared by its text form.
    QTEST(options.choice().text(), "named");
    if (!options.isVirtual())
        return;
    // The backend carries the choice, so the link opens no other.
    FakeClock clock;
    // The backend is built only for virtual rows, where the test can check that it carries the
    // same DeviceChoice.
    const std::unique_ptr<UsbBackend> backend = options.createBackend(clock, &error);
    QVERIFY(backend->deviceChoice() == options.choice());
}

void TestDeviceOptions::severalVirtualControllers()
{
    QCommandLineParser parser;
    DeviceOptions::addOptions(parser);
    // "--faults=5,0" has rate 0 yet still counts as faults, so the bus comes back wrapped in a
    // FaultyBackend.
    QVERIFY(parser.parse(DeviceOptions::normalizedArguments(
        {"t530-terminal", "--virtual-controllers=3", "--virtual-model=NT", "--faults=5,0", "--device=0-3"})));
    DeviceOptions options;
    QString error;
    QVERIFY2(options.read(parser, QString(), &error), qPrintable(error));
    QVERIFY(options.isVirtual());
    FakeClock clock;
    const std::unique_ptr<UsbBackend> backend = options.createBackend(clock, &error);
    auto *faulty = qobject_cast<FaultyBackend *>(backend.get());
    QVERIFY(faulty);
    // The device choice is carried by the outer wrapper, not only by the bus inside it.
    QVERIFY(backend->deviceChoice() == DeviceChoice::port("0-3"));
    // wrapped() exposes the inner backend, which must be a VirtualBus holding all three
    // controllers.
    auto *bus = qobject_cast<VirtualBus *>(&faulty->wrapped());
    QVERIFY(bus);
    QCOMPARE(bus->scan(), 3);
    for (int n = 0; n < 3; ++n) {
        // Controller n sits on port "0-(n+1)", so index 0 is "0-1".
        QCOMPARE(bus->portPath(n), QStringLiteral("0-%1").arg(n + 1));
        // Each a unit of its own: the serial number its factory identifiers block and processor serial carry.
        QCOMPARE(bus->controller(n).flash(0x60006, 2), QByteArray(1, char(n + 1)) + '\0');
    }
    // None of them keeps a state file.
    QVERIFY(!DeviceOptions::virtualController(backend.get()));
}

// No widgets are involved, so the test runs with a core application only.
QTEST_GUILESS_MAIN(TestDeviceOptions)
#include "tst_deviceoptions.moc"
