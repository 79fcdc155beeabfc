// Runs the t530ctl program itself against the virtual controller, with a state file in a
// temporary folder, as a technician or a script would.
#include "devimage.h"
#include "identifiers.h"
#include "mcdfile.h"
#include "servicecodes.h"
#include "settingsdescription.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cstring>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

namespace {
// The state file begins with an 8-byte tag before the serial flash contents, so flash address a
// sits at file offset 8 + a.
constexpr int StateTagSize = 8;
// The serial flash holds 0x80000 bytes. The MCU flash follows it in the state file, and a DSP
// image one byte larger than this is refused.
constexpr int SerialFlashSize = 0x80000;

// status stays -1 when the run timed out or crashed, so such a run fails every comparison with a
// real exit status.
struct Run
{
    int status = -1;
    QString out;
    QString err;
};

QByteArray fileOf(TDev dev)
{
    // The image is taken by value, so stamping the file check word leaves the caller's copy
    // untouched; the result is the whole TDev::Size bytes as a .mcd file holds them.
    DevImage::stampFileCheck(dev);
    return QByteArray(reinterpret_cast<const char *>(dev.bytes), TDev::Size);
}

TDev image(quint16 model)
{
    TDev dev = DevImage::create(model, QDate(2025, 6, 1));
    // Each configuration word gets offset * 7, so offset 270 holds 1890 and no two words are
    // alike. Words before ConfigOffset, and those from IdentifiersOffset on, stay as
    // DevImage::create made them.
    for (int offset = TDev::ConfigOffset; offset < TDev::IdentifiersOffset; offset += 2)
        dev.setWord(offset, quint16(offset * 7));
    return dev;
}

// A new configuration, every setting as "Создать" gives it.
TDev newImage(quint16 model)
{
    return SettingsDescription::newImage(model, QDate(2025, 6, 1));
}

TDev withVersion(TDev dev, quint16 version)
{
    // Overwrites the word two bytes into the identity part, which these tests use as the software
    // version.
    dev.setWord(TDev::IdentityOffset + 2, version);
    return dev;
}

QByteArray damaged(QByteArray bytes)
{
    // Flips the low bit of byte 500, inside the configuration words, after fileOf has stamped its
    // check, so size and model stay right while the content no longer matches its check word.
    bytes[500] = char(bytes[500] ^ 0x01);
    return bytes;
}

QByteArray randomBytes(int size)
{
    // Random content is unlikely to match what flash already holds, so a passing verify shows the
    // bytes were really written.
    QByteArray bytes(size, '\0');
    for (char &byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when the file opened and the whole array was written; a short write counts as
    // failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
} // namespace

class TestT530ctl : public QObject
{
    Q_OBJECT

private:
    // Recreated in init for every test function, so each run starts with no state file, settings
    // or outputs left by the one before.
    std::unique_ptr<QTemporaryDir> dir;

    QString path(const QString &name) const { return dir->filePath(name); }
    QString state() const { return path("bench.state"); }
    QString virtualState() const { return "--virtual=" + state(); }

    // Writes by the program fail past this many bytes, as on a full disk (0: no limit).
    rlim_t fileSizeLimit = 0;
    // Where the program's standard output goes instead of the test (empty: to the test).
    QString outputFile;
    // What the program reads on standard input (closed at once when empty).
    QByteArray input;
    // The program run: the built one, or a copy that keeps its system-wide settings elsewhere.
    QString program;

    Run ctl(const QStringList &arguments, const QProcessEnvironment &extra = {})
    {
        // Builds one run of the program from the test's fields: the environment, the temporary
        // folder as working directory, redirected output, a file size limit and standard input.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Device and service code variables from the surrounding shell are removed so they cannot
        // pick the controller or grant a level; a test passes them through extra, which is
        // inserted last and so takes precedence.
        environment.remove("T530_DEVICE");
        environment.remove("T530_SERVICE_CODE");
        // A settings store of the test's own: no service code stored by anyone else applies.
        environment.insert("XDG_CONFIG_HOME", path("config"));
        // Both the user and the system configuration search paths point into the temporary folder,
        // so no settings file outside the test is read.
        environment.insert("XDG_CONFIG_DIRS", path("config-system"));
        environment.insert(extra);
        QProcess process;
        process.setProcessEnvironment(environment);
        // Relative names in arguments, such as a.mcd or bench.state, resolve inside the temporary
        // folder.
        process.setWorkingDirectory(dir->path());
        if (!outputFile.isEmpty())
            process.setStandardOutputFile(outputFile);
#ifdef Q_OS_UNIX
        if (fileSizeLimit > 0) {
            const rlim_t limit = fileSizeLimit;
            // The modifier runs in the child between fork and exec, so only the program is
            // limited. There SIGXFSZ is ignored, so an oversized write fails with an error instead
            // of killing the process. The soft and hard limits are both set to the value.
            process.setChildProcessModifier([limit] {
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit size{limit, limit};
                setrlimit(RLIMIT_FSIZE, &size);
            });
        }
#endif
        process.start(program, arguments);
        // The input is written and the channel closed at once, so an empty input gives the program
        // an immediate end of file instead of waiting for a terminal.
        process.write(input);
        process.closeWriteChannel();
        Run run;
        // A run that takes over a minute is killed and returned with status -1 and empty outputs.
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return run;
        }
        // A crash also maps to -1, so it can never match an expected exit status.
        run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    // The serial flash as the virtual controller kept it in its state file.
    QByteArray stateFlash(int address, int count) const
    {
        // Reads the whole state file on each call; a file shorter than address + count yields
        // fewer bytes, and the comparison then fails.
        return readAll(state()).mid(StateTagSize + address, count);
    }

    QByteArray stateMcuFlash(int count) const
    {
        // The MCU flash contents start right after the serial flash, at file offset 8 + 0x80000.
        return readAll(state()).mid(StateTagSize + SerialFlashSize, count);
    }

    // Data rows cannot know the temporary folder, so they carry placeholders. %file becomes the
    // input path and %state the --virtual option: {"%state", "write", "%file"} becomes the state
    // option, then write, then the folder's input file.
    static QStringList expanded(const QStringList &arguments, const QString &file, const QString &stateOption)
    {
        QStringList result;
        for (const QString &argument : arguments)
            result << QString(argument).replace("%file", file).replace("%state", stateOption);
        return result;
    }

private Q_SLOTS:
    void init()
    {
        // Every per-run field is reset here, so a limit, redirection, input or program copy set by
        // one test function never reaches the next.
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        fileSizeLimit = 0;
        outputFile.clear();
        input.clear();
        program = T530CTL_PATH;
    }

    // A copy of the program beside a qt.conf that moves its system-wide settings into the test's folder,
    // as an administrator's /etc/xdg would hold them.
    void useOwnSystemSettings()
    {
        // Qt reads a qt.conf beside the executable. Its Settings path moves the system-scope
        // settings into etc under the test folder, so set-service-code writes there and not to the
        // machine.
        QVERIFY(QDir().mkpath(path("bin")));
        program = path("bin/t530ctl");
        QVERIFY(QFile::copy(T530CTL_PATH, program));
        QVERIFY(writeAll(path("bin/qt.conf"), "[Paths]\nSettings=" + path("etc").toUtf8() + "\n"));
    }

    QString systemSettings() const
    {
        // Where the copied program keeps its system-wide settings once useOwnSystemSettings has
        // run: an organisation folder under etc holding the application's .conf file.
        return path("etc/") + ServiceCodes::Organization + "/" + ServiceCodes::Application + ".conf";
    }

    void helpDescribesEveryCommand()
    {
        // Each command's usage line must appear verbatim in the --help output.
        const Run run = ctl({"--help"});
        QCOMPARE(run.status, 0);
        for (const char *command :
             {"info", "read -o FILE.mcd", "write FILE.mcd", "dump FILE.mcd [--words] [--json]", "get FILE.mcd [KEY...]",
              "set FILE.mcd KEY=VALUE...", "export FILE.mcd [-o FILE] [--json]",
              "import FILE -o FILE.mcd [--model LT|NT] [--check]", "diff A.mcd B.mcd|--controller [--json]",
              "load-dsp FILE.rom", "load-mcu FILE.bin", "boot-dsp FILE.rom", "load-id FILE.mcd",
              "stats [--channel N | --radio N]", "set-service-code --level N", "new --model LT|NT -o FILE.mcd",
              "monitor --channel N --seconds S -o FILE.wav"})
            QVERIFY2(run.out.contains(command), command);
        QVERIFY(run.out.contains("--service-code"));
        QVERIFY(run.out.contains("Exit status"));
        // list takes no arguments, so its help line is exactly two spaces and the word.
        QVERIFY(run.out.contains(QRegularExpression("^  list$", QRegularExpression::MultilineOption)));
        QVERIFY(run.out.contains("--device <PATH|serial:SERIAL>"));

        const Run version = ctl({"--version"});
        QCOMPARE(version.status, 0);
        // --version prints exactly the program name, the version the build defines, and one
        // newline.
        QCOMPARE(version.out, QStringLiteral("t530ctl " T530_VERSION "\n"));

        const Run command = ctl({"load-id", "--help"});
        QCOMPARE(command.status, 0);
        QVERIFY(command.out.contains("Usage: t530ctl [options] load-id FILE.mcd"));
        // A command's own --help names the service levels it needs.
        QVERIFY(command.out.contains("service level 3 or 10"));
    }

    void usageError_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("no command") << QStringList{"--virtual"} << "no command given";
        QTest::newRow("unknown command") << QStringList{"--virtual", "erase"} << "unknown command \"erase\"";
        QTest::newRow("unknown option") << QStringList{"--virtual", "info", "--fast"} << "Unknown option 'fast'";
        QTest::newRow("read without -o") << QStringList{"--virtual", "read"} << "read needs -o FILE.mcd";
        QTest::newRow("write without file") << QStringList{"--virtual", "write"} << "write needs exactly one FILE.mcd";
        QTest::newRow("channel out of range")
            << QStringList{"--virtual", "stats", "--channel", "9"} << "--channel must be 1 to 8";
        QTest::newRow("channel and radio")
            << QStringList{"--virtual", "stats", "--channel", "1", "--radio", "1"} << "not both";
        QTest::newRow("zero count") << QStringList{"--virtual", "stats", "--count", "0"} << "--count must be";
        QTest::newRow("bad model") << QStringList{"--virtual-model=XT", "info"} << "--virtual-model must be LT or NT";
        QTest::newRow("bad faults") << QStringList{"--virtual", "--faults=1,x", "info"} << "--faults must be";
        QTest::newRow("new without model") << QStringList{"new", "-o", "a.mcd"} << "new needs --model LT or --model NT";
        QTest::newRow("new of another model")
            << QStringList{"new", "--model", "MT", "-o", "a.mcd"} << "--model must be LT or NT, not \"MT\"";
        QTest::newRow("new without -o") << QStringList{"new", "--model", "LT"} << "new needs -o FILE.mcd";
        QTest::newRow("monitor channel -1")
            << QStringList{"--virtual", "monitor", "--channel", "-1", "--seconds", "1", "-o", "a.wav"}
            << "monitor needs --channel 0 to 3";
        QTest::newRow("monitor channel 4")
            << QStringList{"--virtual", "monitor", "--channel", "4", "--seconds", "1", "-o", "a.wav"}
            << "monitor needs --channel 0 to 3";
        QTest::newRow("monitor without seconds")
            << QStringList{"--virtual", "monitor", "--channel", "1", "-o", "a.wav"} << "monitor needs --seconds";
        // 0.00001 s is less than a tenth of one sample period at the 8000 samples per second the
        // recordings use.
        QTest::newRow("monitor for less than a sample")
            << QStringList{"--virtual", "monitor", "--channel", "1", "--seconds", "0.00001", "-o", "a.wav"}
            << "monitor needs --seconds";
        // 3601 s is one second past an hour.
        QTest::newRow("monitor for over an hour")
            << QStringList{"--virtual", "monitor", "--channel", "1", "--seconds", "3601", "-o", "a.wav"}
            << "monitor needs --seconds";
        QTest::newRow("monitor without -o")
            << QStringList{"--virtual", "monitor", "--channel", "1", "--seconds", "1"} << "monitor needs -o FILE.wav";
    }
    void usageError()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const Run run = ctl(arguments);
        // Every row is a usage error with status 2, and the named message must appear on standard
        // error.
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }

