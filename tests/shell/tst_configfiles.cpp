/*
 * These tests create, save, open, reopen and close configuration files through the shell's main
 * window, driven by ShellFixture. Before each slot, init checks the temporary directory and starts
 * the fixture; after it, cleanup stops it. All files go into that one directory. savedFile leaves
 * a saved and closed file there for the tests of opening. No dialog is really shown: fx.prompts
 * supplies queued file names and answers and records each question, warning and file dialog, and
 * the tests compare those records with the texts expected. Byte checks read the written file
 * directly, at fixed offsets, alongside TDev and DevImage.
 */
#include "devimage.h"
#include "shellfixture.h"
#include "titlefit.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>

namespace {
// The title expected on every question and warning the shell shows here.
const QString Title = "Терминал контроллеров системы Т-530А";

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array, so a missing file shows as size 0.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed check here returns from this helper only; the test is still marked failed, but the
    // caller runs on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

quint16 modelOf(const QByteArray &file)
{
    // Builds a little-endian word from bytes 1010 and 1011. For example, bytes 0x02 and 0x00 give
    // 2. The callers pass whole 1024-byte files, so both indexes exist.
    return quint16(quint8(file[1010]) | quint8(file[1011]) << 8);
}
} // namespace

class TestConfigFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { fx.initSettings(); }
    void init();
    void cleanup() { fx.stop(); }

    void newConfigurationDialog();
    void createBuildsTheTree_data();
    void createBuildsTheTree();
    void createAsksBeforeClosing();
    void cancelledCreateAfterYesLeavesNothing();
    void saveAsWritesTheImage();
    void saveMessageNamesTheModel();
    void reopenedFileShowsTheSameTree();
    void changedByteIsDamage();
    void wrongSizeIsRefused_data();
    void wrongSizeIsRefused();
    void missingFileCannotBeOpened();
    void unknownModelIsDiscarded();
    void sixthRecentFileDropsTheOldest();
    void recentFileOpens();
    void newConfigurationAsksForAName();
    void readKeepsTheCurrentFile();
    void saveWithoutFileAsksForAName();
    void unwritablePathIsReported();
    void closeForgetsTheFile();
    void fileGivenAtStartOpensAsOpenDoes();

private:
    // Every test file sits in the same temporary directory, which is shared by all slots.
    QString path(const QString &name) const { return dir.filePath(name); }
    // A saved configuration of a model, closed again.
    QString savedFile(const QString &name, int model);

    ShellFixture fx;
    QTemporaryDir dir;
};

void TestConfigFiles::init()
{
    QVERIFY(dir.isValid());
    // start(false) here; readKeepsTheCurrentFile restarts the fixture with true to use the read
    // command.
    fx.start(false);
}

QString TestConfigFiles::savedFile(const QString &name, int model)
{
    fx.createConfiguration(model);
    // The name is queued so saveAs's file dialog returns it.
    fx.prompts.fileNames = {path(name)};
    fx.window->saveAs();
    // shut closes the configuration, so the caller starts with none. closeForgetsTheFile checks
    // that no question is asked on the way.
    fx.window->shut();
    return path(name);
}

void TestConfigFiles::newConfigurationDialog()
{
    QStringList seen;
    // onDialog receives the new-configuration dialog in place of showing it. It records the texts,
    // clicks Close, and returns the result that create then acts on.
    fx.prompts.onDialog = [&seen](QDialog *dialog) {
        seen << dialog->windowTitle();
        seen << dialog->findChild<QLabel *>("label")->text();
        auto *box = dialog->findChild<QComboBox *>("boxModel");
        seen << box->itemText(0) << box->itemText(1);
        seen << dialog->findChild<QPushButton *>("bSet")->text();
        seen << dialog->findChild<QPushButton *>("bClose")->text();
        // As wide as its title needs, never narrower than it was drawn.
        if (dialog->minimumSize() != dialog->maximumSize() || dialog->maximumHeight() != 110 ||
            dialog->minimumWidth() < std::max(280, TitleFit::width(dialog)) ||
            !dialog->testAttribute(Qt::WA_DeleteOnClose) || dialog->windowModality() != Qt::ApplicationModal) {
            seen << "wrong frame";
        }
        dialog->findChild<QPushButton *>("bClose")->click();
        return dialog->result();
    };
    fx.window->create();
    QCOMPARE(seen, QStringList({"Cоздание новой конфигурации", "Модель контроллера", "T-530LT", "T-530NT", "Выбрать",
                                "Закрыть"}));
    // Closing the dialog leaves no configuration and logs no creation.
    QVERIFY(!fx.window->hasConfiguration());
    QVERIFY(fx.logLines().filter("Создана").isEmpty());
}

