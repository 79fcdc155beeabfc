/*
 * Exercises the service tasks that load firmware into the controller and write configurations,
 * mostly at level 10 with a new T-530LT configuration (prepare). firmware() writes a file of 0x5A
 * bytes into a temporary directory, fx.prompts.fileNames answers the open dialog, and fx.activate
 * opens a task from the tree. Tests cover which window class opens for each kind and connection
 * state, refusal of missing, non-regular, empty and oversized files, one running load per kind,
 * loads that go on after their window is cancelled and keep the program from closing, and which
 * actions wait for their load.
 */
#include "shellfixture.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {
// The title every refusal warning carries.
const QString Title = "Терминал контроллеров системы Т-530А";
const QString DspName = "Задачи - Загрузить DSP ПО";
const QString McuName = "Задачи - Загрузить MCU ПО";
// The file dialog filters each firmware kind must offer.
const QString DspFilter = "ПО DSP контроллера (*.rom);;Все файлы (*.*)";
const QString McuFilter = "ПО MCU контроллера (*.bin);;Все файлы (*.*)";
} // namespace

class TestTasks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { fx.initSettings(); }
    // Each test writes its files into the temporary directory.
    void init() { QVERIFY(dir.isValid()); }
    void cleanup() { fx.stop(); }

    void firmwareWindowByConnection_data();
    void firmwareWindowByConnection();
    void loadActionOpensTheDspTask_data();
    void loadActionOpensTheDspTask();
    void secondLoadOfAKindWaits();
    void quitWaitsForARunningLoad();
    void cancelledLoadGoesOnInSight();
    void cancelledFileDialogOpensNothing();
    void unreadableFileIsReported_data();
    void unreadableFileIsReported();
    void emptyFirmwareIsRefused_data();
    void emptyFirmwareIsRefused();
    void writeNeedsConnectionAndConfiguration();
    void writtenConfigurationIsReported_data();
    void writtenConfigurationIsReported();
    void actionsWaitForTheirLoad_data();
    void actionsWaitForTheirLoad();
    void identifiersLoadNeedsConnection();

private:
    QString firmware(const QString &name, int size);
    // At level 10 with a new T-530LT configuration.
    void prepare(bool plugged);

    ShellFixture fx;
    QTemporaryDir dir;
};

QString TestTasks::firmware(const QString &name, int size)
{
    QFile file(dir.filePath(name));
    if (file.open(QIODevice::WriteOnly)) {
        // Filled with 0x5A so the controller's flash can be compared with the file afterwards.
        file.write(QByteArray(size, '\x5A'));
    }
    return file.fileName();
}

void TestTasks::prepare(bool plugged)
{
    fx.start(plugged);
    QCOMPARE(fx.window->isConnected(), plugged);
    // The level is set before the configuration is created.
    fx.enterServiceCode("Root_Opening");
    fx.createConfiguration(1);
}

void TestTasks::firmwareWindowByConnection_data()
{
    QTest::addColumn<QString>("task");
    QTest::addColumn<bool>("plugged");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("label");

    // Connected, the DSP load opens LoadDsp asking the device identifier; unplugged it opens
    // LoadBoot in boot mode; an MCU load needs a connection and opens nothing.
    QTest::newRow("DSP, connected") << DspName << true << DspFilter << "LoadDsp"
                                    << "Запрос идентификатора устройства";
    QTest::newRow("DSP, not connected") << DspName << false << DspFilter << "LoadBoot"
                                        << "Режим Boot загрузки DSP";
    QTest::newRow("MCU, connected") << McuName << true << McuFilter << "LoadMcu"
                                    << "Запрос идентификатора устройства";
    QTest::newRow("MCU, not connected") << McuName << false << McuFilter << ""
                                        << "";
}

