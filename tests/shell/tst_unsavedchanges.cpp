/*
 * Checks how the shell tracks work not yet kept in a file or a controller. A configuration starts
 * kept once saveAs writes it, and keeping an editor's change marks the window modified and puts
 * "[*]" in its title. Saving, or a verified write to the controller, clears the mark. Commands
 * that would drop the configuration ask "Сохранить изменения?" first, and the answer scripted in
 * fx.prompts.choices decides the rest. Save writes the file, Discard leaves it as it was, and
 * Cancel leaves everything untouched.
 */
#include "shellfixture.h"

#include <QComboBox>
#include <QFile>
#include <QSpinBox>
#include <QTemporaryDir>

// Work the user has not kept in a file or a controller: the configuration knows it, the title shows
// it, and every command that would drop it asks first.
class TestUnsavedChanges : public QObject
{
    Q_OBJECT

    static constexpr int Save = 0;
    // These are indices into fx.prompts.choices, in the button order that keptEditorMarksTheTitle
    // asserts: "Сохранить", "Не сохранять", "Отмена".
    static constexpr int Discard = 1;
    static constexpr int Cancel = 2;
    static inline const QString DecoderName = QStringLiteral("Aудио декодеры - Канал 1");

    // Every file lives in the test's temporary dir, which init checks is valid before each test.
    QString path(const QString &name) const { return dir.filePath(name); }
    static QByteArray readAll(const QString &name)
    {
        QFile file(name);
        // A missing or unreadable file reads as an empty array, so a comparison against it fails
        // instead of throwing.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A new configuration saved to a file, so it starts kept.
    void startSaved(const QString &name = QStringLiteral("kept.mcd"))
    {
        fx.start(true);
        fx.createConfiguration(1);
        fx.prompts.fileNames = {path(name)};
        fx.window->saveAs();
        // The saveAs just above took its name from prompts.fileNames, so the configuration must
        // now count as kept.
        QVERIFY(!fx.window->isWindowModified());
    }
    // Changes the first decoder's mode and keeps it with "Сохранить" (or drops it with "Закрыть").
    void changeDecoder(bool keep)
    {
        fx.activate(DecoderName);
        QWidget *decoder = fx.childWindow(DecoderName);
        QVERIFY(decoder);
        auto *mode = decoder->findChild<QComboBox *>("Mode");
        // Steps to the next mode and wraps at the end, so the value always differs from the stored
        // one; with 3 modes, index 2 goes to 0.
        mode->setCurrentIndex((mode->currentIndex() + 1) % mode->count());
        // "bClose" drops the edit; "bSave" keeps it in the configuration.
        decoder->findChild<QPushButton *>(keep ? "bSave" : "bClose")->click();
        if (!keep)
            return;
        // After saving, the window is opened again and closed with "bClose", and deferred deletes
        // are flushed so no subwindow is left over for the checks that follow.
        fx.activate(DecoderName);
        decoder = fx.childWindow(DecoderName);
        decoder->findChild<QPushButton *>("bClose")->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString lastQuestion() const
    {
        // Gives an empty string when nothing was asked, so a comparison against an expected
        // question then fails.
        return fx.prompts.questions.isEmpty() ? QString() : fx.prompts.questions.constLast().text;
    }

private Q_SLOTS:
    void initTestCase() { fx.initSettings(); }
    void init() { QVERIFY(dir.isValid()); }
    void cleanup() { fx.stop(); }

    void keptEditorMarksTheTitle()
    {
        startSaved();
        changeDecoder(false);
        QVERIFY(!fx.window->isWindowModified());
        changeDecoder(true);
        QVERIFY(fx.window->isWindowModified());
        QVERIFY(fx.window->windowTitle().endsWith("[*]"));
        // Dialogs are captioned without the mark.
        fx.prompts.choices = {Cancel};
        // Cancel stops the shut, so the configuration stays open for the caption and button
        // checks.
        fx.window->shut();
        QCOMPARE(fx.prompts.questions.constLast().title, QString("Терминал контроллеров системы Т-530А"));
        QCOMPARE(fx.prompts.buttons.constLast(), QStringList({"Сохранить", "Не сохранять", "Отмена"}));
    }

    void savingClearsTheMark()
    {
        startSaved();
        changeDecoder(true);
        fx.window->save();
        QVERIFY(!fx.window->isWindowModified());
        // Save to a file that is already known asks for no name, so the one dialog recorded is the
        // one from startSaved's saveAs.
        QVERIFY(fx.prompts.fileDialogs.size() == 1);
    }

    void unchangedConfigurationAsksOnlyToClose()
    {
        startSaved();
        // With nothing changed, confirming the one close question is all that open needs before
        // its own dialog.
        fx.prompts.answers = {true};
        fx.window->open();
        QCOMPARE(lastQuestion(), QString("Закрыть текущее устройство"));
    }

    // Each command that drops the configuration, with each answer to "Сохранить изменения?".
    void commandsOverChangesAsk_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("answer");
        for (const char *command : {"quit", "shut", "open", "create", "read"}) {
            QTest::addRow("%s, save", command) << QString(command) << Save;
            QTest::addRow("%s, discard", command) << QString(command) << Discard;
            QTest::addRow("%s, cancel", command) << QString(command) << Cancel;
        }
    }

    void commandsOverChangesAsk()
    {
        QFETCH(QString, command);
        QFETCH(int, answer);
        startSaved();
        // The kept file's bytes before the change; Save must alter them, and Discard or Cancel
        // must not.
        const QByteArray keptFile = readAll(path("kept.mcd"));
        changeDecoder(true);
        fx.prompts.choices = {answer};
        // What the command itself asks after the question, cancelled: nothing new is opened.
        fx.prompts.fileNames.clear();
        fx.prompts.onDialog = nullptr;

        bool closed = false;
        // Only close() reports whether the window actually closed; the other commands are judged
        // by the state they leave.
        if (command == "quit")
            closed = fx.window->close();
        else if (command == "shut")
            fx.window->shut();
        else if (command == "open")
            fx.window->open();
        else if (command == "create")
            fx.window->create();
        else
            fx.window->read();
        fx.settle();

        QCOMPARE(lastQuestion(), QString("Сохранить изменения?"));
        // After Cancel, no command may have gone on to close the configuration, write the file or
        // open a subwindow.
        if (answer == Cancel) {
            // Everything as it was: the configuration open and changed, the file untouched.
            QVERIFY(!closed);
            QVERIFY(fx.window->hasConfiguration());
            QVERIFY(fx.window->isWindowModified());
            QCOMPARE(readAll(path("kept.mcd")), keptFile);
            QVERIFY(fx.mdi()->subWindowList().isEmpty());
            return;
        }
        if (answer == Save)
            QVERIFY(readAll(path("kept.mcd")) != keptFile);
        else
            QCOMPARE(readAll(path("kept.mcd")), keptFile);
        // Once quit has closed the window, its configuration state is not checked any further.
        if (command == "quit") {
            QVERIFY(closed);
            return;
        }
        QVERIFY(!fx.window->isWindowModified());
        // Read goes on past the question and opens its task window; the other commands leave no
        // configuration, because open and create get no file or new configuration to go on with.
        if (command == "read") {
            QVERIFY(fx.childWindow("Задачи - Прочитать"));
            return;
        }
        QVERIFY(!fx.window->hasConfiguration());
    }

    // A new configuration has no file: "Сохранить" asks for one, and cancelling that keeps everything.
    void cancelledSaveAsKeepsTheConfiguration()
    {
        fx.start(true);
        fx.createConfiguration(2);
        changeDecoder(true);
        fx.prompts.choices = {Save};
        // The Save answer opens "Сохранить файл" with no name scripted, that dialog is cancelled,
        // and so close must fail.
        QVERIFY(!fx.window->close());
        QCOMPARE(fx.prompts.fileDialogs.constLast().caption, QString("Сохранить файл"));
        QVERIFY(fx.window->hasConfiguration());
        QVERIFY(fx.window->isWindowModified());
    }

    void saveAsAddsTheSuffix_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        // ".mcd" is added only when the typed name has no suffix of its own.
        QTest::newRow("bare name") << "unit17"
                                   << "unit17.mcd";
        QTest::newRow("own suffix") << "unit17.bak"
                                    << "unit17.bak";
        QTest::newRow("suffix given") << "unit17.mcd"
                                      << "unit17.mcd";
    }