    void newWritesADefaultConfiguration_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<quint16>("modelWord");
        QTest::addColumn<quint16>("ownAddress"); // low word of IP channel 1's own address
        QTest::addColumn<quint16>("gpioMode");   // port 1
        // ownAddress is read at word 280, and gpioMode at word 702. The two models' defaults
        // differ there: 0x010A and mode 1 for LT, 0x011A and mode 2 for NT. The NT row also gives
        // the model in lower case.
        QTest::newRow("LT") << QStringList{"new", "--model", "LT", "-o", "new.mcd"} << TDev::ModelLT << quint16(0x010A)
                            << quint16(1);
        // A program option with its value before the command's name.
        QTest::newRow("NT") << QStringList{"--virtual-model", "LT", "new", "--model", "nt", "-o", "new.mcd"}
                            << TDev::ModelNT << quint16(0x011A) << quint16(2);
    }
    void newWritesADefaultConfiguration()
    {
        QFETCH(QStringList, arguments);
        QFETCH(quint16, modelWord);
        QFETCH(quint16, ownAddress);
        QFETCH(quint16, gpioMode);
        // Taken before the run, so a run that crosses midnight still passes: the image date must
        // be the day before or the day after the run.
        const QDate before = QDate::currentDate();
        const Run run = ctl(arguments);
        QCOMPARE(run.status, 0);
        QVERIFY2(run.err.contains("Создана новая конфигурация контроллера " + DevImage::modelName(modelWord)),
                 qPrintable(run.err));
        QVERIFY(run.err.contains("new configuration saved to new.mcd"));
        TDev written;
        QCOMPARE(McdFile::read(path("new.mcd"), written), McdFile::Result::Ok);
        // Made today, whichever day it was when the program ran.
        const QDate made(Identifiers::year(written.identifiers()), Identifiers::month(written.identifiers()),
                         Identifiers::day(written.identifiers()));
        QVERIFY(made == before || made == QDate::currentDate());
        // The written image must carry the requested model word and the supported version.
        QCOMPARE(written.modelWord(), modelWord);
        QCOMPARE(written.versionWord(), TDev::SupportedVersion);
        // The editors' defaults, not zero blocks (the whole image is compared with the terminal's elsewhere).
        QCOMPARE(written.word(270 + 10), ownAddress);
        QCOMPARE(written.word(702), gpioMode);
    }

    void newOverAnUnwritablePathFails()
    {
        // A file in a folder that does not exist cannot be created; this is a status-2 failure
        // whose message names the path.
        const Run run = ctl({"new", "--model", "LT", "-o", path("missing/new.mcd")});
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains("missing/new.mcd"), qPrintable(run.err));
    }

    void infoShowsIdentityAndIdentifiers()
    {
        // 0x0401 and version 1.4 are the NT virtual controller's identity. The serials and ids
        // need only the hex or decimal form, and only the last two MAC octets may vary.
        const Run run = ctl({"--virtual", "--virtual-model=NT", "info"});
        QCOMPARE(run.status, 0);
        QVERIFY(run.out.contains(
            QRegularExpression("^Model: +T-530NT \\(0x0401\\)$", QRegularExpression::MultilineOption)));
        QVERIFY(
            run.out.contains(QRegularExpression("^Software version: +1\\.4$", QRegularExpression::MultilineOption)));
        QVERIFY(run.out.contains(
            QRegularExpression("^Processor serial: +0x[0-9A-F]+$", QRegularExpression::MultilineOption)));
        QVERIFY(
            run.out.contains(QRegularExpression("^Processor id: +0x[0-9A-F]+$", QRegularExpression::MultilineOption)));
        QVERIFY(run.out.contains(QRegularExpression("^Serial number: +\\d+$", QRegularExpression::MultilineOption)));
        QVERIFY(run.out.contains(
            QRegularExpression("^Production date: +\\d{4}-\\d\\d-\\d\\d$", QRegularExpression::MultilineOption)));
        QVERIFY(run.out.contains(QRegularExpression("^MAC address: +02:A7:3C:D1:[0-9A-F]{2}:[0-9A-F]{2}$",
                                                    QRegularExpression::MultilineOption)));
        QVERIFY(run.out.contains("Description:"));
        // Log lines as the log pane shows them.
        QVERIFY(
            run.err.contains(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d-> Контроллер KORA T-530A подключен к шине USB$",
                                                QRegularExpression::MultilineOption)));
    }

    void severalVirtualControllers()
    {
        // Three virtual controllers sit on ports 0-1 to 0-3 with serial numbers 1 to 3, so each
        // list line ends with its own index after port, model, version and hex id in two-space
        // columns.
        const Run list = ctl({"--virtual-controllers=3", "--virtual-model=NT", "list"});
        QCOMPARE(list.status, 0);
        const QStringList lines = list.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        for (int n = 1; n <= 3; ++n) {
            QVERIFY2(lines[n - 1].contains(
                         QRegularExpression(QStringLiteral("^0-%1  T-530NT  1\\.4  0x[0-9A-F]+  %1$").arg(n))),
                     qPrintable(lines[n - 1]));
        }
        const QJsonArray json =
            QJsonDocument::fromJson(ctl({"--virtual-controllers=3", "list", "--json"}).out.toUtf8()).array();
        QCOMPARE(json.size(), 3);
        QCOMPARE(json[2].toObject()["port"].toString(), QStringLiteral("0-3"));
        QCOMPARE(json[2].toObject()["serialNumber"].toInt(), 3);
        QCOMPARE(json[2].toObject()["state"].toString(), QStringLiteral("ready"));

        // None is guessed: the program refuses and lists them.
        const Run none = ctl({"--virtual-controllers=3", "info"});
        // With several controllers and none named, the run stops with status 2 and prints nothing
        // on standard output.
        QCOMPARE(none.status, 2);
        QVERIFY2(none.err.contains("t530ctl: 3 controllers are attached and none is chosen; name one with --device"),
                 qPrintable(none.err));
        // The controllers are listed on standard error; this run gives no --virtual-model, so the
        // second controller shows the default LT model.
        QVERIFY(none.err.contains(QRegularExpression("^0-2  T-530LT", QRegularExpression::MultilineOption)));
        QVERIFY(none.out.isEmpty());

        // --device chooses by port, and serial number 2 confirms that the second controller
        // answered.
        const Run second = ctl({"--virtual-controllers=3", "--device=0-2", "info"});
        QCOMPARE(second.status, 0);
        QVERIFY(second.out.contains(QRegularExpression("^Serial number: +2$", QRegularExpression::MultilineOption)));

        // T530_DEVICE names it as well.
        QProcessEnvironment named;
        named.insert("T530_DEVICE", "0-3");
        const Run third = ctl({"--virtual-controllers=3", "info"}, named);
        QCOMPARE(third.status, 0);
        QVERIFY(third.out.contains(QRegularExpression("^Serial number: +3$", QRegularExpression::MultilineOption)));

        // Naming a port beyond the attached count is a missing-controller failure with status 3,
        // and no output file is created.
        const Run absent = ctl({"--virtual-controllers=2", "--device=0-3", "read", "-o", "a.mcd"});
        QCOMPARE(absent.status, 3);
        QVERIFY2(absent.err.contains("t530ctl: no controller at USB port 0-3"), qPrintable(absent.err));
        QVERIFY(!QFile::exists(path("a.mcd")));
    }

    void faultsComeBetweenTheProgramAndTheController()
    {
        // Every transfer of seed 4 goes wrong: the first write fails, and there is no controller to speak of.
        const Run faulty = ctl({"--virtual", "--faults=4,1", "info"});
        QCOMPARE(faulty.status, 3);
        // With rate 1 the run reports the seed and rate it drew faults from, and the first
        // command's transfer fails with code -5.
        QVERIFY2(faulty.err.contains("Transport faults on: seed 4, rate 1"), qPrintable(faulty.err));
        QVERIFY2(faulty.err.contains("Ошибка передачи команды: 0 ошибка=-5"), qPrintable(faulty.err));
        QVERIFY(faulty.out.isEmpty());

        // With no faults drawn the answers are the controller's own.
        const Run clean = ctl({"--virtual", "--faults=4,0", "info"});
        QCOMPARE(clean.status, 0);
        // Rate 0 draws no faults, so the output must equal that of a run without --faults.
        QCOMPARE(clean.out, ctl({"--virtual", "info"}).out);
    }

    void readDumpWriteReadGivesTheSameBytes()
    {
        const Run read = ctl({virtualState(), "read", "-o", "a.mcd"});
        QCOMPARE(read.status, 0);
        // Progress counts 1022 bytes for the read, while the saved file holds 1024.
        QVERIFY(read.err.contains("read: 100% (1022/1022 bytes)"));
        QVERIFY(read.err.contains("Конфигурация контроллера T-530LT(1024 байт) записана в файл: a.mcd"));
        TDev first;
        QCOMPARE(McdFile::read(path("a.mcd"), first), McdFile::Result::Ok);

        const Run dump = ctl({"dump", "a.mcd"});
        QCOMPARE(dump.status, 0);
        // A file read from the controller carries both a valid file check word and a valid device
        // check word.
        QVERIFY(dump.out.contains(
            QRegularExpression("^File check word: +0x[0-9A-F]{4} valid$", QRegularExpression::MultilineOption)));
        QVERIFY(dump.out.contains(
            QRegularExpression("^Device check word: +0x[0-9A-F]{4} valid$", QRegularExpression::MultilineOption)));

        const Run write = ctl({virtualState(), "write", "a.mcd"});
        QCOMPARE(write.status, 0);
        // Write and verify each count 796 bytes, and verification must begin only after writing
        // has reached 100%.
        QVERIFY(write.err.contains("write: 100% (796/796 bytes)"));
        QVERIFY(write.err.contains("verify: 100% (796/796 bytes)"));
        QVERIFY(write.err.indexOf("write: 100%") < write.err.indexOf("verify: 0%"));
        QVERIFY(write.err.contains("Проверка данных выполнена. Ошибочных 0 байтов"));

        QCOMPARE(ctl({virtualState(), "read", "-o", "b.mcd"}).status, 0);
        // A second read after the write must give a byte-identical file, device check word
        // included.
        QCOMPARE(readAll(path("b.mcd")), readAll(path("a.mcd")));
    }

    void writtenConfigurationSurvivesARestart()
    {
        TDev dev = image(TDev::ModelLT);
        // Word 270 starts IP channel 1's block. 0xBEEF differs from the pattern image() puts there
        // (1890), so finding it later shows the write reached the controller.
        dev.setWord(270, 0xBEEF);
        QVERIFY(writeAll(path("changed.mcd"), fileOf(dev)));
        QCOMPARE(ctl({virtualState(), "write", "changed.mcd"}).status, 0);

        // A separate run starts again from the state file, so this read shows the configuration
        // was kept across runs.
        QCOMPARE(ctl({virtualState(), "read", "-o", "back.mcd"}).status, 0);
        TDev back;
        QCOMPARE(McdFile::read(path("back.mcd"), back), McdFile::Result::Ok);
        // Only the configuration region is compared; the rest of the read-back image comes from
        // the controller.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(back.bytes) + TDev::ConfigOffset, TDev::ConfigSize),
                 QByteArray(reinterpret_cast<const char *>(dev.bytes) + TDev::ConfigOffset, TDev::ConfigSize));
        const Run dump = ctl({"dump", "back.mcd", "--words"});
        // --words lists each block by name with its offset and word count; IP channel 1 spans 27
        // words from 270 and starts with the written word.
        QVERIFY(dump.out.contains("IP channel 1 (offset 270, 27 words):\n  0xBEEF "));
    }

    void dumpShowsEverySettingByKeyAndLabel()
    {
        // A new NT image holds the model's default settings, so the expected values below are
        // those defaults.
        QVERIFY(writeAll(path("nt.mcd"), fileOf(newImage(TDev::ModelNT))));
        const Run run = ctl({"dump", "nt.mcd"});
        QCOMPARE(run.status, 0);
        QVERIFY(run.out.contains(
            QRegularExpression("^IP Канал 3 \\[ip_channel\\.3\\]\n  ip_channel\\.3\\.ip +IP-адрес: 192\\.168\\.1\\.26$",
                               QRegularExpression::MultilineOption)));
        QVERIFY(run.out.contains(QRegularExpression("^  input\\.1\\.additional_line_db +Дополн\\.: 0 дБ$",
                                                    QRegularExpression::MultilineOption)));
        // No remote_port key appears in the NT dump, matching the getRefusesWhatTheFileHasNot row
        // that says this setting does not apply to NT.
        QVERIFY(!run.out.contains("remote_port"));

        const QJsonObject json = QJsonDocument::fromJson(ctl({"dump", "nt.mcd", "--json"}).out.toUtf8()).object();
        QCOMPARE(json["fileCheck"]["valid"].toBool(), true);
        QCOMPARE(json["identity"]["model"].toString(), "T-530NT");
        QCOMPARE(json["ip_channel.3"]["port"].toInt(), 30012);
        QCOMPARE(json["decoder.8"]["length_ms"].toInt(), 60);
    }

    void dumpWordsHasEveryBlockWord()
    {
        // image() gives every configuration word a distinct value, so each word in the JSON can be
        // matched to its offset.
        const TDev dev = image(TDev::ModelNT);
        QVERIFY(writeAll(path("nt.mcd"), fileOf(dev)));
        const Run run = ctl({"dump", "nt.mcd", "--words", "--json"});
        QCOMPARE(run.status, 0);
        QJsonParseError error;
        const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);

        QCOMPARE(json["fileCheck"]["valid"].toBool(), true);
        // A created image carries no device check word.
        QCOMPARE(json["deviceCheck"]["valid"].toBool(), false);
        QCOMPARE(json["identity"]["model"].toString(), "T-530NT");
        QCOMPARE(json["identity"]["version"].toString(), "1.4");
        QCOMPARE(json["identifiers"]["productionDate"].toString(), "2025-06-01");
        QCOMPARE(json["identifiers"]["mac"].toString(), "02:A7:3C:D1:00:00");

        // The blocks follow each other from byte 4 to byte 797 and carry the image's words.
        const QJsonArray blocks = json["blocks"].toArray();
        // The loop below checks that the 35 blocks tile the configuration area: each block must
        // start where the previous block's words ended, and the last must end exactly at
        // IdentifiersOffset.
        QCOMPARE(blocks.size(), 35);
        QCOMPARE(blocks.first()["name"].toString(), "radio interface 1");
        QCOMPARE(blocks.last()["name"].toString(), "Ethernet PHY");
        int next = TDev::ConfigOffset;
        for (const QJsonValue &block : blocks) {
            QCOMPARE(block["offset"].toInt(), next);
            for (const QJsonValue &word : block["words"].toArray()) {
                QCOMPARE(word.toInt(), int(dev.word(next)));
                next += 2;
            }
        }
        QCOMPARE(next, TDev::IdentifiersOffset);
        // IP channel 8's decoder sits at offset 264 with 3 words, ending just where IP channel 1
        // begins at 270.
        QVERIFY(ctl({"dump", "nt.mcd", "--words"}).out.contains("decoder of IP channel 8 (offset 264, 3 words):"));
    }

    void diffNamesEachDifferingSetting_data()
    {
        // words holds offset and value pairs applied to a new LT image. status is 0 when the files
        // are the same and 1 when they differ.
        QTest::addColumn<QList<int>>("words");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("identical") << QList<int>{} << 0 << QStringList{};
        // Word 396 is IP channel 3's remote port, whose default is 30012.
        QTest::newRow("remote port") << QList<int>{396, 5001} << 1
                                     << QStringList{"IP Канал 3 · Порт удалённый: 30012 → 5001  "
                                                    "(ip_channel.3.remote_port)"};
        // The pairs change word 702 before word 100, yet the line for offset 100 comes first, so
        // the output does not follow the order of the changes.
        QTest::newRow("two blocks") << QList<int>{702, 0, 100, 0x100F} << 1
                                    << QStringList{
                                           "Радио 1 - Вход микрофона · Усиление: 0 дБ → 7.5 дБ  (input.1.gain_db)",
                                           "GPIO - Порт 1 · Режим работы: Вход → Отключен  (gpio.1.mode)"};
    }

    void diffNamesEachDifferingSetting()
    {
        QFETCH(QList<int>, words);
        QFETCH(int, status);
        QFETCH(QStringList, lines);
        const TDev dev = newImage(TDev::ModelLT);
        TDev changed = dev;
        // Steps two at a time: words[i] is the offset and words[i + 1] the value.
        for (int i = 0; i < words.size(); i += 2)
            changed.setWord(words[i], quint16(words[i + 1]));
        QVERIFY(writeAll(path("a.mcd"), fileOf(dev)));
        QVERIFY(writeAll(path("b.mcd"), fileOf(changed)));

        const Run run = ctl({"diff", "a.mcd", "b.mcd"});
        QCOMPARE(run.status, status);
        // The expected output has a newline after each line, or is empty when the files are the
        // same.
        QCOMPARE(run.out, lines.isEmpty() ? QString() : lines.join(u'\n') + u'\n');

        const Run json = ctl({"diff", "a.mcd", "b.mcd", "--json"});
        QCOMPARE(json.status, status);
        const QJsonObject object = QJsonDocument::fromJson(json.out.toUtf8()).object();
        QCOMPARE(object["equal"].toBool(), words.isEmpty());
        QStringList keys;
        for (const QJsonValue &difference : object["differences"].toArray())
            keys << difference["key"].toString();
        QStringList expected;
        for (const QString &line : lines)
            expected << line.section("  (", 1).chopped(1);
        QCOMPARE(keys, expected);
    }

    void diffAgainstTheController()
    {
        // Reading first makes the file equal to the controller, so the first diff must be empty
        // with status 0.
        QCOMPARE(ctl({virtualState(), "read", "-o", "a.mcd"}).status, 0);
        const Run same = ctl({virtualState(), "diff", "a.mcd", "--controller"});
        QCOMPARE(same.status, 0);
        QCOMPARE(same.out, QString());

        TDev dev;
        QCOMPARE(McdFile::read(path("a.mcd"), dev), McdFile::Result::Ok);
        // IP channel 4's own address, its first octet.
        const quint16 old = dev.word(440);
        // XOR 0x0100 flips one bit of the high byte, which holds the address's first octet.
        dev.setWord(440, quint16(old ^ 0x0100));
        Identifiers::setSerial(dev.identifiers(), 999);
        QVERIFY(writeAll(path("a.mcd"), fileOf(dev)));
        const Run differ = ctl({virtualState(), "diff", "a.mcd", "--controller", "--json"});
        QCOMPARE(differ.status, 1);
        const QJsonArray differences = QJsonDocument::fromJson(differ.out.toUtf8()).object()["differences"].toArray();
        // In a diff against the controller, old is the file's value and new the controller's. 999
        // went into the file, and the expected new address is rebuilt from the word as it was
        // before the flip plus word 442, one octet per byte.
        QCOMPARE(differences.size(), 2);
        QCOMPARE(differences[0]["key"].toString(), "identifiers.serial_number");
        QCOMPARE(differences[0]["label"].toString(), "Сер. номер");
        QCOMPARE(differences[0]["old"].toInt(), 999);
        QCOMPARE(differences[1]["key"].toString(), "ip_channel.4.ip");
        QCOMPARE(differences[1]["block"].toString(), "IP Канал 4");
        QCOMPARE(differences[1]["new"].toString(), QStringLiteral("%1.%2.%3.%4")
                                                       .arg(old >> 8)
                                                       .arg(old & 0xFF)
                                                       .arg(dev.word(442) >> 8)
                                                       .arg(dev.word(442) & 0xFF));
    }

    void diffRefusesWhatItCannotCompare_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("one file") << QStringList{"diff", "a.mcd"};
        QTest::newRow("three files") << QStringList{"diff", "a.mcd", "a.mcd", "a.mcd"};
        // Two files together with --controller leave nothing clear to compare, so this is refused
        // like the wrong file counts.
        QTest::newRow("file and controller") << QStringList{"--virtual", "diff", "a.mcd", "a.mcd", "--controller"};
        QTest::newRow("missing file") << QStringList{"diff", "a.mcd", "missing.mcd"};
        QTest::newRow("damaged file") << QStringList{"diff", "a.mcd", "damaged.mcd"};
    }

    void diffRefusesWhatItCannotCompare()
    {
        QFETCH(QStringList, arguments);
        const QByteArray file = fileOf(image(TDev::ModelLT));
        QVERIFY(writeAll(path("a.mcd"), file));
        QVERIFY(writeAll(path("damaged.mcd"), damaged(file)));
        const Run run = ctl(arguments);
        QCOMPARE(run.status, 2);
        // Every refusal is status 2 with nothing on standard output.
        QCOMPARE(run.out, QString());
    }

    void getPrintsSettingsByKey()
    {
        QVERIFY(writeAll(path("lt.mcd"), fileOf(newImage(TDev::ModelLT))));
        const Run all = ctl({"get", "lt.mcd"});
        QCOMPARE(all.status, 0);
        // get without keys prints every setting in the description's order, starting with the
        // identity.
        QVERIFY(all.out.startsWith("identity.model = T-530LT\nidentity.software_version = 1.4\n"));
        QVERIFY(all.out.contains("\nip_channel.3.remote_port = 30012\n"));
        // A block key such as decoder.2 expands to all of that block's settings.
        const Run some = ctl({"get", "lt.mcd", "ip_channel.3.remote_port", "decoder.2"});
        QCOMPARE(some.status, 0);
        QCOMPARE(some.out,
                 "ip_channel.3.remote_port = 30012\ndecoder.2.mode = Фиксированный\ndecoder.2.length_ms = 60\n");
    }

    void getRefusesWhatTheFileHasNot_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown") << int(TDev::ModelLT) << "ip_chanel.3"
                                 << "t530ctl: unknown key \"ip_chanel.3\"\n";
        // radio.2.volume exists but applies only to one radio type, and a new LT image's radio 2
        // is of another type.
        QTest::newRow("other type") << int(TDev::ModelLT) << "radio.2.volume"
                                    << "t530ctl: radio.2.volume: it applies only while radio.2.type is \"MOTOROLA GM "
                                       "1x1\"\n";
        QTest::newRow("other model") << int(TDev::ModelNT) << "ip_channel.1.remote_port"
                                     << "t530ctl: ip_channel.1.remote_port does not apply to the T-530NT\n";
    }
    void getRefusesWhatTheFileHasNot()
    {
        QFETCH(int, model);
        QFETCH(QString, key);
        QFETCH(QString, message);
        QVERIFY(writeAll(path("a.mcd"), fileOf(newImage(quint16(model)))));
        // A valid key comes before the bad one, so the refusal must suppress all output instead of
        // printing the good key first.
        const Run run = ctl({"get", "a.mcd", "decoder.1", key});
        QCOMPARE(run.status, 2);
        QCOMPARE(run.out, QString());
        // Standard error must hold exactly the one refusal line, with nothing logged before it.
        QCOMPARE(run.err, message);
    }

    void setChangesSettingsAndReplacesTheFile()
    {
        const TDev dev = newImage(TDev::ModelLT);
        QVERIFY(writeAll(path("lt.mcd"), fileOf(dev)));
        const Run run = ctl({"set", "lt.mcd", "radio.1.type=Отключен", "ip_channel.3.remote_port=5001"});
        QCOMPARE(run.status, 0);
        // The changes are not printed in argument order: the remote port, given second, comes
        // first.
        QCOMPARE(run.out, "ip_channel.3.remote_port: 30012 → 5001\nradio.1.type: MOTOROLA GM 1x1 → Отключен\n");
        QVERIFY2(run.err.contains("t530ctl: 2 setting(s) changed in lt.mcd"), qPrintable(run.err));
        TDev expected = dev;
        // The expected file is the original with word 396 set to 5001 and word 4, the first
        // block's radio type, set to code 4. fileOf restamps the check word, so the comparison
        // also shows set restamped it.
        expected.setWord(396, 5001);
        expected.setWord(4, 4);
        QCOMPARE(readAll(path("lt.mcd")), fileOf(expected));
        QCOMPARE(ctl({"get", "lt.mcd", "ip_channel.3.remote_port"}).out, "ip_channel.3.remote_port = 5001\n");
    }

    void setRefusalLeavesTheFileAsItWas()
    {
        const QByteArray file = fileOf(newImage(TDev::ModelLT));
        QVERIFY(writeAll(path("lt.mcd"), file));
        // Two values are refused and one is valid; the valid one must not be written either,
        // because any refusal leaves the file untouched.
        const Run run =
            ctl({"set", "lt.mcd", "ip_channel.3.remote_port=70000", "radio.1.type=GM", "ip_channel.3.port=5000"});
        QCOMPARE(run.status, 2);
        QCOMPARE(run.out, QString());
        // Refusals come in argument order, each naming the allowed range or choices, followed by
        // one summary line.
        QCOMPARE(run.err,
                 "t530ctl: ip_channel.3.remote_port: \"70000\" is not allowed (allowed: 1025..65535)\n"
                 "t530ctl: radio.1.type: \"GM\" is not allowed (allowed: \"Простой 1xN\", \"MOTOROLA GM 1x1\", "
                 "\"MOTOROLA CM 1xN\", \"MOTOROLA DM 1xN\", \"Отключен\")\n"
                 "t530ctl: 2 value(s) refused; lt.mcd was left as it was\n");
        QCOMPARE(readAll(path("lt.mcd")), file);
    }

    void setWithWhatGetPrintsChangesNothing()
    {
        QCOMPARE(ctl({"--virtual", "--virtual-model=NT", "read", "-o", "a.mcd"}).status, 0);
        const QByteArray before = readAll(path("a.mcd"));
        // Each get line "key = value" becomes a "key=value" argument. Values given back exactly as
        // printed must map to the same stored codes, so nothing changes.
        QStringList arguments = {"set", "a.mcd"};
        for (const QString &line : ctl({"get", "a.mcd"}).out.split(u'\n', Qt::SkipEmptyParts))
            arguments << line.section(" = ", 0, 0) + u'=' + line.section(" = ", 1);
        // Over 300 arguments, so the round trip covers the whole description and not a handful of
        // keys.
        QVERIFY(arguments.size() > 300);
        const Run run = ctl(arguments);
        QCOMPARE(run.status, 0);
        QVERIFY2(run.err.contains("nothing changed; a.mcd was left as it was"), qPrintable(run.err));
        QCOMPARE(readAll(path("a.mcd")), before);
    }

    void importOfExportGivesTheSameBytes_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("json");
        for (const char *model : {"LT", "NT"}) {
            QTest::addRow("%s text", model) << model << false;
            QTest::addRow("%s JSON", model) << model << true;
        }
    }
    void importOfExportGivesTheSameBytes()
    {
        QFETCH(QString, model);
        QFETCH(bool, json);
        // The controller's configuration, device check word and all.
        QCOMPARE(ctl({"--virtual", "--virtual-model=" + model, "read", "-o", "unit.mcd"}).status, 0);
        QStringList exported = {"export", "unit.mcd", "-o", "unit.txt"};
        if (json)
            exported << "--json";
        const Run written = ctl(exported);
        QCOMPARE(written.status, 0);
        QVERIFY(written.err.contains("settings written to unit.txt"));
        const Run imported = ctl({"import", "unit.txt", "-o", "back.mcd"});
        QCOMPARE(imported.status, 0);
        QVERIFY2(imported.err.contains("T-530" + model + " configuration written to back.mcd"),
                 qPrintable(imported.err));
        QCOMPARE(readAll(path("back.mcd")), readAll(path("unit.mcd")));

        // The same through a pipe.
        input = ctl(exported.mid(0, 2) + (json ? QStringList{"--json"} : QStringList{})).out.toUtf8();
        QCOMPARE(input, readAll(path("unit.txt")));
        QCOMPARE(ctl({"import", "-", "-o", "piped.mcd"}).status, 0);
        QCOMPARE(readAll(path("piped.mcd")), readAll(path("unit.mcd")));
    }

    void importRefusesWithLineAndKey()
    {
        QVERIFY(writeAll(path("unit.txt"), "# unit 17\nidentity.model = T-530LT\nip_channel.3.remote_port = 70000\n\n"
                                           "ip_channel.3.prot = 5000\n"));
        const Run run = ctl({"import", "unit.txt", "-o", "unit.mcd"});
        QCOMPARE(run.status, 2);
        QCOMPARE(run.err, "t530ctl: unit.txt: line 3: ip_channel.3.remote_port: \"70000\" is not allowed (allowed: "
                          "1025..65535)\n"
                          "t530ctl: unit.txt: line 5: unknown key \"ip_channel.3.prot\"\n"
                          "t530ctl: 2 refusal(s) in unit.txt; nothing was written\n");
        QVERIFY(!QFile::exists(path("unit.mcd")));

        // --check validates without -o and must report the same refusals.
        const Run checked = ctl({"import", "unit.txt", "--check"});
        QCOMPARE(checked.status, 2);
        QCOMPARE(checked.err, run.err);
    }

    void importTakesTheModelsDefaults()
    {
        QVERIFY(writeAll(path("two.txt"), "ip_channel.3.port = 5000\nradio.1.type = Отключен\n"));
        const Run unknown = ctl({"import", "two.txt", "-o", "two.mcd"});
        QCOMPARE(unknown.status, 2);
        QVERIFY(unknown.err.contains("the model is not given: add --model LT|NT or an identity.model line"));

        const Run checked = ctl({"import", "two.txt", "--model", "NT", "--check"});
        QCOMPARE(checked.status, 0);
        QVERIFY2(checked.err.contains("two.txt: 2 setting(s) and word(s) of a T-530NT configuration"),
                 qPrintable(checked.err));
        QVERIFY(!QFile::exists(path("two.mcd")));

        QCOMPARE(ctl({"import", "two.txt", "--model", "NT", "-o", "two.mcd"}).status, 0);
        TDev expected = newImage(TDev::ModelNT);
        // 270 + 2 * 54 + 16 = 394. IP channels are 27 words, 54 bytes, apart, so channel 3 starts
        // at 378 and its port word lies 16 bytes in.
        expected.setWord(270 + 2 * 54 + 16, 5000);
        // Word 4, the first radio interface's type, holds code 4 once radio.1.type is set to the
        // disabled type.
        expected.setWord(4, 4);
        TDev written;
        QCOMPARE(McdFile::read(path("two.mcd"), written), McdFile::Result::Ok);
        // Made today: the production date aside, the new configuration's bytes.
        std::memcpy(expected.identifiers() + Identifiers::YearOffset, written.identifiers() + Identifiers::YearOffset,
                    4);
        // fileOf restamps the file check over the copied date, so both sides carry checks over the
        // same bytes.
        QCOMPARE(fileOf(written), fileOf(expected));
    }

    void loadDspProgramsTheSerialFlash_data()
    {
        QTest::addColumn<QStringList>("codeArguments");
        QTest::addColumn<QString>("codeVariable");
        // The rows reach a permitted level three ways: the code attached to the option with "=",
        // the code as a separate argument, and the code in the environment variable.
        QTest::newRow("level 2") << QStringList{"--service-code=Prog_Opening"} << QString();
        QTest::newRow("level 10") << QStringList{"--service-code", "Root_Opening"} << QString();
        QTest::newRow("code from the environment") << QStringList() << "Prog_Opening";
    }
    void loadDspProgramsTheSerialFlash()
    {
        QFETCH(QStringList, codeArguments);
        QFETCH(QString, codeVariable);
        const QByteArray firmware = randomBytes(1000);
        QVERIFY(writeAll(path("dsp.rom"), firmware));
        QProcessEnvironment environment;
        if (!codeVariable.isEmpty())
            environment.insert("T530_SERVICE_CODE", codeVariable);

        // ctl removes the inherited service code variable before inserting extra, so only the
        // third row's run sees it.
        const Run run = ctl(QStringList{virtualState()} << codeArguments << "load-dsp"
                                                        << "dsp.rom",
                            environment);
        QCOMPARE(run.status, 0);
        // Progress runs from 0% to 100% over the firmware's exact size.
        QVERIFY(run.err.contains("write: 0% (0/1000 bytes)"));
        QVERIFY(run.err.contains("write: 100% (1000/1000 bytes)"));
        QVERIFY(run.err.contains("verify: 100% (1000/1000 bytes)"));
        QVERIFY(run.err.contains("t530ctl: DSP firmware loaded and verified"));
        // The firmware must sit at serial flash address 0 in the saved state.
        QCOMPARE(stateFlash(0, firmware.size()), firmware);
    }

    void loadDspFastPollsAfterEachErase_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<bool>("polls");
        QTest::newRow("fixed pause") << QStringList{"load-dsp", "dsp.rom"} << false;
        QTest::newRow("--fast") << QStringList{"load-dsp", "--fast", "dsp.rom"} << true;
        QTest::newRow("--fast after the file") << QStringList{"load-dsp", "dsp.rom", "--fast"} << true;
    }
    void loadDspFastPollsAfterEachErase()
    {
        QFETCH(QStringList, command);
        QFETCH(bool, polls);
        const QByteArray firmware = randomBytes(1000);
        QVERIFY(writeAll(path("dsp.rom"), firmware));

        const Run run = ctl(QStringList{virtualState(), "--service-code=Prog_Opening"} << command);
        QCOMPARE(run.status, 0);
        // The notice about polling appears only with --fast, which is accepted before or after the
        // file name; every row must still end verified.
        QCOMPARE(run.err.contains("Быстрая загрузка: после стирания страницы опрашивается состояние флеш-памяти"),
                 polls);
        QVERIFY(run.err.contains("verify: 100% (1000/1000 bytes)"));
        QVERIFY(run.err.contains("t530ctl: DSP firmware loaded and verified"));
        QCOMPARE(stateFlash(0, firmware.size()), firmware);
    }

    void fastIsOnlyForTheSerialFlash_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("file");
        QTest::newRow("load-mcu") << "load-mcu"
                                  << "mcu.bin";
        QTest::newRow("boot-dsp") << "boot-dsp"
                                  << "dsp.rom";
        QTest::newRow("load-id") << "load-id"
                                 << "a.mcd";
    }
    void fastIsOnlyForTheSerialFlash()
    {
        QFETCH(QString, command);
        QFETCH(QString, file);
        // The other flash commands reject --fast as an unknown option, even with the level-10
        // code.
        const Run run = ctl({virtualState(), "--service-code=Root_Opening", command, "--fast", file});
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains("Unknown option 'fast'"), qPrintable(run.err));

        const Run help = ctl({"load-dsp", "--help"});
        QCOMPARE(help.status, 0);
        QVERIFY(help.out.contains("Usage: t530ctl [options] load-dsp FILE.rom [--fast]"));
        QVERIFY(help.out.contains("--fast"));
    }

    void loadMcuProgramsTheMcuFlash()
    {
        const QByteArray firmware = randomBytes(3000);
        QVERIFY(writeAll(path("mcu.bin"), firmware));
        const Run run = ctl({virtualState(), "--service-code=Prog_Opening", "load-mcu", "mcu.bin"});
        QCOMPARE(run.status, 0);
        QVERIFY(run.err.contains("write: 100% (3000/3000 bytes)"));
        QVERIFY(run.err.contains("verify: 100% (3000/3000 bytes)"));
        QCOMPARE(stateMcuFlash(firmware.size()), firmware);
    }

    void bootDspStreamsToAControllerInBootMode()
    {
        QVERIFY(writeAll(path("dsp.rom"), randomBytes(700)));
        // --virtual-boot starts the virtual controller in boot mode; boot-dsp streams the image
        // without a verify pass, so no verify line may appear.
        const Run run = ctl({"--virtual-boot", "--service-code=Prog_Opening", "boot-dsp", "dsp.rom"});
        QCOMPARE(run.status, 0);
        QVERIFY(run.err.contains("Процесс загрузки ПО (boot_mode) завершен. Передано 700 байт"));
        QVERIFY(run.err.contains("write: 100% (700/700 bytes)"));
        QVERIFY(!run.err.contains("verify"));

        // In boot mode the controller is not announced: nothing but the boot stream reaches it.
        const Run info = ctl({"--virtual-boot", "info"});
        // A controller in boot mode is not found by ordinary commands: info reports none, with
        // status 3.
        QCOMPARE(info.status, 3);
        QVERIFY(info.err.contains("t530ctl: no controller found"));
    }

    void loadIdWritesTheIdentifiersBlock()
    {
        TDev dev = image(TDev::ModelLT);
        Identifiers::setSerial(dev.identifiers(), 777);
        // The MAC is derived from serial 777 and the model, so the identifiers block is consistent
        // with itself.
        Identifiers::setMac(dev.identifiers(), Identifiers::derivedMac(777, TDev::ModelLT));
        QVERIFY(writeAll(path("id.mcd"), fileOf(dev)));

        const Run run = ctl({virtualState(), "--service-code=Plate_Opening", "load-id", "id.mcd"});
        QCOMPARE(run.status, 0);
        QVERIFY(run.err.contains("verify: 100% (212/212 bytes)"));
        // load-id places the identifiers block at serial flash address 0x60000, and info then
        // reports the new serial number from it.
        QCOMPARE(stateFlash(0x60000, TDev::IdentifiersSize),
                 QByteArray(reinterpret_cast<const char *>(dev.identifiers()), TDev::IdentifiersSize));
        const Run info = ctl({virtualState(), "info"});
        QVERIFY(info.out.contains(QRegularExpression("^Serial number: +777$", QRegularExpression::MultilineOption)));
    }

    void otherVersionIsWrittenFromLevel2()
    {
        QVERIFY(writeAll(path("v105.mcd"), fileOf(withVersion(image(TDev::ModelLT), 0x0105))));
        // A file of version 0x0105 is refused at level 1 (see the refusal rows) but written with
        // the level-2 code.
        const Run run = ctl({virtualState(), "--service-code=Prog_Opening", "write", "v105.mcd"});
        QCOMPARE(run.status, 0);
    }

    void serviceCodeInTheUsersOwnSettingsIsIgnored()
    {
        // Codes stored in the user's own settings, here the test's config folder, must grant no
        // level, so those codes are refused.
        QSettings settings(path("config/") + ServiceCodes::Organization + "/" + ServiceCodes::Application + ".conf",
                           QSettings::IniFormat);
        QVERIFY(ServiceCodes::setCode(2, "Bench-2", settings));
        QVERIFY(ServiceCodes::setCode(10, "Mine", settings));
        QVERIFY(writeAll(path("dsp.rom"), randomBytes(300)));

        const Run own = ctl({"--virtual", "--service-code=Mine", "load-dsp", "dsp.rom"});
        QCOMPARE(own.status, 2);
        QVERIFY(own.err.contains("the service code was not accepted"));
        QCOMPARE(ctl({"--virtual", "--service-code=Bench-2", "load-dsp", "dsp.rom"}).status, 2);
        // The code the program has for level 2 is still accepted after the refused ones.
        QCOMPARE(ctl({"--virtual", "--service-code=Prog_Opening", "load-dsp", "dsp.rom"}).status, 0);
    }

    void administratorReplacesAServiceCode()
    {
        useOwnSystemSettings();
        // The new code is typed on standard input. It must appear neither in the output nor in the
        // settings file's text, yet its key must exist.
        input = "Bench-2\n";
        const Run set = ctl({"set-service-code", "--level", "2"});
        QCOMPARE(set.status, 0);
        QVERIFY2(set.err.contains("service code of level 2 replaced in " + systemSettings()), qPrintable(set.err));
        // Neither the code nor an echo of it is written anywhere.
        QVERIFY(!set.out.contains("Bench-2") && !set.err.contains("Bench-2"));
        QVERIFY(!readAll(systemSettings()).contains("Bench-2"));
        QVERIFY(QSettings(systemSettings(), QSettings::IniFormat).contains("service/level2"));

        // Emptied so the later runs get an immediate end of file.
        input.clear();
        QVERIFY(writeAll(path("dsp.rom"), randomBytes(300)));
        QCOMPARE(ctl({"--virtual", "--service-code=Bench-2", "load-dsp", "dsp.rom"}).status, 0);
        // Once replaced, the former level-2 code is refused.
        const Run old = ctl({"--virtual", "--service-code=Prog_Opening", "load-dsp", "dsp.rom"});
        QCOMPARE(old.status, 2);
        QVERIFY(old.err.contains("the service code was not accepted"));
    }

    void serviceCodeRefusals_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("no level") << QStringList{"set-service-code"} << QByteArray("x\n")
                                  << "--level must be one of 3, 1, 2, 4, 5, 6, 10";
        QTest::newRow("level 7") << QStringList{"set-service-code", "--level", "7"} << QByteArray("x\n")
                                 << "--level must be one of";
        QTest::newRow("code on the command line") << QStringList{"set-service-code", "--level", "2", "Bench-2"}
                                                  << QByteArray() << "the code is read from standard input";
        // Empty input closes standard input at once, so the program sees end of file; the next row
        // instead sends a lone newline.
        QTest::newRow("nothing typed") << QStringList{"set-service-code", "--level", "2"} << QByteArray()
                                       << "no code on standard input";
        QTest::newRow("empty line") << QStringList{"set-service-code", "--level", "2"} << QByteArray("\n")
                                    << "an empty code is not a service code";
    }
    void serviceCodeRefusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, typed);
        QFETCH(QString, message);
        useOwnSystemSettings();
        input = typed;
        const Run run = ctl(arguments);
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // No refusal may create the system settings file.
        QVERIFY(!QFile::exists(systemSettings()));
    }

    void refusalLeavesTheControllerAsItWas_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");

        // lt is a valid LT file from which damaged, shortened and lengthened variants are made.
        // Status 1 marks refusals found by comparing with the controller, and 2 marks usage or
        // file errors.
        const QByteArray lt = fileOf(image(TDev::ModelLT));
        // 600 bytes of one value, for the rows that are refused before any firmware is sent.
        const QByteArray firmware(600, '\x5A');
        QTest::newRow("image of the other model")
            << QStringList{"%state", "write", "%file"} << fileOf(image(TDev::ModelNT)) << 1
            << "Ошибка, неправильный тип контроллера";
        QTest::newRow("other model at level 10")
            << QStringList{"%state", "--service-code=Root_Opening", "write", "%file"} << fileOf(image(TDev::ModelNT))
            << 1 << "Ошибка, неправильный тип контроллера";
        QTest::newRow("other version written at level 1")
            << QStringList{"%state", "write", "%file"} << fileOf(withVersion(image(TDev::ModelLT), 0x0105)) << 1
            << "Ошибка, версии ПО контроллера";
        // A null array means no input file is written; afterwards nothing may exist at that path
        // either.
        QTest::newRow("controller of another version read")
            << QStringList{"%state", "--virtual-version=0x0105", "read", "-o", "%file"} << QByteArray() << 1
            << "Ошибка, версия ПО контроллера не поддерживается";
        QTest::newRow("damaged file") << QStringList{"%state", "write", "%file"} << damaged(lt) << 2 << "поврежден.";
        QTest::newRow("damaged identifiers file")
            << QStringList{"%state", "--service-code=Plate_Opening", "load-id", "%file"} << damaged(lt) << 2
            << "поврежден.";
        // One byte short or one byte long: a configuration file must have exactly the image size.
        QTest::newRow("1023 bytes") << QStringList{"%state", "write", "%file"} << lt.left(1023) << 2
                                    << "не соответсвует типу контроллера.";
        QTest::newRow("1025 bytes") << QStringList{"%state", "write", "%file"} << lt + '\0' << 2
                                    << "не соответсвует типу контроллера.";
        // 0x0402 is a model word the program does not know.
        QTest::newRow("unknown model") << QStringList{"%state", "write", "%file"} << fileOf(image(0x0402)) << 2
                                       << "Модель контроллера не определена";
        QTest::newRow("missing file") << QStringList{"%state", "write", "absent.mcd"} << QByteArray() << 2
                                      << "Файл absent.mcd не удалось открыть.";
        // QByteArray("") is empty but not null, so an empty file is written, unlike the null rows.
        QTest::newRow("empty firmware") << QStringList{"%state", "--service-code=Prog_Opening", "load-dsp", "%file"}
                                        << QByteArray("") << 2 << "пуст: в нём нет ПО для загрузки.";
        QTest::newRow("DSP load at level 1")
            << QStringList{"%state", "load-dsp", "%file"} << firmware << 2 << "load-dsp needs service level 2 or 10";
        // A code that differs only in letter case must be refused.
        QTest::newRow("MCU load with a wrong code")
            << QStringList{"%state", "--service-code=prog_opening", "load-mcu", "%file"} << firmware << 2
            << "the service code was not accepted";
        QTest::newRow("boot load at level 3")
            << QStringList{"%state", "--service-code=Plate_Opening", "boot-dsp", "%file"} << firmware << 2
            << "boot-dsp needs service level 2 or 10";
        QTest::newRow("identifiers at level 2")
            << QStringList{"%state", "--service-code=Prog_Opening", "load-id", "%file"} << lt << 2
            << "load-id needs service level 3 or 10";
        // One byte over SerialFlashSize.
        QTest::newRow("firmware too big for the flash")
            << QStringList{"%state", "--service-code=Prog_Opening", "load-dsp", "%file"}
            << QByteArray(SerialFlashSize + 1, '\0') << 2 << "образ не помещается во флеш-память";
    }
    void refusalLeavesTheControllerAsItWas()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, file);
        QFETCH(int, status);
        QFETCH(QString, message);

        // A first info run creates the state file, so there is a before image to compare against.
        QCOMPARE(ctl({virtualState(), "info"}).status, 0);
        const QByteArray before = readAll(state());
        QVERIFY(!before.isEmpty());
        const QString name = path("input");
        if (!file.isNull())
            QVERIFY(writeAll(name, file));

        const Run run = ctl(expanded(arguments, name, virtualState()));
        QCOMPARE(run.status, status);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // One closing line says which failure it was.
        QVERIFY(run.err.trimmed().section('\n', -1).startsWith("t530ctl: "));
        // The whole state file, flash included, must be unchanged byte for byte after any refusal.
        QCOMPARE(readAll(state()), before);
        if (file.isNull())
            QVERIFY(!QFile::exists(name));
    }

    void unfitFirmwareIsRefusedUnread_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("file");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("message");
        const QString tooLarge = "образ не помещается во флеш-память";
        const QString notAFile = "не удалось открыть: это не обычный файл";
        // A size of -1 means no regular file is made: /dev/zero is used as it is, and pipe becomes
        // a FIFO below.
        QTest::newRow("endless device") << "load-dsp"
                                        << "/dev/zero" << qint64(-1) << notAFile;
        QTest::newRow("named pipe") << "load-mcu"
                                    << "pipe" << qint64(-1) << notAFile;
        // 5 << 30 is 5 GiB. The file is only resized, so it takes no space, and a prompt refusal
        // shows the size was checked before any reading.
        QTest::newRow("5 GB file") << "load-dsp"
                                   << "huge.rom" << (5LL << 30) << tooLarge;
        // 0x100001 is one byte over 1 MiB.
        QTest::newRow("MCU image over 1 MB") << "load-mcu"
                                             << "big.bin" << qint64(0x100001) << tooLarge;
        QTest::newRow("boot image over the flash") << "boot-dsp"
                                                   << "big.rom" << qint64(SerialFlashSize + 1) << tooLarge;
    }
    void unfitFirmwareIsRefusedUnread()
    {
        QFETCH(QString, command);
        QFETCH(QString, file);
        QFETCH(qint64, size);
        QFETCH(QString, message);
        if (size >= 0) {
            // Sparse: the size is what counts.
            QFile out(path(file));
            QVERIFY(out.open(QIODevice::WriteOnly) && out.resize(size));
        }
#ifdef Q_OS_UNIX
        if (file == "pipe")
            QVERIFY(mkfifo(QFile::encodeName(path(file)).constData(), 0600) == 0);
#endif
        const Run run = ctl({"--virtual", "--service-code=Root_Opening", command, file});
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // No connection message may appear: these refusals come before the controller is even
        // looked for.
        QVERIFY(!run.err.contains("подключен"));
    }

    void stateFileIsNeverAnotherFile()
    {
        // A configuration file given by mistake as the state file.
        const QByteArray configuration = fileOf(image(TDev::ModelLT));
        QVERIFY(writeAll(path("unit17.mcd"), configuration));
        // A relative state path resolves in the working directory, the temporary folder.
        const Run run = ctl({"--virtual=unit17.mcd", "info"});
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains("unit17.mcd is not a virtual controller's state file"), qPrintable(run.err));
        // The configuration file must be left unchanged, and nothing is printed on standard
        // output.
        QCOMPARE(readAll(path("unit17.mcd")), configuration);
        QVERIFY(run.out.isEmpty());
    }

    void stateFileServesOneRunAtATime()
    {
        QCOMPARE(ctl({virtualState(), "info"}).status, 0);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("T530_DEVICE");
        environment.insert("XDG_CONFIG_HOME", path("config"));
        QProcess first;
        first.setProcessEnvironment(environment);
        first.setWorkingDirectory(dir->path());
        // Started directly, not through ctl, so it keeps running while the second run is tried; 40
        // samples give it time to hold the file.
        first.start(T530CTL_PATH, {virtualState(), "stats", "--count", "40", "--interval", "100"});
        QVERIFY(first.waitForStarted());
        // The first run holds the file once its first sample is out.
        QVERIFY(first.waitForReadyRead(10000));

        const Run second = ctl({virtualState(), "info"});
        QCOMPARE(second.status, 2);
        QVERIFY2(second.err.contains("bench.state is in use by another program"), qPrintable(second.err));

        // kill gives the first program no chance to clean up, so the next run meets the lock of a
        // process that has gone.
        first.kill();
        first.waitForFinished();
        // A lock left by a program that has gone does not hold the next one up.
        QCOMPARE(ctl({virtualState(), "info"}).status, 0);
    }

    void stateThatCannotBeWrittenIsReported()
    {
#ifdef Q_OS_UNIX
        QCOMPARE(ctl({virtualState(), "info"}).status, 0);
        const QByteArray before = readAll(state());
        QVERIFY(!before.isEmpty());
        QVERIFY(writeAll(path("a.mcd"), fileOf(image(TDev::ModelLT))));

        // 64 KiB is less than the state file, which holds at least 0x80000 bytes of flash, so
        // saving the state must fail, while reading the small a.mcd still works.
        fileSizeLimit = 64 * 1024;
        const Run run = ctl({virtualState(), "write", "a.mcd"});
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains("the virtual controller's state could not be written"), qPrintable(run.err));
        // The failed save must leave the earlier state intact.
        QCOMPARE(readAll(state()), before);