void TestTasks::firmwareWindowByConnection()
{
    QFETCH(QString, task);
    QFETCH(bool, plugged);
    QFETCH(QString, filter);
    QFETCH(QString, window);
    QFETCH(QString, label);

    prepare(plugged);
    // The same 3000-byte file serves every row; only the filter differs.
    fx.prompts.fileNames = {firmware("fw.bin", 3000)};
    fx.activate(task);
    QCOMPARE(fx.prompts.fileDialogs.size(), 1);
    QCOMPARE(fx.prompts.fileDialogs[0].caption, QString("Открыть файл"));
    QCOMPARE(fx.prompts.fileDialogs[0].filter, filter);
    QVERIFY(fx.prompts.warnings.isEmpty());

    QWidget *opened = fx.childWindow(task);
    // An empty window name means nothing opens, though the file dialog was still shown.
    if (window.isEmpty()) {
        QVERIFY(fx.mdi()->subWindowList().isEmpty());
        return;
    }
    QVERIFY(opened);
    QCOMPARE(opened->metaObject()->className(), qPrintable(window));
    QCOMPARE(opened->findChild<QLabel *>("label")->text(), label);
    // The whole file went to the worker.
    QCOMPARE(opened->findChild<QProgressBar *>("progressBar")->maximum(), 3000);
}

void TestTasks::loadActionOpensTheDspTask_data()
{
    QTest::addColumn<bool>("configuration");
    QTest::newRow("with a configuration") << true;
    // A controller waiting in DSP boot mode must be recoverable without making up a configuration.
    QTest::newRow("without one") << false;
}

void TestTasks::loadActionOpensTheDspTask()
{
    QFETCH(bool, configuration);
    fx.start(false);
    // Level 2 enables loadAct; unplugged, it opens the DSP task in boot mode.
    fx.enterServiceCode("Prog_Opening");
    if (configuration) {
        fx.createConfiguration(1);
    }
    QVERIFY(fx.action("loadAct")->isEnabled());
    fx.prompts.fileNames = {firmware("dsp.rom", 100)};
    fx.action("loadAct")->trigger();
    QVERIFY(fx.childWindow(DspName));
    QCOMPARE(fx.childWindow(DspName)->metaObject()->className(), "LoadBoot");
}

void TestTasks::secondLoadOfAKindWaits()
{
    prepare(true);
    fx.prompts.fileNames = {firmware("a.rom", 3000)};
    fx.activate(DspName);
    QWidget *first = fx.childWindow(DspName);
    QVERIFY(first);
    // Cancelled, the window goes, but its load goes on.
    first->findChild<QPushButton *>("bClose")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!fx.childWindow(DspName));

    fx.activate(DspName);
    QVERIFY(!fx.childWindow(DspName));
    // The refusal is logged before any file dialog.
    QCOMPARE(fx.logLines().first(), QString("Новая загрузка не начата: ещё идёт загрузка ПО DSP."));
    // Said where the user looks too.
    QCOMPARE(fx.prompts.warnings.constLast().text, QString("Новая загрузка не начата: ещё идёт загрузка ПО DSP."));
    // Not even asked for a file.
    QCOMPARE(fx.prompts.fileDialogs.size(), 1);
    // A load of another kind may start meanwhile.
    fx.prompts.fileNames = {firmware("m.bin", 1000)};
    fx.activate(McuName);
    QVERIFY(fx.childWindow(McuName));

    // Once the first load's end has arrived, a new one starts, and its window follows only its own.
    fx.settle();
    // The MCU window is closed by its timer before the second DSP load starts.
    ShellFixture::fireTimer(fx.childWindow(McuName), "closeTimer");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    fx.prompts.fileNames = {firmware("b.rom", 2000)};
    fx.activate(DspName);
    QWidget *second = fx.childWindow(DspName);
    QVERIFY(second);
    QCOMPARE(second->findChild<QLabel *>("label")->text(), QString("Запрос идентификатора устройства"));
    // The second window's bar follows its own 2000-byte file, not the first 3000-byte one.
    QCOMPARE(second->findChild<QProgressBar *>("progressBar")->maximum(), 2000);
    fx.settle();
    QCOMPARE(second->findChild<QLabel *>("label")->text(), QString("Контроллер T-530LT, ПО загружено."));
    // The first 2000 bytes of flash hold the file's 0x5A pattern.
    QCOMPARE(fx.device->flash(0, 2000), QByteArray(2000, '\x5A'));
}

