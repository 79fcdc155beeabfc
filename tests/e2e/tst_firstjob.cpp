/*
 * Drives the main window through a ShellFixture on a virtual controller, end to end. It reads a
 * configuration, saves it, closes and reopens it, writes it back and reads it again, and it also
 * covers edited identifiers, a corrupted record, a rejected firmware version and a DSP image
 * loaded in boot mode. Each test starts the fixture itself and cleanup stops it, so no test
 * inherits another's window. The temporary directory holds every file the queued save and open
 * prompts point at. The helpers close task windows the same way: settle, fire the close timer,
 * then flush deferred deletes.
 */
#include "shellfixture.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSpinBox>

// The whole first job against the virtual controller: read the configuration, show it, save and
// reopen it, write it back and read it again.

namespace {
const QString ReadName = "Задачи - Прочитать";
const QString WriteName = "Задачи - Записать";
// Flash addresses read back from the virtual controller: the identifiers are compared over 212
// bytes and the record over 796.
constexpr int IdentifiersAddress = 0x60000;
constexpr int RecordAddress = 0x70000;

// Returns an empty array when the file cannot be opened, so a missing save shows up as a size or
// content mismatch in the caller's QCOMPARE.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Swaps each pair of neighbouring bytes, turning a run of 16-bit words to the other byte order; an
// odd trailing byte stays put, e.g. 01 02 03 becomes 02 01 03.
QByteArray swapPairs(QByteArray bytes)
{
    for (int i = 0; i + 1 < bytes.size(); i += 2) {
        std::swap(bytes[i], bytes[i + 1]);
    }
    return bytes;
}

// A task window shows its final message in its child QLabel named "label".
QString labelOf(QWidget *window)
{
    return window->findChild<QLabel *>("label")->text();
}
} // namespace

class TestFirstJob : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Settings are set up once per case; init checks the temporary directory before each test and
    // cleanup stops the fixture so every test starts without a window.
    void initTestCase() { fx.initSettings(); }
    void init() { QVERIFY(dir.isValid()); }
    void cleanup() { fx.stop(); }

    void readSaveReopenWriteRead_data();
    void readSaveReopenWriteRead();
    void editedIdentifiersReachTheController();
    void damagedRecordLoadsNothing();
    void otherVersionIsNotRead();
    void dspImageBootedWithoutConnection();

private:
    // Reads through the read action and lets the window hand the image over.
    void readConfiguration();
    // Saves under a new name and returns the file's bytes.
    QByteArray saveAs(const QString &name);
    // Runs a task window to its end and closes it with its timer; returns its last label.
    QString finishTask(const QString &name);

    // Started by each test with its own options and stopped in cleanup.
    ShellFixture fx;
    QTemporaryDir dir;
};

void TestFirstJob::readConfiguration()
{
    fx.action("readAct")->trigger();
    QWidget *read = fx.childWindow(ReadName);
    QVERIFY(read);
    fx.settle();
    // The bar ends at the last count the worker emits through readCnt, the 1022 at the end of the
    // sequence checked in readSaveReopenWriteRead.
    QCOMPARE(read->findChild<QProgressBar *>("progressBar")->value(), 1022);
    // Fires the close timer at once instead of waiting for it to run out.
    ShellFixture::fireTimer(read, "closeTimer");
    // The closed window goes through deleteLater, so deferred deletes must be delivered before the
    // MDI area can be seen empty.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(fx.mdi()->subWindowList().isEmpty());
}

QByteArray TestFirstJob::saveAs(const QString &name)
{
    // The save dialog takes the fixture's queued file name, so the file lands in the temporary
    // directory.
    fx.prompts.fileNames = {dir.filePath(name)};
    fx.action("saveAsAct")->trigger();
    return readAll(dir.filePath(name));
}

QString TestFirstJob::finishTask(const QString &name)
{
    QWidget *task = fx.childWindow(name);
    // Returns a text instead of failing, so the caller's QCOMPARE reports a missing window as a
    // wrong label.
    if (!task) {
        return "no window";
    }
    fx.settle();
    // Read before the close timer fires, since the window is deleted afterwards.
    const QString label = labelOf(task);
    ShellFixture::fireTimer(task, "closeTimer");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return label;
}

