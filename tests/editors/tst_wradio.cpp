/*
 * Qt Test cases for WRadio, which edits one of two 13-word interface records starting at offset 4,
 * 26 bytes apart. Word 0 is the type index shown by the Type combo, from 0 for simple to 4 for
 * off, and it selects the page shown. Words 1 and 2 hold the GM volume mode and level, and on the
 * NT the simple radio's pin combos use the words after the type. Tests reset both records with
 * level-0 opens, seed words and open at a level. They then check the widgets, or what Save, Reset
 * and Default write; record() pads the expected values to all 13 words.
 */
#include "editorrig.h"
#include "wradio.h"

#include <QComboBox>
#include <QDial>
#include <QGroupBox>
#include <QSpinBox>
#include <QStackedWidget>
#include <memory>

// The radio interface editor: the page by type and model, which types each level may store, the GM
// volume and the simple radio's pins.
class TestWRadio : public QObject
{
    Q_OBJECT

    static int offset(int index, int word = 0) { return 4 + 26 * index + 2 * word; }

    template <class T> static T *get(QWidget *w, const char *name)
    {
        T *child = w->findChild<T *>(name);
        Q_ASSERT(child);
        return child;
    }

    // index selects both the block and the editor's interface number.
    static std::unique_ptr<WRadio> open(EditorRig &rig, int index, quint8 level = 1, bool connected = false)
    {
        return std::make_unique<WRadio>(&rig.thread, rig.model(), rig.block(BlockView::Radio, index), quint8(index),
                                        level, connected);
    }

    // Both interface records as the editor's defaults leave them.
    static void withDefaults(EditorRig &rig)
    {
        open(rig, 0, 0);
        open(rig, 1, 0);
    }

    static QList<quint16> record(std::initializer_list<quint16> head)
    {
        QList<quint16> words(head);
        // record({1, 0, 127}) gives 1, 0 and 127 followed by ten zeros.
        while (words.size() < 13)
            words.append(0);
        return words;
    }

private Q_SLOTS:
    void initTestCase() { EditorRig::useEnvironmentLocale(); }

    void defaultsModeChoosesTheTypeByInterface_data()
    {
        QTest::addColumn<quint16>("model");
        QTest::addColumn<int>("index");
        QTest::addColumn<QList<quint16>>("expected");
        // LT interface 1 defaults to GM with volume mode 0 and level 127, while the NT leaves the
        // volume words at 0. Interface 2 defaults to off (4) on both models.
        QTest::newRow("LT 1: GM, volume 127") << TDev::ModelLT << 0 << record({1, 0, 127});
        QTest::newRow("LT 2: off") << TDev::ModelLT << 1 << record({4});
        QTest::newRow("NT 1: GM, no volume") << TDev::ModelNT << 0 << record({1});
        QTest::newRow("NT 2: off") << TDev::ModelNT << 1 << record({4});
    }
    void defaultsModeChoosesTheTypeByInterface()
    {
        QFETCH(quint16, model);
        QFETCH(int, index);
        QFETCH(QList<quint16>, expected);
        EditorRig rig(model);
        withDefaults(rig);
        // 0xFFFF in all 13 words makes every expected word come from the defaults.
        for (int word = 0; word < 13; ++word)
            rig.setWord(offset(index, word), 0xFFFF);
        auto w = open(rig, index, 0);
        QVERIFY(!w->isVisible());
        QCOMPARE(rig.words(offset(index), 13), expected);
    }

