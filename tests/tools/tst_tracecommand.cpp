// Runs "t530ctl trace" against the virtual controller and ends it as a user would, with Ctrl+C.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

namespace {
// Puts the options that reach service level on the virtual controller, at 1000 trace lines a rate,
// in front of "trace", then appends the case's own options.
QStringList traceArguments(const QStringList &command)
{
    return QStringList{"--virtual", "--service-code=Sniff_Opening", "--virtual-trace-rate=1000", "trace"} + command;
}

// Gives an empty array when the file can't be opened, so a missing log fails the byte comparison
// instead of stopping the test.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestTraceCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void streamsUntilInterruptedThenSwitchesOff_data();
    void streamsUntilInterruptedThenSwitchesOff();
    void refusedBeforeAnythingIsSent_data();
    void refusedBeforeAnythingIsSent();
    void logThatCannotBeWrittenSaysWhy();

private:
    // fileSizeLimit: bytes a file of the program may grow to (a full disk); 0 for no limit.
    void start(QProcess &process, const QStringList &arguments, int fileSizeLimit = 0);

    // Replaced by init before every test function and data row, so each run starts with no log or
    // config from an earlier one.
    std::unique_ptr<QTemporaryDir> dir;
};

void TestTraceCommand::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

void TestTraceCommand::start(QProcess &process, const QStringList &arguments, int fileSizeLimit)
{
    if (fileSizeLimit > 0) {
        // Runs in the child just before the program starts; with SIGXFSZ ignored, a write past the
        // limit fails with EFBIG rather than killing the process, so the program itself can report
        // the reason.
        process.setChildProcessModifier([fileSizeLimit] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit size{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &size);
        });
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Drops settings from the host's environment that could choose another device or service code
    // than the arguments give.
    environment.remove("T530_DEVICE");
    environment.remove("T530_SERVICE_CODE");
    // Keeps any configuration the program reads or writes inside the temporary folder.
    environment.insert("XDG_CONFIG_HOME", dir->filePath("config"));
    process.setProcessEnvironment(environment);
    // Relative paths such as "full.log" or "missing/x.log" are resolved against the temporary
    // folder.
    process.setWorkingDirectory(dir->path());
    process.start(T530CTL_PATH, arguments);
    QVERIFY(process.waitForStarted());
}

void TestTraceCommand::streamsUntilInterruptedThenSwitchesOff_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("Ctrl+C") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

void TestTraceCommand::streamsUntilInterruptedThenSwitchesOff()
{
    QFETCH(int, signal);
    const QString log = dir->filePath("bench.log");
    QProcess process;
    start(process, traceArguments({"--channels", "1,2", "-o", log}));
    QByteArray out;
    // Reads until 50 lines have come or the program ends; each wait is capped at 5 seconds, so a
    // silent program still ends the loop.
    while (out.count('\n') < 50 && process.state() == QProcess::Running) {
        process.waitForReadyRead(5000);
        out += process.readAllStandardOutput();
    }
    // Fails the case if the program stopped on its own before the signal could end it.
    QCOMPARE(process.state(), QProcess::Running);
    ::kill(pid_t(process.processId()), signal);
    QVERIFY(process.waitForFinished(10000));
    out += process.readAllStandardOutput();
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // Either signal has to lead to a normal exit with code 0, not a death by signal.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);

    // The window's lines, of the channels asked for only; the log holds the same, every one of them.
    static const QRegularExpression line("^\\d\\d:\\d\\d:\\d\\d-> (Bus\\+ TxD|Link RxD)=>(0x[0-9A-F]{2}; )*$");
    // Skipping empty parts drops the empty piece after the final newline.
    const QStringList lines = QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
    for (const QString &text : lines)
        QVERIFY2(line.match(text).hasMatch(), qPrintable(text));
    QVERIFY(out.endsWith('\n'));
    QCOMPARE(readAll(log), out);
    // The closing message has to count exactly the lines shown; with 50 lines on screen it must
    // say "after 50 lines" or more.
    QVERIFY2(err.contains(QString("trace switched off after %1 lines").arg(lines.size())), qPrintable(err));
}

void TestTraceCommand::refusedBeforeAnythingIsSent_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    // Without a service code the virtual controller stays at user level.
    QTest::newRow("user level") << QStringList{"--virtual", "trace"} << "trace needs service level 5 or 10";
    QTest::newRow("channel 4") << traceArguments({"--channels", "0,4"}) << "--channels takes trace channels 0 to 3";
    QTest::newRow("no channel") << traceArguments({"--channels", ""}) << "--channels takes trace channels 0 to 3";
    QTest::newRow("argument") << traceArguments({"x.log"}) << "trace takes no arguments";
    QTest::newRow("log in no folder") << traceArguments({"-o", "missing/x.log"}) << "missing/x.log could not be opened";
}

void TestTraceCommand::refusedBeforeAnythingIsSent()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QProcess process;
    start(process, arguments);
    QVERIFY(process.waitForFinished(30000));
    // Every refusal exits with code 2 and prints nothing on standard output.
    QCOMPARE(process.exitCode(), 2);
    QVERIFY(process.readAllStandardOutput().isEmpty());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(err.contains(error), qPrintable(err));
    // The trace never started, so no switch-off may be reported.
    QVERIFY(!err.contains("switched off"));
}

void TestTraceCommand::logThatCannotBeWrittenSaysWhy()
{
    // The disk fills up while the lines come: the run ends at once and tells the system's reason.
    QProcess process;
    // Only 2048 bytes may be written, so the log fills after a few lines.
    start(process, traceArguments({"-o", "full.log"}), 2048);
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 2);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(err.contains("full.log could not be written: File too large"), qPrintable(err));
    // The program has to pass on the system's own error text, not a generic one.
    QVERIFY(!err.contains("Unknown error"));
}

QTEST_GUILESS_MAIN(TestTraceCommand)
#include "tst_tracecommand.moc"