void TestConfigFiles::createBuildsTheTree_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("model");
    QTest::newRow("LT") << 1 << "T-530LT";
    QTest::newRow("NT") << 2 << "T-530NT";
}

void TestConfigFiles::createBuildsTheTree()
{
    QFETCH(int, choice);
    QFETCH(QString, model);

    fx.createConfiguration(choice);
    QVERIFY(fx.window->hasConfiguration());
    // The tree dock's title is the model name prefixed by a space.
    QCOMPARE(fx.treeDock()->windowTitle(), " " + model);
    const QStringList lines = fx.logLines();
    QCOMPARE(lines.mid(0, 2), QStringList({"Создана новая конфигурация контроллера " + model,
                                           "Загружена конфигурация контроллера " + model}));

    // Saved, the image is the new image of that model: identity and identifier defaults set.
    fx.prompts.fileNames = {path("new.mcd")};
    fx.window->saveAs();
    const QByteArray file = readAll(path("new.mcd"));
    // The saved image is 1024 bytes long, and its word at 1010 matches the choice: 2 gives
    // ModelNT, anything else ModelLT.
    QCOMPARE(file.size(), 1024);
    QCOMPARE(modelOf(file), quint16(choice == 2 ? TDev::ModelNT : TDev::ModelLT));
    QCOMPARE(file.mid(1012, 2), QByteArray::fromHex("0401"));
    QCOMPARE(file.mid(798, 6), QByteArray::fromHex("02a73cd10000"));
    const QDate today = QDate::currentDate();
    // 798 + 10 is byte 808, checked against today's month, and byte 809 against today's day; the
    // check therefore uses the date the test runs.
    QCOMPARE(quint8(file[798 + 10]), quint8(today.month()));
    QCOMPARE(quint8(file[798 + 11]), quint8(today.day()));
}

void TestConfigFiles::createAsksBeforeClosing()
{
    fx.createConfiguration(1);
    // The queued false answers the "close current device" question with No.
    fx.prompts.answers = {false};
    fx.createConfiguration(2);
    QCOMPARE(fx.prompts.questions.size(), 1);
    QCOMPARE(fx.prompts.questions[0].title, Title);
    QCOMPARE(fx.prompts.questions[0].text, QString("Закрыть текущее устройство"));
    // The buttons are recorded per question, in the order they were offered.
    QCOMPARE(fx.prompts.buttons[0], QStringList({"&Да", "&Нет"}));
    // "No" abandons the command before the dialog.
    QCOMPARE(fx.prompts.dialogs.size(), 1);
    QCOMPARE(fx.treeDock()->windowTitle(), QString(" T-530LT"));

    fx.prompts.answers = {true};
    fx.createConfiguration(2);
    QCOMPARE(fx.treeDock()->windowTitle(), QString(" T-530NT"));
}

void TestConfigFiles::cancelledCreateAfterYesLeavesNothing()
{
    fx.createConfiguration(1);
    // Yes closes the current configuration before the dialog, so cancelling the dialog leaves
    // nothing loaded and the save and write actions disabled.
    fx.prompts.answers = {true};
    fx.prompts.onDialog = [](QDialog *dialog) {
        dialog->findChild<QPushButton *>("bClose")->click();
        return dialog->result();
    };
    fx.window->create();
    QVERIFY(!fx.window->hasConfiguration());
    QCOMPARE(fx.tree()->topLevelItemCount(), 0);
    QCOMPARE(fx.treeDock()->windowTitle(), QString());
    QVERIFY(!fx.action("saveAct")->isEnabled());
    QVERIFY(!fx.action("saveAsAct")->isEnabled());
    QVERIFY(!fx.action("writeAct")->isEnabled());
}

void TestConfigFiles::saveAsWritesTheImage()
{
    fx.createConfiguration(1);
    fx.prompts.fileNames = {path("a.mcd")};
    fx.action("saveAsAct")->trigger();

    QCOMPARE(fx.prompts.fileDialogs.size(), 1);
    QCOMPARE(fx.prompts.fileDialogs[0].caption, QString("Сохранить файл"));
    QCOMPARE(fx.prompts.fileDialogs[0].filter, QString("файл конфигурации (*.mcd);;Все файлы (*.*)"));
    const QByteArray file = readAll(path("a.mcd"));
    QCOMPARE(file.size(), 1024);
    TDev dev;
    // The bytes are copied into TDev only after the 1024-byte size check, so that DevImage can
    // check the stamp.
    std::memcpy(dev.bytes, file.constData(), TDev::Size);
    QVERIFY(DevImage::hasValidFileCheck(dev));
    QCOMPARE(fx.status(), QString("Файл сохранен"));
    // The recent file list holds exactly the saved path.
    QCOMPARE(QSettings().value("recentFileList").toStringList(), QStringList({path("a.mcd")}));
    QVERIFY(fx.prompts.warnings.isEmpty());
}