    void pageByTypeAndModel_data()
    {
        QTest::addColumn<quint16>("model");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("page");
        // The LT has no simple page, and the NT picks its simple page by interface; GM on the NT
        // and DM show pageOff as well.
        QTest::newRow("LT simple") << TDev::ModelLT << 0 << 0 << "pageOff";
        QTest::newRow("LT GM") << TDev::ModelLT << 0 << 1 << "pageGm";
        QTest::newRow("LT CM") << TDev::ModelLT << 0 << 2 << "pageOff";
        QTest::newRow("NT simple, interface 1") << TDev::ModelNT << 0 << 0 << "pageSmRad";
        QTest::newRow("NT simple, interface 2") << TDev::ModelNT << 1 << 0 << "pageSmAcc";
        QTest::newRow("NT GM") << TDev::ModelNT << 0 << 1 << "pageOff";
        QTest::newRow("NT DM") << TDev::ModelNT << 1 << 3 << "pageOff";
    }
    void pageByTypeAndModel()
    {
        QFETCH(quint16, model);
        QFETCH(int, index);
        QFETCH(int, type);
        QFETCH(QString, page);
        EditorRig rig(model);
        withDefaults(rig);
        rig.setWord(offset(index), quint16(type));
        auto w = open(rig, index);
        QCOMPARE(get<QComboBox>(w.get(), "Type")->currentIndex(), type);
        QCOMPARE(get<QStackedWidget>(w.get(), "Pages")->currentWidget()->objectName(), page);
    }

    void typesAboveGmNeedTheHighestLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("type");
        QTest::addColumn<quint16>("stored");
        // Below level 10, CM and DM save as off (4); words 1..3 keep what was seeded either way.
        QTest::newRow("CM at level 1") << 1 << 2 << quint16(4);
        QTest::newRow("DM at level 6") << 6 << 3 << quint16(4);
        QTest::newRow("CM at level 10") << 10 << 2 << quint16(2);
        QTest::newRow("DM at level 10") << 10 << 3 << quint16(3);
        QTest::newRow("off at level 1") << 1 << 4 << quint16(4);
    }
    void typesAboveGmNeedTheHighestLevel()
    {
        QFETCH(int, level);
        QFETCH(int, type);
        QFETCH(quint16, stored);
        EditorRig rig;
        withDefaults(rig);
        rig.setWords(offset(0), {1, 1, 99, 0x55});
        auto w = open(rig, 0, quint8(level));
        get<QComboBox>(w.get(), "Type")->setCurrentIndex(type);
        w->Save();
        QCOMPARE(rig.words(offset(0), 4), (QList<quint16>{stored, 1, 99, 0x55}));
    }

    void typeBeyondTheListIsOff()
    {
        EditorRig rig;
        withDefaults(rig);
        // 0xFFFF lies beyond the list, so it shows as the off item and then saves as 4.
        rig.setWord(offset(1), 0xFFFF);
        auto w = open(rig, 1);
        QCOMPARE(get<QComboBox>(w.get(), "Type")->currentText(), QString("Отключен"));
        w->Save();
        QCOMPARE(rig.word(offset(1)), quint16(4));
    }

    void simpleRadioOnTheLTStoresOnlyTheType()
    {
        EditorRig rig;
        withDefaults(rig);
        rig.setWords(offset(0), {1, 1, 200, 7, 7, 7, 7});
        auto w = open(rig, 0);
        // On the LT the simple type shows pageOff, and Save writes only word 0, so words 1..6 keep
        // 1, 200 and the sevens.
        get<QComboBox>(w.get(), "Type")->setCurrentIndex(0);
        QCOMPARE(get<QStackedWidget>(w.get(), "Pages")->currentWidget()->objectName(), QString("pageOff"));
        w->Save();
        QCOMPARE(rig.words(offset(0), 7), (QList<quint16>{0, 1, 200, 7, 7, 7, 7}));
    }

    void gmVolume()
    {
        EditorRig rig;
        withDefaults(rig);
        // Word 1 (0xFFFF) loads as mode 1, and word 2 (0x1C8) loads as its low byte, 0xC8.
        rig.setWords(offset(0), {1, 0xFFFF, 0x1C8});
        auto w = open(rig, 0);
        auto *dial = get<QDial>(w.get(), "GmVolDial");
        auto *spin = get<QSpinBox>(w.get(), "GmVolSpin");
        auto *group = get<QGroupBox>(w.get(), "GmVolBox");
        QCOMPARE(dial->value(), 0xC8);
        QCOMPARE(spin->value(), 0xC8);
        QCOMPARE(get<QComboBox>(w.get(), "GmVolMode")->currentText(), QString("Контроллером"));
        QVERIFY(group->isEnabled());
        QVERIFY(!group->isHidden());
        // The dial moves by 16 per page step and shows notches.
        QCOMPARE(dial->pageStep(), 16);
        QVERIFY(dial->notchesVisible());

        spin->setValue(33);
        // The dial follows the spin box, and Save then writes mode 1 and level 33.
        QCOMPARE(dial->value(), 33);
        w->Save();
        QCOMPARE(rig.words(offset(0), 3), (QList<quint16>{1, 1, 33}));

        // Choosing mode 0 hides and disables the group, and Save writes word 1 as 0.
        get<QComboBox>(w.get(), "GmVolMode")->setCurrentIndex(0);
        QVERIFY(group->isHidden());
        QVERIFY(!group->isEnabled());
        w->Save();
        QCOMPARE(rig.word(offset(0, 1)), quint16(0));
    }

    void radioSetVolumeShowsTheGroupDisabled()
    {
        EditorRig rig;
        withDefaults(rig);
        // When mode 0 is loaded, the group stays visible but disabled and still shows the stored
        // level 60.
        rig.setWords(offset(0), {1, 0, 60});
        auto w = open(rig, 0);
        auto *group = get<QGroupBox>(w.get(), "GmVolBox");
        QVERIFY(!group->isEnabled());
        QVERIFY(!group->isHidden());
        QCOMPARE(get<QDial>(w.get(), "GmVolDial")->value(), 60);
    }

    void resetWithGmSelected()
    {
        EditorRig rig;
        withDefaults(rig);
        rig.setWords(offset(0), {1, 1, 10});
        auto w = open(rig, 0);
        QVERIFY(!get<QGroupBox>(w.get(), "GmVolBox")->isHidden());
        // Reset writes the GM defaults to the image at once (mode 0, level 127, the rest zero) and
        // hides the volume group.
        EditorRig::button(w.get(), "bReset")->click();
        QCOMPARE(get<QDial>(w.get(), "GmVolDial")->value(), 127);
        QCOMPARE(get<QComboBox>(w.get(), "GmVolMode")->currentText(), QString("Радиостанцией"));
        QVERIFY(get<QGroupBox>(w.get(), "GmVolBox")->isHidden());
        QCOMPARE(rig.words(offset(0), 13), record({1, 0, 127}));
    }

    void resetKeepsTheShownType()
    {
        EditorRig rig(TDev::ModelNT);
        withDefaults(rig);
        rig.setWords(offset(1), {0, 1, 2, 3, 1, 1, 1, 9, 9, 9, 9, 9, 9});
        auto w = open(rig, 1, 10);
        // Type 2 needs level 10, hence the level passed to open.
        get<QComboBox>(w.get(), "Type")->setCurrentIndex(2);
        // Default keeps the type index currently shown, here 2, and clears the other twelve words.
        w->Default();
        QCOMPARE(rig.words(offset(1), 13), record({2}));
    }

    void pinFunctionsAndLevelsOutsideTheirListsAreReset_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QList<quint16>>("stored");
        QTest::addColumn<QList<quint16>>("writtenBack");
        // Words 1..3 levels, 4..6 functions.
        QTest::newRow("RADIO: function 2 and a level pin 7 lacks")
            << 0 << QList<quint16>{0, 3, 2, 1, 2, 1, 1} << QList<quint16>{0, 3, 2, 0, 0, 1, 1};
        // In the RADIO row, pin 0's function 2 resets to 0 while its level 3 stays, and pin 2's
        // level 1 resets to 0. In this ACCESSORY row, pin 0's level 1, pin 1's level 4 and pin 1's
        // function 5 reset to 0.
        QTest::newRow("ACCESSORY: a level pin 2 lacks, level 4")
            << 1 << QList<quint16>{0, 1, 4, 3, 1, 5, 1} << QList<quint16>{0, 0, 0, 3, 1, 0, 1};
    }
    void pinFunctionsAndLevelsOutsideTheirListsAreReset()
    {
        QFETCH(int, index);
        QFETCH(QList<quint16>, stored);
        QFETCH(QList<quint16>, writtenBack);
        EditorRig rig(TDev::ModelNT);
        withDefaults(rig);
        for (int word = 0; word < stored.size(); ++word)
            rig.setWord(offset(index, word), stored[word]);
        auto w = open(rig, index);
        // These corrections are already in the image after the open, without Save.
        QCOMPARE(rig.words(offset(index), 7), writtenBack);
        const QString prefix = index == 0 ? "SmRad" : "SmAcc";
        for (int pin = 0; pin < 3; ++pin) {
            auto *function = w->findChild<QComboBox *>(prefix + "Func_" + QString::number(pin));
            auto *level = w->findChild<QComboBox *>(prefix + "Lvl_" + QString::number(pin));
            QCOMPARE(function->currentIndex(), int(writtenBack[4 + pin]));
            QCOMPARE(level->currentIndex(), int(writtenBack[1 + pin]));
            // A level combo is enabled only while its pin's function is not 0.
            QCOMPARE(level->isEnabled(), writtenBack[4 + pin] != 0);
        }
    }

    void pinsOfTheSimpleRadio()
    {
        EditorRig rig(TDev::ModelNT);
        withDefaults(rig);
        // Type 0 on the NT selects the simple radio page for interface 0.
        rig.setWords(offset(0), {0});
        auto w = open(rig, 0);
        // Pin 2 of the radio and pin 0 of the accessory offer a single level each.
        QCOMPARE(get<QComboBox>(w.get(), "SmRadLvl_2")->count(), 1);
        QCOMPARE(get<QComboBox>(w.get(), "SmAccLvl_0")->count(), 1);
        QCOMPARE(get<QComboBox>(w.get(), "SmRadLvl_1")->itemText(3), QString("5В / 0В"));
        QVERIFY(!get<QComboBox>(w.get(), "SmRadLvl_0")->isEnabled());
        get<QComboBox>(w.get(), "SmRadFunc_0")->setCurrentIndex(1);
        QVERIFY(get<QComboBox>(w.get(), "SmRadLvl_0")->isEnabled());
        get<QComboBox>(w.get(), "SmRadLvl_0")->setCurrentIndex(2);
        // Selecting by text picks item 1 here, so function word 6 saves as 1.
        get<QComboBox>(w.get(), "SmRadFunc_2")->setCurrentText("Управление РТТ");
        w->Save();
        // Word 1 gets level index 2 and words 4 and 6 get function 1, while pins 1 and 2 keep
        // level 0.
        QCOMPARE(rig.words(offset(0), 7), (QList<quint16>{0, 2, 0, 0, 1, 0, 1}));
    }

    void testButtonIsDisabledAndSendsNothing()
    {
        EditorRig rig;
        withDefaults(rig);
        rig.connectLink();
        auto w = open(rig, 0, 1, true);
        QAbstractButton *test = EditorRig::button(w.get(), "bTest");
        // The caption differs from the other editors, but the button is disabled and carries the
        // shared inert tooltip.
        QCOMPARE(test->text(), QString("Контроль"));
        QVERIFY(!test->isEnabled());
        QCOMPARE(test->toolTip(), EditorFrame::inertTestTip());
        // Changing the volume while connected starts no test timer and sends nothing.
        get<QDial>(w.get(), "GmVolDial")->setValue(12);
        QVERIFY(!EditorRig::testTimer(w.get())->isActive());
        rig.settle();
        QVERIFY(rig.liveWrites().isEmpty());
    }
};

QTEST_MAIN(TestWRadio)
#include "tst_wradio.moc"
