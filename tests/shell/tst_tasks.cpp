#include "shellfixture.h"

#include <QLabel>
#include <QProgressBar>

namespace {
const QString Title = "Терминал контроллеров системы Т-530А";
const QString DspName = "Задачи - Загрузить DSP ПО";
const QString McuName = "Задачи - Загрузить MCU ПО";
const QString DspFilter = "ПО DSP контроллера (*.rom);;Все файлы (*.*)";
const QString McuFilter = "ПО MCU контроллера (*.bin);;Все файлы (*.*)";
} // namespace

class TestTasks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { fx.initSettings(); }
    void init() { QVERIFY(dir.isValid()); }
    void cleanup() { fx.stop(); }

    void firmwareWindowByConnection_data();
    void firmwareWindowByConnection();
    void loadActionOpensTheDspTask();
    void cancelledFileDialogOpensNothing();
    void unreadableFileIsReported();
    void writeNeedsConnectionAndConfiguration();
    void writtenConfigurationIsReported();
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
        file.write(QByteArray(size, '\x5A'));
    }
    return file.fileName();
}

void TestTasks::prepare(bool plugged)
{
    fx.start(plugged);
    QCOMPARE(fx.window->isConnected(), plugged);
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
    fx.prompts.fileNames = {firmware("fw.bin", 3000)};
    fx.activate(task);
    QCOMPARE(fx.prompts.fileDialogs.size(), 1);
    QCOMPARE(fx.prompts.fileDialogs[0].caption, QString("Открыть файл"));
    QCOMPARE(fx.prompts.fileDialogs[0].filter, filter);
    QVERIFY(fx.prompts.warnings.isEmpty());

    QWidget *opened = fx.childWindow(task);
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

void TestTasks::loadActionOpensTheDspTask()
{
    prepare(false);
    QVERIFY(fx.action("loadAct")->isEnabled());
    fx.prompts.fileNames = {firmware("dsp.rom", 100)};
    fx.action("loadAct")->trigger();
    QVERIFY(fx.childWindow(DspName));
    QCOMPARE(fx.childWindow(DspName)->metaObject()->className(), "LoadBoot");
}

void TestTasks::cancelledFileDialogOpensNothing()
{
    prepare(true);
    fx.activate(DspName);
    fx.activate(McuName);
    QCOMPARE(fx.prompts.fileDialogs.size(), 2);
    QVERIFY(fx.mdi()->subWindowList().isEmpty());
    QVERIFY(fx.prompts.warnings.isEmpty());
}

void TestTasks::unreadableFileIsReported()
{
    prepare(true);
    const QString missing = dir.filePath("missing.rom");
    fx.prompts.fileNames = {missing, dir.path()};
    fx.activate(DspName);
    fx.activate(McuName);
    QVERIFY(fx.mdi()->subWindowList().isEmpty());
    QCOMPARE(fx.prompts.warnings.size(), 2);
    QCOMPARE(fx.prompts.warnings[0].title, Title);
    QCOMPARE(fx.prompts.warnings[0].text, "Файл " + missing + " не удалось открыть.");
    QCOMPARE(fx.prompts.warnings[1].text, "Файл " + dir.path() + " не удалось открыть.");
}

void TestTasks::writeNeedsConnectionAndConfiguration()
{
    fx.start(false);
    fx.createConfiguration(1);
    // Enabled with the tree, but without a controller nothing opens.
    QVERIFY(fx.action("writeAct")->isEnabled());
    fx.action("writeAct")->trigger();
    QVERIFY(fx.mdi()->subWindowList().isEmpty());

    fx.window->conn(true);
    fx.window->shut();
    fx.window->conn(true);
    QVERIFY(!fx.action("writeAct")->isEnabled());
    fx.window->write();
    QVERIFY(fx.mdi()->subWindowList().isEmpty());
}

void TestTasks::writtenConfigurationIsReported()
{
    fx.start(true);
    fx.createConfiguration(1);
    fx.action("writeAct")->trigger();
    QWidget *load = fx.childWindow("Задачи - Записать");
    QVERIFY(load);
    QCOMPARE(load->metaObject()->className(), "LoadDev");
    fx.settle();
    QCOMPARE(load->findChild<QLabel *>("label")->text(), QString("Контроллер T-530LT, конфигурация загружена."));
    ShellFixture::fireTimer(load, "closeTimer");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(fx.mdi()->subWindowList().isEmpty());
    QCOMPARE(fx.status(), QString("Записана конфигурация"));
    QVERIFY(fx.window->hasConfiguration());
}

void TestTasks::identifiersLoadNeedsConnection()
{
    prepare(false);
    fx.activate("Задачи - Загрузить ID");
    QVERIFY(fx.mdi()->subWindowList().isEmpty());
    fx.stop();

    prepare(true);
    fx.activate("Задачи - Загрузить ID");
    QWidget *load = fx.childWindow("Задачи - Загрузить ID");
    QVERIFY(load);
    QCOMPARE(load->metaObject()->className(), "LoadBrd");
    QCOMPARE(load->findChild<QProgressBar *>("progressBar")->maximum(), 212);
}

QTEST_MAIN(TestTasks)
#include "tst_tasks.moc"