void TestConfigFiles::saveMessageNamesTheModel()
{
    fx.createConfiguration(2);
    fx.prompts.fileNames = {path("nt.mcd")};
    fx.window->saveAs();
    // The message is compared exactly, including that no space comes before "(".
    QCOMPARE(fx.logLines().first(), "Конфигурация контроллера " + QString("T-530NT") + "(" + "1024" + " байт)" +
                                        " записана в файл: " + path("nt.mcd"));
}

void TestConfigFiles::reopenedFileShowsTheSameTree()
{
    fx.createConfiguration(2);
    const QStringList tree = fx.treeNames();
    fx.prompts.fileNames = {path("b.mcd")};
    fx.window->saveAs();
    const QByteArray saved = readAll(path("b.mcd"));

    fx.window->shut();
    // After shut, the tree is empty, so the match after reopening comes from the file.
    QVERIFY(fx.treeNames().isEmpty());
    fx.prompts.fileNames = {path("b.mcd")};
    fx.action("openAct")->trigger();
    QVERIFY(fx.prompts.warnings.isEmpty());
    QVERIFY(fx.window->hasConfiguration());
    QCOMPARE(fx.treeNames(), tree);
    QCOMPARE(fx.treeDock()->windowTitle(), QString(" T-530NT"));
    QCOMPARE(fx.status(), QString("Файл открыт"));
    QCOMPARE(fx.logLines().mid(0, 2),
             QStringList({"Загружена конфигурация контроллера T-530NT",
                          "Загружена конфигурация из файла: " + path("b.mcd") + " (1024 байт)"}));

    // Saved again under the same name, byte for byte the same file.
    fx.window->save();
    QCOMPARE(readAll(path("b.mcd")), saved);
}

void TestConfigFiles::changedByteIsDamage()
{
    const QString name = savedFile("c.mcd", 1);
    // The first, middle and last positions are each flipped, then restored at the end of the loop,
    // so each pass damages one byte only.
    for (int offset : {2, 500, 1023}) {
        QByteArray bytes = readAll(name);
        bytes[offset] = char(bytes[offset] ^ 0x01);
        writeAll(name, bytes);
        // Warnings are cleared each pass, so a size of 1 counts this open alone.
        fx.prompts.warnings.clear();
        fx.prompts.fileNames = {name};
        fx.window->open();
        QCOMPARE(fx.prompts.warnings.size(), 1);
        QCOMPARE(fx.prompts.warnings[0].title, Title);
        QCOMPARE(fx.prompts.warnings[0].text, "Файл " + name + " поврежден.");
        QVERIFY(!fx.window->hasConfiguration());
        // It was read whole before the check: it is in the recent list and the status says so.
        QCOMPARE(QSettings().value("recentFileList").toStringList().first(), name);
        QCOMPARE(fx.status(), QString("Файл открыт"));
        bytes[offset] = char(bytes[offset] ^ 0x01);
        writeAll(name, bytes);
    }
}

void TestConfigFiles::wrongSizeIsRefused_data()
{
    QTest::addColumn<int>("size");
    // One byte short, one byte over, and empty.
    QTest::newRow("1023") << 1023;
    QTest::newRow("1025") << 1025;
    QTest::newRow("empty") << 0;
}

void TestConfigFiles::wrongSizeIsRefused()
{
    QFETCH(int, size);
    const QString name = savedFile("d.mcd", 1);
    QByteArray bytes = readAll(name);
    // resize pads with zero bytes when growing (1024 to 1025 adds one) and cuts the end when
    // shrinking.
    bytes.resize(size, '\0');
    writeAll(name, bytes);
    // The recent list is cleared so the check below shows that a file of the wrong size is never
    // added, unlike a damaged one.
    QSettings().remove("recentFileList");

    fx.prompts.fileNames = {name};
    fx.window->open();
    QCOMPARE(fx.prompts.warnings.size(), 1);
    QCOMPARE(fx.prompts.warnings[0].text, "Файл " + name + " не соответсвует типу контроллера.");
    QVERIFY(!fx.window->hasConfiguration());
    QVERIFY(QSettings().value("recentFileList").toStringList().isEmpty());
    // No "loaded from file" line is logged for a wrong-size file.
    QVERIFY(fx.logLines().filter("из файла").isEmpty());
}

