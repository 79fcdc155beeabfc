/*
 * Drives the shell's main window through a ShellFixture to check its editor windows. Each test
 * starts the fixture, may enter the service code, and creates a configuration of model 1 or 2. It
 * then opens editors by their tree names and acts on their named child widgets. Results are read
 * back either from the saved image, as little-endian words at fixed byte offsets, or from the
 * fixture device's settings words for the live test. cleanup stops the fixture after every test
 * function and data row, and initTestCase sets up settings once.
 */
#include "editorframe.h"
#include "shellfixture.h"
#include "windowcatalog.h"
#include "wmux.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QDial>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtEndian>

// The editors in the main window: opened from the tree on both models and at the user and the highest
// service level, saved into the image, dropped (also by the close box and the window commands), kept
// apart where they share bytes, typed into, and their live test reaching the controller's settings.
class TestEditorWindows : public QObject
{
    Q_OBJECT

    QByteArray savedImage()
    {
        // Answers the save prompt with a path in the temporary directory, so every call overwrites
        // the same file; a file that cannot be opened yields an empty array.
        const QString path = dir.filePath("image.mcd");
        fx.prompts.fileNames = {path};
        fx.window->saveAs();
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static quint16 word(const QByteArray &image, int offset)
    {
        // Reads the two bytes at offset as a little-endian 16-bit value; the caller keeps offset +
        // 1 inside the image, which is 1024 bytes for a new configuration.
        return qFromLittleEndian<quint16>(image.constData() + offset);
    }
    QWidget *open(const QString &name)
    {
        // Activation opens or raises the editor; the returned pointer is null when no child window
        // with that name exists afterwards, which tests use to see refused or dropped windows.
        fx.activate(name);
        return fx.childWindow(name);
    }
    // The found button is clicked without a null check, so the name must exist in that window.
    static void click(QWidget *window, const char *button) { window->findChild<QAbstractButton *>(button)->click(); }
    // The matrix at the highest level with channel 2 carrying radio 1, saved: the image then differs
    // from what the matrix's "Сброс" writes.
    void matrixWithChannelTwoOnRadioOne()
    {
        // Service level first, then a model 1 configuration; checking rad1_2 and saving writes
        // that choice into the working image.
        fx.enterServiceCode("Root_Opening");
        fx.createConfiguration(1);
        QWidget *mux = open("Сеть - Коммутатор");
        mux->findChild<QCheckBox *>("rad1_2")->setChecked(true);
        click(mux, "bSave");
        fx.settle();
        // The word reads 0 after this save; later tests compare against this 0 to show that a
        // later reset never reached the image.
        QCOMPARE(word(savedImage(), ChannelTwoRadio), quint16(0));
    }
    // 270 + 54 + 2 * 24 = 372, the byte offset the channel tests compare.
    static constexpr int ChannelTwoRadio = 270 + 54 + 2 * 24;
    // Types a number into a spin box and presses Enter, as the user does.
    static void type(QAbstractSpinBox *box, const QString &text)
    {
        // Selecting all makes the typed text replace the current value instead of joining it, and
        // Return commits the whole number at once.
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

private Q_SLOTS:
    void initTestCase() { fx.initSettings(); }
    // Running after every test function and data row, this lets the next row start from a freshly
    // started fixture.
    void cleanup() { fx.stop(); }

    // Rows come from two lists, LT names on model 1 and NT names on model 2, each at level 1 and
    // level 10, plus the codec on both models at level 10 only.
    void treeOpensEachEditor_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<bool>("service");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        const QList<std::pair<QString, QString>> lt = {{"Радио 1 - Вход микрофона", "WInput"},
                                                       {"Радио 2 - Вход микрофона", "WInput"},
                                                       {"Радио 1 - Выход приемника", "WOutput"},
                                                       {"Радио 2 - Выход гарнитуры", "WOutput"},
                                                       {"Радио 1 - Аудио кодер", "WEncoder"},
                                                       {"Aудио декодеры - Канал 8", "WDecoder"},
                                                       {"Усилитель НЧ", "WAmp"},
                                                       {"Регистратор", "WRecord"}};
        const QList<std::pair<QString, QString>> nt = {{"Радио 1 - Вход приемника", "WInput"},
                                                       {"Радио 2 - Выход микрофона", "WOutput"},
                                                       {"Радио 2 - Аудио кодер", "WEncoder"},
                                                       {"Aудио декодеры - Канал 1", "WDecoder"},
                                                       {"Регистратор", "WRecord"}};
        for (bool service : {false, true}) {
            const char *level = service ? "level 10" : "level 1";
            for (const auto &[name, cls] : lt)
                QTest::addRow("LT %s %s", level, qPrintable(name)) << 1 << service << name << cls;
            for (const auto &[name, cls] : nt)
                QTest::addRow("NT %s %s", level, qPrintable(name)) << 2 << service << name << cls;
        }
        QTest::addRow("LT level 10 codec") << 1 << true << "Радио - Кодек"
                                           << "WCodec";
        QTest::addRow("NT level 10 codec") << 2 << true << "Радио - Кодек"
                                           << "WCodec";
    }
    void treeOpensEachEditor()
    {
        QFETCH(int, model);
        QFETCH(bool, service);
        QFETCH(QString, name);
        QFETCH(QString, className);
        fx.start(true);
        if (service)
            fx.enterServiceCode("Root_Opening");
        fx.createConfiguration(model);
        QWidget *window = open(name);
        QVERIFY(window);
        // Compares the moc class name, so a window of the wrong editor class under the right title
        // fails here.
        QCOMPARE(window->metaObject()->className(), className.toLatin1());
        // Equal minimum and maximum sizes mean the editor is fixed at 400 by 350.
        QCOMPARE(window->minimumSize(), QSize(400, 350));
        QCOMPARE(window->maximumSize(), QSize(400, 350));
        // Connected, a test button works, or says why it cannot.
        if (auto *test = window->findChild<QAbstractButton *>("bTest"))
            QVERIFY(test->isEnabled() != (test->toolTip() == EditorFrame::inertTestTip()));
        // A second activation raises it.
        fx.activate(name);
        // Still one subwindow, so the second activation did not open a duplicate.
        QCOMPARE(fx.mdi()->subWindowList().size(), 1);
    }

    void aNewConfigurationHoldsTheEditorsDefaults()
    {
        fx.start(false);
        fx.createConfiguration(1);
        const QByteArray image = savedImage();
        // A new configuration image is 1024 bytes; each word below comes from a different editor's
        // area and is compared with a fixed default.
        QCOMPARE(image.size(), 1024);
        QCOMPARE(word(image, 56 + 2), quint16(0x0180));
        QCOMPARE(word(image, 96), quint16(0x167C));
        QCOMPARE(word(image, 132), quint16(0x5C80));
        QCOMPARE(word(image, 172 + 8), quint16(0x330D));
        QCOMPARE(word(image, 192 + 2), quint16(0xD600));
        QCOMPARE(word(image, 202 + 2), quint16(9));
        QCOMPARE(word(image, 222 + 6 * 7 + 2), quint16(2));
    }

    void savedValuesComeBackAndDroppedOnesDoNot()
    {
        fx.start(false);
        fx.createConfiguration(2);
        const QString name = "Радио 1 - Вход приемника";
        QWidget *window = open(name);
        window->findChild<QDial *>("dialAttack")->setValue(6);
        click(window, "bSave");
        fx.settle();
        // Saving also drops the window, so it is gone once events have settled.
        QVERIFY(!fx.childWindow(name));
        // The word at 106 packs 105 in the high byte, bit 0x80 and the attack dial from bit 2: 105
        // << 8 | 0x80 | 6 << 2 = 26880 + 128 + 24 = 27032.
        QCOMPARE(word(savedImage(), 96 + 10), quint16(105 << 8 | 0x80 | 6 << 2));

        window = open(name);
        QCOMPARE(window->findChild<QDial *>("dialAttack")->value(), 6);
        // The line edit shows text derived from the dial; dial 6 displays 448.
        QCOMPARE(window->findChild<QLineEdit *>("lineAttack")->text(), QString("448"));
        // "Сброс" then "Закрыть": the image keeps what was saved.
        click(window, "bReset");
        // Reset moves the dial to 2 only in the window; the reopened window and the unchanged word
        // show the image still holds 6.
        QCOMPARE(window->findChild<QDial *>("dialAttack")->value(), 2);
        click(window, "bClose");
        fx.settle();
        QVERIFY(!fx.childWindow(name));
        window = open(name);
        QCOMPARE(window->findChild<QDial *>("dialAttack")->value(), 6);
        QCOMPARE(word(savedImage(), 96 + 10), quint16(105 << 8 | 0x80 | 6 << 2));
    }

    void encoderKeepsOnlyItsOwnBlock()
    {
        fx.start(false);
        fx.createConfiguration(1);
        QWidget *window = open("Радио 2 - Аудио кодер");
        window->findChild<QSpinBox *>("Time")->setValue(100);
        click(window, "bSave");
        fx.settle();
        const QByteArray image = savedImage();
        // Time 100 is stored as 5 at byte 216, while the word at 230, outside the encoder's block,
        // keeps its default 2.
        QCOMPARE(word(image, 212 + 4), quint16(5));
        QCOMPARE(word(image, 222 + 6 + 2), quint16(2));
    }

    void aChannelWindowKeepsOnlyItsOwnWords()
    {
        // The matrix's unsaved "Сброс" sits in every channel record of the working copy; keeping a
        // channel window must not save it.
        fx.start(false);
        matrixWithChannelTwoOnRadioOne();
        QWidget *channel = open("Сеть - IP Канал 2");
        QWidget *mux = open("Сеть - Коммутатор");
        QVERIFY(channel && mux);
        click(mux, "bReset");
        QVERIFY(!mux->findChild<QCheckBox *>("rad1_2")->isChecked());
        // The mux reset is visible in the shared working copy, so saving the channel must write
        // only the channel's words and leave 0 at 372.
        click(channel, "bSave");
        fx.settle();
        QCOMPARE(word(savedImage(), ChannelTwoRadio), quint16(0));
        // Closing the mux drops its edits; the image still reads 0, and a reopened mux shows
        // channel 2 on radio 1 again.
        click(mux, "bClose");
        fx.settle();
        QCOMPARE(word(savedImage(), ChannelTwoRadio), quint16(0));
        QVERIFY(open("Сеть - Коммутатор")->findChild<QCheckBox *>("rad1_2")->isChecked());
    }

    void closingByOtherMeansIsClosing_data()
    {
        QTest::addColumn<QString>("means");
        QTest::newRow("close box") << "box";
        QTest::newRow("Окна - Закрыть") << "closeWinAct";
        QTest::newRow("Окна - Закрыть все") << "closeAllAct";
    }
    void closingByOtherMeansIsClosing()
    {
        // As "Закрыть": the window asks to drop its block, and the shell puts the image's bytes back
        // over its edits.
        QFETCH(QString, means);
        fx.start(false);
        matrixWithChannelTwoOnRadioOne();
        const QByteArray before = savedImage();
        QWidget *channel = open("Сеть - IP Канал 2");
        QWidget *mux = open("Сеть - Коммутатор");
        QVERIFY(channel && mux);
        click(mux, "bReset");
        // One reqClose emission is expected, carrying the window name and false, whichever way the
        // window is closed.
        QSignalSpy asked(qobject_cast<WMux *>(mux), &WMux::reqClose);
        // The mux was opened last, so the last subwindow is its frame; making it active lets the
        // window-menu Close act on it.
        QMdiSubWindow *sub = fx.mdi()->subWindowList().constLast();
        fx.mdi()->setActiveSubWindow(sub);
        if (means == "box")
            sub->close();
        else
            fx.action(qPrintable(means))->trigger();
        fx.settle();
        QVERIFY(!fx.childWindow("Сеть - Коммутатор"));
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.at(0).at(0).toString(), QString("Сеть - Коммутатор"));
        QCOMPARE(asked.at(0).at(1).toBool(), false);
        // Close All also removes the channel window, so the channel is saved only in the other
        // cases, showing that the dropped mux reset did not reach the image.
        if (means != "closeAllAct")
            click(channel, "bSave");
        fx.settle();
        // The whole image must match the bytes saved before any of these edits.
        QCOMPARE(savedImage(), before);
    }

    void windowsTheShellClosesStoreNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("another access level") << "level";
        QTest::newRow("the configuration closed") << "shut";
        QTest::newRow("the program closed") << "quit";
    }
    void windowsTheShellClosesStoreNothing()
    {
        QFETCH(QString, path);
        fx.start(true);
        matrixWithChannelTwoOnRadioOne();
        const QByteArray before = savedImage();
        // Unsaved edits in two windows that share the channel records, and one in live test.
        QWidget *mux = open("Сеть - Коммутатор");
        click(mux, "bReset");
        QWidget *channel = open("Сеть - IP Канал 2");
        QVERIFY(channel);
        // The TTL change and the mux reset are unsaved edits in two windows that both cover
        // channel 2's records.
        channel->findChild<QSpinBox *>("sTTL")->setValue(7);
        QWidget *input = open("Радио 1 - Вход микрофона");
        // The input goes into live test before its gain changes, so a test is running when the
        // shell closes the windows.
        click(input, "bTest");
        input->findChild<QDial *>("dialGain")->setValue(40);
        if (path == "quit") {
            // The close must be accepted; after deferred deletes run, the guarded pointer is null,
            // so the window was deleted and no image is compared.
            QVERIFY(fx.window->close());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(fx.window.isNull());
            return;
        }
        if (path == "level")
            fx.window->user();
        else
            fx.window->shut();
        fx.settle();
        QVERIFY(fx.mdi()->subWindowList().isEmpty());
        QCOMPARE(fx.window->hasConfiguration(), path == "level");
        // Only when a configuration remains can the image be saved and compared with the one from
        // before the edits.
        if (path == "level")
            QCOMPARE(savedImage(), before);
    }

    void typedNumbersStayAsTyped_data()
    {
        QTest::addColumn<int>("model");
        QTest::newRow("LT") << 1;
        QTest::newRow("NT") << 2;
    }
    void typedNumbersStayAsTyped()
    {
        // Every spin box of every editor: a number on the box's own steps stays as typed ("7.5" in an
        // input gain used to become 7.0 as the dial rewrote it after the first digit), and one beyond
        // the range becomes the nearest end ("210" in the decoder's limit used to become 20).
        QFETCH(int, model);
        fx.start(false);
        fx.enterServiceCode("Root_Opening");
        fx.createConfiguration(model);
        int boxes = 0;
        for (const QString &name : fx.treeNames()) {
            // Tree entries whose window-table id, or -1 for unknown names, has no view in the
            // catalog are skipped.
            if (!WindowCatalog::view(quint32(fx.window->windowTable().value(name, -1))))
                continue;
            QWidget *window = open(name);
            QVERIFY2(window, qPrintable(name));
            const QList<QAbstractSpinBox *> spinBoxes = window->findChildren<QAbstractSpinBox *>();
            for (QAbstractSpinBox *box : spinBoxes) {
                const QString what = name + " " + box->objectName();
                // Reachable, as the user makes it by choosing a mode, a tab or switching a group on.
                QList<QWidget *> chain;
                // Collects the box and its ancestors below the window, outermost first, so parents
                // are enabled and checkable groups switched on before their children.
                for (QWidget *w = box; w != window; w = w->parentWidget())
                    chain.prepend(w);
                for (QWidget *w : chain) {
                    w->setEnabled(true);
                    if (auto *group = qobject_cast<QGroupBox *>(w); group && group->isCheckable())
                        group->setChecked(true);
                }
                // Values go through the generic value property as double, so integer and double
                // spin boxes are handled alike.
                const auto value = [box] { return box->property("value").toDouble(); };
                const double maximum = box->property("maximum").toDouble();
                box->setProperty("value", box->property("minimum"));
                // Three steps up from the minimum lands on the box's own step grid; for example,
                // minimum 0 with step 0.5 gives 1.5.
                box->stepBy(3);
                const double onStep = value();
                // Setting the maximum first makes the typed text actually move the value whenever
                // onStep differs from the maximum.
                box->setProperty("value", maximum);
                type(box, QString::number(onStep));
                QVERIFY2(value() == onStep, qPrintable(what + " typed " + QString::number(onStep)));
                // Ten steps past the maximum, for example maximum 20 with step 1 gives 30, which
                // must clamp to 20.
                const double beyond = maximum + 10 * box->property("singleStep").toDouble();
                type(box, QString::number(beyond));
                QVERIFY2(value() == maximum, qPrintable(what + " typed " + QString::number(beyond)));
                ++boxes;
            }
            click(window, "bClose");
            fx.settle();
        }
        // At least 20 boxes across all editors, so the loop cannot pass by finding none.
        QVERIFY(boxes >= 20);
    }

    void headsetOutputTwoAndTheRecorderAreNeverOpenTogether_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("output first") << "Радио 2 - Выход гарнитуры"
                                      << "Регистратор";
        QTest::newRow("recorder first") << "Регистратор"
                                        << "Радио 2 - Выход гарнитуры";
    }
    void headsetOutputTwoAndTheRecorderAreNeverOpenTogether()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        fx.start(false);
        fx.createConfiguration(1);
        // With radio 1's headset output open, either member of the pair may open, but the other
        // must then be refused.
        QWidget *window = open("Радио 1 - Выход гарнитуры");
        QVERIFY(window);
        QVERIFY(open(first));
        fx.activate(second);
        // The second activation is refused: no such window, the first stays active, and there are
        // still two subwindows.
        QVERIFY(!fx.childWindow(second));
        QCOMPARE(fx.mdi()->activeSubWindow()->widget()->windowTitle(), first);
        QCOMPARE(fx.mdi()->subWindowList().size(), 2);
    }

    void recorderSavesBothItsBlocks()
    {
        fx.start(false);
        fx.createConfiguration(1);
        QWidget *window = open("Регистратор");
        window->findChild<QCheckBox *>("chkRx2")->setChecked(true);
        // One save writes two blocks: chkRx2 gives 4 at byte 198, and box3 switched off gives
        // 0x2F00 at byte 176.
        window->findChild<QGroupBox *>("box3")->setChecked(false);
        click(window, "bSave");
        fx.settle();
        const QByteArray image = savedImage();
        QCOMPARE(word(image, 196 + 2), quint16(4));
        QCOMPARE(word(image, 172 + 4), quint16(0x2F00));
        // Output selector 4 shows the recorder's levels.
        window = open("Радио 2 - Выход гарнитуры");
        QVERIFY(!window->findChild<QGroupBox *>("box3")->isChecked());
    }

    void liveTestReachesTheControllerSettings_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("dialName");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("expected");
        QTest::newRow("amplifier gain") << "Усилитель НЧ" << QByteArray("dialGain") << 30 << 192 << (30 << 8);
        // The expected value is the settings word after the timer fires; for example, decay 5 at
        // offset 126 gives 104 << 8 | 0x80 | 5 << 2 = 26624 + 128 + 20 = 26772.
        QTest::newRow("input decay") << "Радио 2 - Вход микрофона" << QByteArray("dialDecay") << 5 << 96 + 18 + 12
                                     << (104 << 8 | 0x80 | 5 << 2);
        QTest::newRow("output level") << "Радио 1 - Выход приемника" << QByteArray("dial1") << 40 << 132
                                      << (0x5C << 8 | 0x80 | 40);
        QTest::newRow("decoder length") << "Aудио декодеры - Канал 2" << QByteArray("fixTime") << 100 << 222 + 6 + 2
                                        << 4;
    }
    void liveTestReachesTheControllerSettings()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, dialName);
        QFETCH(int, value);
        QFETCH(int, offset);
        QFETCH(int, expected);
        fx.start(true);
        fx.createConfiguration(1);
        QWidget *window = open(name);
        click(window, "bTest");
        // The control is looked up as both a slider and a spin box under one name, and whichever
        // exists takes the value.
        auto *slider = window->findChild<QAbstractSlider *>(dialName);
        auto *spin = window->findChild<QSpinBox *>(dialName);
        if (slider)
            slider->setValue(value);
        else
            spin->setValue(value);
        fx.settle();
        // Before the timer, the device word must still differ, so the write comes from the timer
        // and not from the value change.
        QVERIFY(fx.device->settings().word(offset) != quint16(expected));
        // Firing testTimer sends the live values; afterwards the word matches and the device
        // reports no rejected writes.
        ShellFixture::fireTimer(window, "testTimer");
        fx.settle();
        QCOMPARE(fx.device->settings().word(offset), quint16(expected));
        QCOMPARE(fx.device->settings().rejectedWrites(), 0);
    }

    void losingTheConnectionEndsTheLiveTest()
    {
        fx.start(true);
        fx.createConfiguration(1);
        QWidget *window = open("Регистратор");
        auto *test = window->findChild<QAbstractButton *>("bTest");
        test->click();
        QVERIFY(test->isChecked());
        fx.device->unplug();
        // Unplugging has no effect until the worker's device check runs; after that, the test
        // button is unchecked and disabled.
        fx.window->worker()->checkDev();
        fx.settle();
        QVERIFY(!test->isChecked());
        QVERIFY(!test->isEnabled());
    }

private:
    ShellFixture fx;
    // Holds image.mcd, which savedImage overwrites on every call.
    QTemporaryDir dir;
};

QTEST_MAIN(TestEditorWindows)
#include "tst_editorwindows.moc"