void TestTasks::quitWaitsForARunningLoad()
{
    prepare(true);
    // A 64 KiB file; before settle the load is still running, as isLoading confirms below.
    fx.prompts.fileNames = {firmware("a.rom", 64 * 1024)};
    fx.activate(DspName);
    QWidget *load = fx.childWindow(DspName);
    QVERIFY(load);

    // Neither the program nor the window commands close the window while its load runs; the refusal is
    // shown where the user looks, and logged.
    const QString refusal("Программа не закрыта: идёт загрузка ПО DSP. Закройте программу после её окончания.");
    // close() returns false and the main window stays.
    QVERIFY(!fx.window->close());
    QVERIFY(fx.window);
    QVERIFY(fx.childWindow(DspName));
    QCOMPARE(fx.logLines().first(), refusal);
    QCOMPARE(fx.prompts.warnings.size(), 1);
    QCOMPARE(fx.prompts.warnings.constLast().text, refusal);
    // Closing all subwindows leaves the load window open.
    fx.mdi()->closeAllSubWindows();
    QVERIFY(fx.childWindow(DspName));
    QVERIFY(fx.window->worker()->isLoading(TThread::MemDsp));

    // Ended, it closes like any other window, and so does the program.
    fx.settle();
    // At the end the button reads "Закрыть", and the program may close.
    QCOMPARE(load->findChild<QPushButton *>("bClose")->text(), QString("Закрыть"));
    QVERIFY(fx.window->close());
}

// "Отменить" closes the window but not the load: the user is told so, the status bar follows the load to
// its end, and the program will not end before it.
void TestTasks::cancelledLoadGoesOnInSight()
{
    prepare(true);
    fx.prompts.fileNames = {firmware("a.rom", 64 * 1024)};
    fx.activate(DspName);
    QWidget *load = fx.childWindow(DspName);
    QVERIFY(load);
    // The main window's status-bar label and bar that show a load in progress.
    auto *state = fx.window->findChild<QLabel *>("loadState");
    auto *progress = fx.window->findChild<QProgressBar *>("loadProgress");
    QVERIFY(state->isVisibleTo(fx.window));
    QCOMPARE(state->text(), QString("Загрузка ПО DSP"));
    // The status-bar bar spans the whole file, 65536 bytes.
    QCOMPARE(progress->maximum(), 64 * 1024);

    load->findChild<QPushButton *>("bClose")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!fx.childWindow(DspName));
    QCOMPARE(fx.prompts.warnings.size(), 1);
    QCOMPARE(fx.prompts.warnings.constLast().text,
             QString("Загрузка ПО DSP продолжается: начатую загрузку прервать нельзя. Её ход показан в строке "
                     "состояния главного окна."));
    // The status bar keeps showing the load after its window is gone.
    QVERIFY(state->isVisibleTo(fx.window));

    // Out of sight, it still keeps the program from ending.
    QVERIFY(!fx.window->close());
    QCOMPARE(fx.prompts.warnings.constLast().text,
             QString("Программа не закрыта: идёт загрузка ПО DSP. Закройте программу после её окончания."));

    fx.settle();
    // At the end the status-bar label hides and the status text reports the load finished.
    QVERIFY(!state->isVisibleTo(fx.window));
    QCOMPARE(fx.status(), QString("Загрузка ПО DSP окончена"));
    QCOMPARE(fx.device->flash(0, 16), QByteArray(16, '\x5A'));
    QVERIFY(fx.window->close());
}

void TestTasks::cancelledFileDialogOpensNothing()
{
    prepare(true);
    // No file names are queued, so both file dialogs come back cancelled.
    fx.activate(DspName);
    fx.activate(McuName);
    QCOMPARE(fx.prompts.fileDialogs.size(), 2);
    QVERIFY(fx.mdi()->subWindowList().isEmpty());
    QVERIFY(fx.prompts.warnings.isEmpty());
}