void TestFirstJob::readSaveReopenWriteRead_data()
{
    QTest::addColumn<quint16>("model");
    QTest::addColumn<QString>("name");
    QTest::newRow("LT") << TDev::ModelLT << "T-530LT";
    QTest::newRow("NT") << TDev::ModelNT << "T-530NT";
}

void TestFirstJob::readSaveReopenWriteRead()
{
    QFETCH(quint16, model);
    QFETCH(QString, name);

    VirtualOptions options;
    options.model = model;
    fx.start(true, options);
    QVERIFY(fx.window->isConnected());
    // Spying starts before the read, so every count emitted during it is recorded in order.
    QSignalSpy counts(fx.window->worker(), &TThread::readCnt);

    readConfiguration();
    QList<quint32> sequence;
    for (const QList<QVariant> &count : counts) {
        sequence << count[0].toUInt();
    }
    QCOMPARE(sequence, QList<quint32>({14, 225, 226, 481, 736, 991, 1022}));
    // The dock title is the model's name after one space.
    QCOMPARE(fx.treeDock()->windowTitle(), " " + name);
    QVERIFY(fx.logLines().contains("Загружена конфигурация контроллера " + name));
    // Kept to compare against the tree after reopening and after the second read.
    const QStringList tree = fx.treeNames();

    // The saved image is what the controller's flash holds, in host order.
    const QByteArray first = saveAs("read.mcd");
    // Layout traced by the checks: bytes 2–3 are the record's first two bytes as they are, bytes
    // 4–797 are its other 794 bytes word-swapped, bytes 798–1009 are the 212 identifier bytes
    // unchanged, and 1010–1011 hold the model.
    QCOMPARE(first.size(), 1024);
    const QByteArray record = fx.device->flash(RecordAddress, 796);
    QCOMPARE(first.mid(2, 2), record.left(2));
    QCOMPARE(first.mid(4, 794), swapPairs(record.mid(2)));
    QCOMPARE(first.mid(798, 212), fx.device->flash(IdentifiersAddress, 212));
    // The low byte comes first, so the model is stored little-endian.
    QCOMPARE(quint16(quint8(first[1010]) | quint8(first[1011]) << 8), model);

    // Closed and opened again: the same tree.
    fx.action("closeAct")->trigger();
    // Closing empties the tree, so the comparison after opening shows the tree came from the file.
    QVERIFY(fx.treeNames().isEmpty());
    fx.prompts.fileNames = {dir.filePath("read.mcd")};
    fx.action("openAct")->trigger();
    QCOMPARE(fx.treeNames(), tree);

    // Written back: the controller's record is the one it had.
    fx.action("writeAct")->trigger();
    QCOMPARE(finishTask(WriteName), "Контроллер " + name + ", конфигурация загружена.");
    QCOMPARE(fx.status(), QString("Записана конфигурация"));
    // After the write, the flash record matches the bytes read at the start.
    QCOMPARE(fx.device->flash(RecordAddress, 796), record);

    // And read again, the same bytes.
    fx.prompts.answers = {true};
    readConfiguration();
    QCOMPARE(fx.treeNames(), tree);
    // A second save of the reread configuration yields exactly the first file.
    QCOMPARE(saveAs("again.mcd"), first);
}