#else
        QSKIP("needs a file size limit");
#endif
    }

    void resultsThatCannotBeWrittenAreReported_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("dump --json") << QStringList{"dump", "lt.mcd", "--json"};
        QTest::newRow("dump") << QStringList{"dump", "lt.mcd"};
        QTest::newRow("info") << QStringList{"--virtual", "info"};
    }
    void resultsThatCannotBeWrittenAreReported()
    {
        QFETCH(QStringList, arguments);
        // /dev/full opens but fails every write for lack of space, so the results cannot reach
        // standard output.
        if (!QFile::exists("/dev/full"))
            QSKIP("needs /dev/full");
        QVERIFY(writeAll(path("lt.mcd"), fileOf(image(TDev::ModelLT))));
        outputFile = "/dev/full";
        const Run run = ctl(arguments);
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains("t530ctl: the results could not be written to standard output: "),
                 qPrintable(run.err));
    }

    void noControllerOnUsb_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        // No --virtual: these runs look at real USB and expect no controller to be attached to the
        // machine.
        QTest::newRow("info") << QStringList{"info"} << "t530ctl: no controller found";
        QTest::newRow("list") << QStringList{"list"} << "t530ctl: no controller found";
        QTest::newRow("named controller")
            << QStringList{"--device=3-1.2", "info"} << "t530ctl: no controller at USB port 3-1.2";
        QTest::newRow("write") << QStringList{"write", "lt.mcd"} << "t530ctl: no controller found";
        // boot-dsp looks only for a controller in boot mode, and its message says so.
        QTest::newRow("boot-dsp") << QStringList{"--service-code=Prog_Opening", "boot-dsp", "lt.mcd"}
                                  << "t530ctl: no controller in boot mode found";
    }
    void noControllerOnUsb()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QVERIFY(writeAll(path("lt.mcd"), fileOf(image(TDev::ModelLT))));
        const Run run = ctl(arguments);
        QCOMPARE(run.status, 3);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }

    void statsPrintsTheCounters_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("expected");
        // The texts of the statistics windows, row label and value, under their headings.
        QTest::newRow("general") << QStringList{"stats", "--count", "2", "--interval", "20"}
                                 << QStringList{"sample 1 at",
                                                "sample 2 at",
                                                "Процессор DSP\n  Время работы, сек.: ",
                                                "Процессор MCU\n  Время работы, сек.: ",
                                                "  Состояние: Включен\n",
                                                "  Скорость передачи: 100BASE-TX\n",
                                                "  Ethernet, перегрузка: "};
        // Channel 3 of the virtual controller reports one connection and no frame loss.
        QTest::newRow("IP channel") << QStringList{"stats", "--channel", "3"}
                                    << QStringList{"  Счетчик соединений: 1\n", "  Среднее время задержки, сек.: 0.",
                                                   "  Буфер не подтвержденных  пакетов: ",
                                                   "  Среднее значение потерь кадров, %.: 0.0000\n"};
        QTest::newRow("radio interface") << QStringList{"--virtual-model=NT", "stats", "--radio", "2"}
                                         << QStringList{"Режим интерфейса: MOTOROLA GM 1x1\n",
                                                        "Подключение к IP каналам: 2\n", "Шина BUS+\n",
                                                        "  Напряжение питания BAT, В: 13."};
    }
    void statsPrintsTheCounters()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, expected);
        // --virtual comes first, so the radio row's --virtual-model follows it as a program
        // option.
        const Run run = ctl(QStringList{"--virtual"} << arguments);
        QCOMPARE(run.status, 0);
        for (const QString &text : expected)
            QVERIFY2(run.out.contains(text), qPrintable(text));
    }

    void monitorRecordsAWavFile_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<int>("samples");
        // Samples are seconds times 8000: 0.25 s gives 2000 and 1 s gives 8000.
        QTest::newRow("input 0, a quarter second") << QString("0") << QString("0.25") << 2000;
        QTest::newRow("output 1, a second") << QString("3") << QString("1") << 8000;
    }
    void monitorRecordsAWavFile()
    {
        QFETCH(QString, channel);
        QFETCH(QString, seconds);
        QFETCH(int, samples);
        const Run run = ctl({"--virtual", "--virtual-monitor-wave=sine", "monitor", "--channel", channel, "--seconds",
                             seconds, "-o", "tone.wav"});
        // The program ends only once the worker has switched the channel off and stopped polling it.
        QCOMPARE(run.status, 0);
        QVERIFY2(run.out.contains(QString("monitor channel %1: %2 samples").arg(channel).arg(samples)),
                 qPrintable(run.out));
        QVERIFY(run.err.contains("recording saved to tone.wav"));

        const QByteArray wav = readAll(path("tone.wav"));
        // 44 header bytes plus two bytes per 16-bit mono sample, so 2000 samples make 4044 bytes.
        QCOMPARE(wav.size(), 44 + 2 * samples);
        const char *p = wav.constData();
        QCOMPARE(wav.left(4), QByteArray("RIFF"));
        // The RIFF size counts everything after its own field, which is the file size less 8.
        QCOMPARE(qFromLittleEndian<quint32>(p + 4), quint32(wav.size() - 8));
        QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
        // Offset 20 holds format 1, PCM, and 22 one channel; 24 holds 8000 samples per second, 34
        // holds 16 bits per sample, and 40 the data size in bytes.
        QCOMPARE(qFromLittleEndian<quint16>(p + 20), quint16(1));
        QCOMPARE(qFromLittleEndian<quint16>(p + 22), quint16(1));
        QCOMPARE(qFromLittleEndian<quint32>(p + 24), 8000u);
        QCOMPARE(qFromLittleEndian<quint16>(p + 34), quint16(16));
        QCOMPARE(wav.mid(36, 4), QByteArray("data"));
        QCOMPARE(qFromLittleEndian<quint32>(p + 40), quint32(2 * samples));
        // The 1000 Hz tone at half scale: two zero crossings a millisecond, peaks at half of 16 bits.
        int crossings = 0;
        qint16 highest = 0;
        for (int i = 0; i < samples; ++i) {
            const qint16 value = qFromLittleEndian<qint16>(p + 44 + 2 * i);
            highest = std::max(highest, value);
            // A crossing is a change of sign from the sample before, read at 42 + 2i; zero counts
            // as positive.
            if (i > 0 && (value >= 0) != (qFromLittleEndian<qint16>(p + 42 + 2 * i) >= 0))
                ++crossings;
        }
        // Two crossings a millisecond at eight samples a millisecond gives samples / 4, 2000 for
        // 8000 samples. The allowance is 2 * samples / 255 + 2, 64 for 8000 and 17 for 2000.
        QVERIFY2(std::abs(crossings - samples / 4) <= 2 * samples / 255 + 2, qPrintable(QString::number(crossings)));
        // Half scale of signed 16 bits is 16384, and the peak may miss it by at most 2.
        QVERIFY2(std::abs(highest - 16384) <= 2, qPrintable(QString::number(highest)));
    }

    void monitorNamesTheSamplesAGapCost()
    {
        // From this seed, among the first transfers, only one comes short: the read of a frame, which loses
        // its rest.
        const Run run = ctl({"--virtual", "--virtual-monitor-wave=count", "--faults=32,0.03", "monitor", "--channel",
                             "0", "--seconds", "0.5", "-o", "gap.wav"});
        // Status 1: the recording was saved but is incomplete.
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains("-> Монитор, канал 0: потеряно отсчетов 255"), qPrintable(run.err));
        static const QRegularExpression said(
            "recording saved to gap.wav, but (\\d+) samples are missing from it: ((\\d+ after sample \\d+(, )?)+)\n");
        const QRegularExpressionMatch match = said.match(run.err);
        QVERIFY2(match.hasMatch(), qPrintable(run.err));
        QList<QPair<int, int>> named;
        static const QRegularExpression gap("(\\d+) after sample (\\d+)");
        // Each entry is stored as (M, N), to match the (index, lost) pairs the loop below records.
        for (const QRegularExpressionMatch &each : gap.globalMatch(match.captured(2)))
            named.append({each.captured(2).toInt(), each.captured(1).toInt()});

        // The file holds what came, and the count in its samples jumps exactly where and by as much as said.
        const QByteArray wav = readAll(path("gap.wav"));
        // 0.5 s at 8000 samples per second is 4000 samples.
        QCOMPARE(wav.size(), 44 + 2 * 4000);
        QList<QPair<int, int>> jumps;
        // The count starts at 0 with the channel switched on.
        int lost = qFromLittleEndian<quint16>(wav.constData() + 44);
        if (lost != 0)
            jumps.append({0, lost});
        for (int i = 1; i < 4000; ++i) {
            // With the counting wave each sample is the previous one plus one; the quint16
            // subtraction keeps a wrap from 65535 to 0 a step of 1. A step of 256 at index i
            // records 255 lost after sample i, that is after the i samples that came before the
            // gap.
            const quint16 step = quint16(qFromLittleEndian<quint16>(wav.constData() + 44 + 2 * i) -
                                         qFromLittleEndian<quint16>(wav.constData() + 42 + 2 * i));
            if (step != 1) {
                jumps.append({i, step - 1});
                lost += step - 1;
            }
        }
        QVERIFY(!jumps.isEmpty());
        QCOMPARE(named, jumps);
        // The reported total must equal the sum of all the jumps, the starting value included.
        QCOMPARE(match.captured(1).toInt(), lost);
    }

    void monitorIntoAnUnwritablePathFails_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("why");
        QTest::newRow("no such folder") << "missing/tone.wav"
                                        << "No such file or directory";
        // "." is the working directory itself.
        QTest::newRow("a folder") << "."
                                  << "Filename refers to a directory";
    }
    void monitorIntoAnUnwritablePathFails()
    {
        QFETCH(QString, output);
        QFETCH(QString, why);
        const Run run = ctl({"--virtual", "monitor", "--channel", "2", "--seconds", "10", "-o", output});
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains(output + " could not be written: " + why), qPrintable(run.err));
        // Told before anything was recorded: the controller was not even looked for.
        QVERIFY2(!run.err.contains("подключен") && !run.err.contains("record"), qPrintable(run.err));
        // No output file may be left in the missing folder.
        QVERIFY(!QFile::exists(path("missing/tone.wav")));
    }

    void monitorSaysWhyTheRecordingWasNotWritten()
    {
#ifdef Q_OS_UNIX
        // An earlier file already sits at the target, and a failed save must neither replace nor
        // shorten it.
        QVERIFY(writeAll(path("tone.wav"), "an earlier recording"));
        // A full disk, as a file size limit plays it: the file keeps what it held.
        fileSizeLimit = 1000;
        const Run run = ctl({"--virtual", "monitor", "--channel", "1", "--seconds", "0.25", "-o", "tone.wav"});
        QCOMPARE(run.status, 2);
        // 0.25 s makes a 4044-byte file, over the 1000-byte limit, so the write fails with the
        // system's "File too large" text.
        QVERIFY2(run.err.contains("tone.wav could not be written: File too large"), qPrintable(run.err));
        QCOMPARE(readAll(path("tone.wav")), QByteArray("an earlier recording"));
        // Only tone.wav itself may match tone.wav*, so no partial copy named after it is left in
        // the folder.
        QCOMPARE(QDir(path(".")).entryList({"tone.wav*"}, QDir::Files | QDir::Hidden), QStringList{"tone.wav"});
#else
        QSKIP("needs a file size limit");
#endif
    }
};

// This program only starts processes and reads files, so it needs no GUI application.
QTEST_GUILESS_MAIN(TestT530ctl)
#include "tst_t530ctl.moc"