void TestTasks::unreadableFileIsReported_data()
{
    QTest::addColumn<QString>("task");
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("warning");
    const QString notAFile = " не удалось открыть: это не обычный файл.";
    // A size of -1 means the test writes no file; the folder row uses the directory itself and the
    // device row an absolute path.
    QTest::newRow("missing") << DspName << "missing.rom" << qint64(-1) << " не удалось открыть.";
    QTest::newRow("folder") << McuName << "" << qint64(-1) << notAFile;
    QTest::newRow("endless device") << DspName << "/dev/zero" << qint64(-1) << notAFile;
    QTest::newRow("named pipe") << McuName << "pipe.bin" << qint64(-1) << notAFile;
    // 0x80001 is 524289 bytes, one over the 524288 the warning names.
    QTest::newRow("DSP image over 512 KB")
        << DspName << "big.rom" << qint64(0x80001)
        << " больше флеш-памяти контроллера (524288 байт): образ не помещается во флеш-память.";
    // 5 << 30 is 5368709120 bytes, far over the 1048576 of MCU flash.
    QTest::newRow("MCU image of 5 GB") << McuName << "huge.bin" << (5LL << 30)
                                       << " больше флеш-памяти контроллера (1048576 байт): образ не помещается во "
                                          "флеш-память.";
}

void TestTasks::unreadableFileIsReported()
{
    QFETCH(QString, task);
    QFETCH(QString, file);
    QFETCH(qint64, size);
    QFETCH(QString, warning);
    // Absolute names are used as they stand; others go into the temporary directory.
    const QString name = file.startsWith('/') ? file : dir.filePath(file);
    if (size >= 0) {
        // Sparse: the size is what counts.
        QFile out(name);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.resize(size));
    }
#ifdef Q_OS_UNIX
    // The named pipe is made once with mkfifo, readable and writable by the owner only.
    if (file == "pipe.bin" && !QFile::exists(name))
        QVERIFY(mkfifo(QFile::encodeName(name).constData(), 0600) == 0);
#endif
    prepare(true);
    // The path is normalised the same way in the prompt and in the expected warning text.
    fx.prompts.fileNames = {QDir::cleanPath(name)};
    fx.activate(task);
    QVERIFY(fx.mdi()->subWindowList().isEmpty());
    QCOMPARE(fx.prompts.warnings.size(), 1);
    // No window opens and exactly one warning with the program title appears.
    QCOMPARE(fx.prompts.warnings[0].title, Title);
    QCOMPARE(fx.prompts.warnings[0].text, "Файл " + QDir::cleanPath(name) + warning);
}

void TestTasks::emptyFirmwareIsRefused_data()
{
    QTest::addColumn<QString>("task");
    QTest::addColumn<bool>("plugged");
    QTest::newRow("DSP") << DspName << true;
    // The boot-mode path refuses an empty file too, before logging that boot mode started.
    QTest::newRow("DSP boot mode") << DspName << false;
    QTest::newRow("MCU") << McuName << true;
}

void TestTasks::emptyFirmwareIsRefused()
{
    QFETCH(QString, task);
    QFETCH(bool, plugged);
    prepare(plugged);
    const QString empty = firmware("empty.rom", 0);
    fx.prompts.fileNames = {empty};
    fx.activate(task);
    QVERIFY(fx.mdi()->subWindowList().isEmpty());
    QCOMPARE(fx.prompts.warnings.size(), 1);
    QCOMPARE(fx.prompts.warnings[0].title, Title);
    QCOMPARE(fx.prompts.warnings[0].text, "Файл " + empty + " пуст: в нём нет ПО для загрузки.");
    QVERIFY(!fx.logLines().contains("Процесс загрузки ПО (boot_mode) запущен"));
}

void TestTasks::writeNeedsConnectionAndConfiguration()
{
    fx.start(false);
    fx.createConfiguration(1);
    // Without a controller the action is off, and the task opens nothing.
    QVERIFY(!fx.action("writeAct")->isEnabled());
    // Calling write() directly with no controller opens nothing, whatever the action's state.
    fx.window->write();
    QVERIFY(fx.mdi()->subWindowList().isEmpty());
    // Connecting and disconnecting toggle the write action.
    fx.window->conn(true);
    QVERIFY(fx.action("writeAct")->isEnabled());
    fx.window->conn(false);
    QVERIFY(!fx.action("writeAct")->isEnabled());

    fx.window->conn(true);
    // After shut, a connection alone does not enable writing, and write() still opens nothing.
    fx.window->shut();
    fx.window->conn(true);
    QVERIFY(!fx.action("writeAct")->isEnabled());
    fx.window->write();
    QVERIFY(fx.mdi()->subWindowList().isEmpty());
}