void TestFirstJob::editedIdentifiersReachTheController()
{
    fx.start(true);
    fx.enterServiceCode("Plate_Opening");
    readConfiguration();

    fx.activate("Информация");
    QWidget *info = fx.childWindow("Информация");
    QVERIFY(info);
    // The number and text are edited, then the window is closed and deleted before the upload task
    // runs.
    info->findChild<QSpinBox *>("spinNum")->setValue(5);
    info->findChild<QPlainTextEdit *>("eInfo")->setPlainText("Пульт диспетчера");
    info->findChild<QPushButton *>("bClose")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    fx.activate("Задачи - Загрузить ID");
    QCOMPARE(finishTask("Задачи - Загрузить ID"), QString("Контроллер T-530LT, идентификаторы загружены."));
    const QByteArray block = fx.device->flash(IdentifiersAddress, 212);
    QCOMPARE(block.left(8), QByteArray::fromHex("02a73cd100d80500"));
    // 16 is the character count of the entered text, which is stored one windows-1251 byte per
    // character in bytes 13 to 28.
    QCOMPARE(int(quint8(block[12])), 16);
    QCOMPARE(QStringDecoder("windows-1251")(block.mid(13, 16)), QString("Пульт диспетчера"));

    // Read back, the information window shows them.
    fx.prompts.answers = {true};
    readConfiguration();
    fx.activate("Информация");
    info = fx.childWindow("Информация");
    // The number is shown with four digits, so 5 reads "0005".
    QCOMPARE(info->findChild<QLabel *>("sNumber")->text(), QString("0005"));
    QCOMPARE(info->findChild<QPlainTextEdit *>("eInfo")->toPlainText(), QString("Пульт диспетчера"));
}

void TestFirstJob::damagedRecordLoadsNothing()
{
    fx.start(true);
    // One byte 300 bytes into the record is changed, so its CRC no longer matches and the log
    // regex expects the two differing values in hex.
    fx.device->corruptFlashByte(RecordAddress + 300);
    fx.action("readAct")->trigger();
    QCOMPARE(finishTask(ReadName), QString("Ошибка. Чтение конфигурации прервано."));
    QVERIFY(!fx.logLines()
                 .filter(QRegularExpression("^Конфигурация повреждена, CRC: 0x[0-9a-f]+!=0x[0-9a-f]+$"))
                 .isEmpty());
    // Nothing is loaded: no configuration, no tree dock and saving stays disabled.
    QVERIFY(!fx.window->hasConfiguration());
    QVERIFY(!fx.treeDock());
    QVERIFY(!fx.action("saveAct")->isEnabled());
}

void TestFirstJob::otherVersionIsNotRead()
{
    VirtualOptions options;
    // A firmware version the shell rejects, as the log line below confirms.
    options.version = 0x0105;
    fx.start(true, options);
    fx.enterServiceCode("Root_Opening");
    fx.action("readAct")->trigger();
    QCOMPARE(finishTask(ReadName), QString("Ошибка. Чтение конфигурации прервано."));
    QVERIFY(fx.logLines().contains("Ошибка, версия ПО контроллера не поддерживается"));
    QVERIFY(!fx.window->hasConfiguration());
}

void TestFirstJob::dspImageBootedWithoutConnection()
{
    VirtualOptions options;
    options.bootMode = true;
    // In boot mode the window reports no connection, yet the DSP load task still runs.
    fx.start(true, options);
    QVERIFY(!fx.window->isConnected());
    fx.enterServiceCode("Prog_Opening");
    fx.createConfiguration(1);

    // Filled with i*7 modulo 256, e.g. byte 37 holds 3, so neighbouring bytes differ and a shifted
    // or lost chunk shows in the comparison.
    QByteArray image(5000, '\0');
    for (int i = 0; i < image.size(); ++i) {
        image[i] = char(i * 7);
    }
    QFile file(dir.filePath("dsp.rom"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(image);
    file.close();

    fx.prompts.fileNames = {file.fileName()};
    fx.activate("Задачи - Загрузить DSP ПО");
    // Without a connection the DSP load window is a LoadBoot.
    QCOMPARE(fx.childWindow("Задачи - Загрузить DSP ПО")->metaObject()->className(), "LoadBoot");
    QCOMPARE(finishTask("Задачи - Загрузить DSP ПО"), QString("Boot загрузка DSP завершена"));
    // The chunks the controller received, joined in order, equal the file byte for byte.
    QCOMPARE(fx.device->bootChunks().join(), image);
}

QTEST_MAIN(TestFirstJob)
#include "tst_firstjob.moc"