void TestConfigFiles::missingFileCannotBeOpened()
{
    fx.prompts.fileNames = {path("missing.mcd")};
    fx.window->open();
    QCOMPARE(fx.prompts.warnings.size(), 1);
    QCOMPARE(fx.prompts.warnings[0].text, "Файл " + path("missing.mcd") + " не удалось открыть.");
    QVERIFY(!fx.window->hasConfiguration());
}

void TestConfigFiles::unknownModelIsDiscarded()
{
    TDev dev = DevImage::create(TDev::ModelLT, QDate(2024, 1, 2));
    // The word at IdentityOffset is replaced, then stampFileCheck runs so the file passes the
    // damage check and only the model is left in question.
    dev.setWord(TDev::IdentityOffset, 0x0402);
    DevImage::stampFileCheck(dev);
    writeAll(path("e.mcd"), QByteArray(reinterpret_cast<const char *>(dev.bytes), TDev::Size));

    fx.prompts.fileNames = {path("e.mcd")};
    fx.window->open();
    // No warning is shown; the log reports the unknown model, yet the file is still logged as
    // loaded. No tree dock and no save follow.
    QVERIFY(fx.prompts.warnings.isEmpty());
    QVERIFY(!fx.window->hasConfiguration());
    QCOMPARE(fx.logLines().mid(0, 2),
             QStringList({"Модель контроллера не определена",
                          "Загружена конфигурация из файла: " + path("e.mcd") + " (1024 байт)"}));
    QVERIFY(!fx.treeDock());
    QVERIFY(!fx.action("saveAct")->isEnabled());
}

void TestConfigFiles::sixthRecentFileDropsTheOldest()
{
    fx.createConfiguration(1);
    // After six saves the list keeps the five newest, newest first: r6 down to r2, with r1
    // dropped.
    for (int i = 1; i <= 6; ++i) {
        fx.prompts.fileNames = {path(QString("r%1.mcd").arg(i))};
        fx.window->saveAs();
    }
    QStringList expected;
    for (int i = 6; i >= 2; --i) {
        expected << path(QString("r%1.mcd").arg(i));
    }
    QCOMPARE(QSettings().value("recentFileList").toStringList(), expected);
    // The fifth action shows the file name only, after its accelerator number.
    QCOMPARE(fx.action("recentFileAct5")->text(), QString("&5 r2.mcd"));
}

void TestConfigFiles::recentFileOpens()
{
    const QString first = savedFile("f1.mcd", 2);
    savedFile("f2.mcd", 1);
    // f1 was saved first and f2 second, so f1 is second in the list.
    QCOMPARE(fx.action("recentFileAct2")->data().toString(), first);
    fx.action("recentFileAct2")->trigger();
    QVERIFY(fx.window->hasConfiguration());
    QCOMPARE(fx.treeDock()->windowTitle(), QString(" T-530NT"));
    // Opening f1 moves it to the top of the list.
    QCOMPARE(QSettings().value("recentFileList").toStringList().first(), first);

    // With a configuration loaded it asks first; "&Нет" keeps it.
    fx.prompts.answers = {false};
    fx.action("recentFileAct2")->trigger();
    QCOMPARE(fx.prompts.questions.size(), 1);
    QCOMPARE(fx.treeDock()->windowTitle(), QString(" T-530NT"));
}

void TestConfigFiles::newConfigurationAsksForAName()
{
    const QString name = savedFile("g.mcd", 1);
    fx.prompts.fileNames = {name};
    fx.window->open();
    // The count is taken after opening, so only the dialogs asked later are counted.
    const int dialogs = fx.prompts.fileDialogs.size();

    // The blank configuration never lands on the file opened before it.
    fx.prompts.answers = {true};
    fx.createConfiguration(2);
    fx.action("saveAct")->trigger();
    QCOMPARE(fx.prompts.fileDialogs.size(), dialogs + 1);
    QCOMPARE(fx.prompts.fileDialogs.last().caption, QString("Сохранить файл"));
    // The save asked for a name without one queued, so nothing was written and g.mcd still holds
    // the LT model.
    QCOMPARE(modelOf(readAll(name)), TDev::ModelLT);

    // Named, it is saved there, and from then on "Сохранить" writes to that file.
    const QString other = path("g2.mcd");
    fx.prompts.fileNames = {other};
    fx.action("saveAct")->trigger();
    fx.action("saveAct")->trigger();
    // The first save asked for a name; the second wrote to g2.mcd without asking.
    QCOMPARE(fx.prompts.fileDialogs.size(), dialogs + 2);
    QCOMPARE(modelOf(readAll(other)), TDev::ModelNT);
    QCOMPARE(modelOf(readAll(name)), TDev::ModelLT);
}