void TestTasks::writtenConfigurationIsReported_data()
{
    QTest::addColumn<bool>("byCloseBox");
    QTest::newRow("window's timer") << false;
    // Closed before its timer, the window still hands over the verified write.
    QTest::newRow("close box after the end") << true;
}

void TestTasks::writtenConfigurationIsReported()
{
    QFETCH(bool, byCloseBox);
    fx.start(true);
    fx.createConfiguration(1);
    fx.action("writeAct")->trigger();
    QWidget *load = fx.childWindow("Задачи - Записать");
    QVERIFY(load);
    QCOMPARE(load->metaObject()->className(), "LoadDev");
    fx.settle();
    QCOMPARE(load->findChild<QLabel *>("label")->text(), QString("Контроллер T-530LT, конфигурация загружена."));
    // Either the close box after the end or the window's own timer must report the write.
    if (byCloseBox)
        QVERIFY(fx.mdi()->subWindowList().first()->close());
    else
        ShellFixture::fireTimer(load, "closeTimer");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(fx.mdi()->subWindowList().isEmpty());
    // The configuration stays open after the write.
    QCOMPARE(fx.status(), QString("Записана конфигурация"));
    QVERIFY(fx.window->hasConfiguration());
}

void TestTasks::actionsWaitForTheirLoad_data()
{
    QTest::addColumn<QString>("task");
    QTest::addColumn<bool>("writeWaits");
    QTest::addColumn<bool>("loadWaits");
    // A configuration write disables only writeAct, a DSP load only loadAct, and an MCU load
    // neither.
    QTest::newRow("configuration write") << "Задачи - Записать" << true << false;
    QTest::newRow("DSP load") << DspName << false << true;
    QTest::newRow("MCU load") << McuName << false << false;
}

// While a load runs, the action that would start another of its kind is disabled, also after its window
// was closed; its end enables it again.
void TestTasks::actionsWaitForTheirLoad()
{
    QFETCH(QString, task);
    QFETCH(bool, writeWaits);
    QFETCH(bool, loadWaits);

    prepare(true);
    // The write row asks for no file, so the queued name is simply unused.
    fx.prompts.fileNames = {firmware("fw.bin", 64 * 1024)};
    fx.activate(task);
    QWidget *load = fx.childWindow(task);
    QVERIFY(load);
    QCOMPARE(fx.action("writeAct")->isEnabled(), !writeWaits);
    QCOMPARE(fx.action("loadAct")->isEnabled(), !loadWaits);

    load->findChild<QPushButton *>("bClose")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!fx.childWindow(task));
    // Closing the window does not re-enable the waiting action; only the load's end does.
    QCOMPARE(fx.action("writeAct")->isEnabled(), !writeWaits);
    QCOMPARE(fx.action("loadAct")->isEnabled(), !loadWaits);

    fx.settle();
    QVERIFY(fx.action("writeAct")->isEnabled());
    QVERIFY(fx.action("loadAct")->isEnabled());
}

void TestTasks::identifiersLoadNeedsConnection()
{
    // Unplugged, the identifiers load opens nothing; the fixture is then stopped and started
    // plugged.
    prepare(false);
    fx.activate("Задачи - Загрузить ID");
    QVERIFY(fx.mdi()->subWindowList().isEmpty());
    fx.stop();

    prepare(true);
    fx.activate("Задачи - Загрузить ID");
    QWidget *load = fx.childWindow("Задачи - Загрузить ID");
    QVERIFY(load);
    QCOMPARE(load->metaObject()->className(), "LoadBrd");
    // The identifiers load window's bar runs to 212.
    QCOMPARE(load->findChild<QProgressBar *>("progressBar")->maximum(), 212);
}

QTEST_MAIN(TestTasks)
#include "tst_tasks.moc"