    void saveAsAddsTheSuffix()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        fx.start(true);
        fx.createConfiguration(1);
        fx.prompts.fileNames = {path(typed)};
        fx.window->saveAs();
        // The file written is a whole image, TDev::Size bytes, under the name that ends up in the
        // title path.
        QCOMPARE(readAll(path(written)).size(), TDev::Size);
        QCOMPARE(fx.window->windowFilePath(), path(written));
    }

    // The controller keeps what was written; a change kept while the write ran is not in it.
    void verifiedWriteClearsTheMark()
    {
        startSaved();
        changeDecoder(true);
        fx.window->write();
        fx.settle();
        // Firing closeTimer ends the write task, and flushing the deferred deletes removes its
        // window before the checks.
        ShellFixture::fireTimer(fx.childWindow("Задачи - Записать"), "closeTimer");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!fx.childWindow("Задачи - Записать"));
        QVERIFY(!fx.window->isWindowModified());
    }

    void changeDuringTheWriteStaysMarked()
    {
        startSaved();
        // The change comes after the write has started but before its events settle, so the
        // written data cannot hold it.
        fx.window->write();
        changeDecoder(true);
        fx.settle();
        ShellFixture::fireTimer(fx.childWindow("Задачи - Записать"), "closeTimer");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!fx.childWindow("Задачи - Записать"));
        QVERIFY(fx.window->isWindowModified());
    }

    // "Загрузить ID" keeps the identifiers block in the controller, nothing else of the configuration.
    void identifiersLoadKeepsOnlyTheIdentifiers_data()
    {
        QTest::addColumn<bool>("configurationChanged");
        QTest::newRow("identifiers only") << false;
        QTest::newRow("configuration too") << true;
    }

    void identifiersLoadKeepsOnlyTheIdentifiers()
    {
        QFETCH(bool, configurationChanged);
        startSaved();
        // This service code opens "Информация" with an editable number, which the next lines
        // change.
        fx.enterServiceCode("Plate_Opening");
        fx.activate("Информация");
        QWidget *info = fx.childWindow("Информация");
        QVERIFY(info);
        info->findChild<QSpinBox *>("spinNum")->setValue(7);
        // The level's "bClose" keeps the number, marking the configuration as changed by the
        // identifiers alone.
        info->findChild<QPushButton *>("bClose")->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (configurationChanged)
            changeDecoder(true);
        QVERIFY(fx.window->isWindowModified());

        fx.activate("Задачи - Загрузить ID");
        fx.settle();
        ShellFixture::fireTimer(fx.childWindow("Задачи - Загрузить ID"), "closeTimer");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!fx.childWindow("Задачи - Загрузить ID"));
        // Loading the identifiers clears the mark only when they were the sole change; a decoder
        // change keeps it.
        QCOMPARE(fx.window->isWindowModified(), configurationChanged);
    }

private:
    ShellFixture fx;
    QTemporaryDir dir;
};

QTEST_MAIN(TestUnsavedChanges)
#include "tst_unsavedchanges.moc"