void TestConfigFiles::readKeepsTheCurrentFile()
{
    // Restarted with start(true) for the read command. The queued yes answers the question before
    // reading.
    fx.stop();
    fx.start(true);
    const QString name = savedFile("k.mcd", 1);
    fx.prompts.fileNames = {name};
    fx.window->open();
    const int dialogs = fx.prompts.fileDialogs.size();

    fx.prompts.answers = {true};
    fx.action("readAct")->trigger();
    fx.settle();
    ShellFixture::fireTimer(fx.childWindow("Задачи - Прочитать"), "closeTimer");
    QVERIFY(fx.window->hasConfiguration());
    fx.action("saveAct")->trigger();
    // After the read, save still writes to k.mcd without a dialog.
    QCOMPARE(fx.prompts.fileDialogs.size(), dialogs);
    QCOMPARE(readAll(name).size(), 1024);
}

void TestConfigFiles::saveWithoutFileAsksForAName()
{
    fx.createConfiguration(1);
    // No name is queued, so the dialog returns none.
    fx.action("saveAct")->trigger();
    QCOMPARE(fx.prompts.fileDialogs.size(), 1);
    QCOMPARE(fx.prompts.fileDialogs[0].caption, QString("Сохранить файл"));
    // Cancelled: nothing written, still no file, so the next save asks again.
    fx.prompts.fileNames = {path("h.mcd")};
    fx.action("saveAct")->trigger();
    QCOMPARE(fx.prompts.fileDialogs.size(), 2);
    QCOMPARE(readAll(path("h.mcd")).size(), 1024);
}

void TestConfigFiles::unwritablePathIsReported()
{
    fx.createConfiguration(1);
    // The folder does not exist, so the file cannot be created.
    const QString name = path("no-such-folder/x.mcd");
    fx.prompts.fileNames = {name};
    fx.window->saveAs();
    QCOMPARE(fx.prompts.warnings.size(), 1);
    QCOMPARE(fx.prompts.warnings[0].title, Title);
    QCOMPARE(fx.prompts.warnings[0].text, "Файл " + name + " не удалось открыть.");
    // The configuration is kept, and neither the recent list nor the log records the path.
    QVERIFY(fx.window->hasConfiguration());
    QVERIFY(QSettings().value("recentFileList").toStringList().isEmpty());
    QVERIFY(fx.logLines().filter("записана в файл").isEmpty());
}

void TestConfigFiles::closeForgetsTheFile()
{
    savedFile("k.mcd", 1);
    QVERIFY(!fx.window->hasConfiguration());
    // savedFile's shut asked nothing.
    QVERIFY(fx.prompts.questions.isEmpty());
    fx.createConfiguration(1);
    const int dialogs = fx.prompts.fileDialogs.size();
    fx.window->save();
    // After shut, a new configuration's save asks for a name, so the closed file is no longer its
    // target.
    QCOMPARE(fx.prompts.fileDialogs.size(), dialogs + 1);
}

void TestConfigFiles::fileGivenAtStartOpensAsOpenDoes()
{
    const QString name = savedFile("start.mcd", 2);
    const int dialogs = fx.prompts.fileDialogs.size();
    // openFile takes the name directly, as the program's start passes it.
    fx.window->openFile(name);
    // No file dialog: the name came with the program's start.
    QCOMPARE(fx.prompts.fileDialogs.size(), dialogs);
    QVERIFY(fx.prompts.warnings.isEmpty());
    QVERIFY(fx.window->hasConfiguration());
    QCOMPARE(fx.treeDock()->windowTitle(), QString(" T-530NT"));
    QCOMPARE(fx.status(), QString("Файл открыт"));
    QCOMPARE(QSettings().value("recentFileList").toStringList().first(), name);

    // A damaged one gets the refusal "Открыть" gives, after the question about the open configuration.
    QByteArray bytes = readAll(name);
    bytes[500] = char(bytes[500] ^ 0x01);
    writeAll(name, bytes);
    // Yes answers the question about closing the loaded configuration; the damage warning follows,
    // and nothing stays loaded.
    fx.prompts.answers = {true};
    fx.window->openFile(name);
    QCOMPARE(fx.prompts.questions.size(), 1);
    QCOMPARE(fx.prompts.warnings.size(), 1);
    QCOMPARE(fx.prompts.warnings[0].title, Title);
    QCOMPARE(fx.prompts.warnings[0].text, "Файл " + name + " поврежден.");
    QVERIFY(!fx.window->hasConfiguration());
}

QTEST_MAIN(TestConfigFiles)
#include "tst_configfiles.moc"
