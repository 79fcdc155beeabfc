/*
 * Qt Test cases for WMux, which keeps three unit words (23..25: GPIO, radio, audio) in each of
 * eight IP channel records of 54 bytes from offset 270. A unit word is 0 for the first unit, 1 for
 * the second and 2 for none. Each kind shows as a pair of checkboxes named kind plus 1 or 2 with a
 * column suffix, and column c stands for channel c - 1. Tests reset the image with a level-0 open,
 * seed words and open at a level. They then inspect the boxes or call Save and read the words back
 * through units().
 */
#include "editorrig.h"
#include "wmux.h"

#include <QCheckBox>
#include <QGroupBox>
#include <memory>

// The interface-to-channel matrix: words 23..25 of the eight IP channel records, partner boxes, the
// columns each level may change and the LT's single radio.
class TestWMux : public QObject
{
    Q_OBJECT

    static int offset(int channel, int word) { return 270 + 54 * channel + 2 * word; }

    // A discarded result, as in withDefaults, destroys the editor at once; its writes stay in the
    // rig.
    static std::unique_ptr<WMux> open(EditorRig &rig, quint8 level = 1)
    {
        return std::make_unique<WMux>(rig.model(), rig.block(BlockView::Mux, 0), level);
    }

    // The matrix words as the editor's defaults leave them.
    static void withDefaults(EditorRig &rig) { open(rig, 0); }

    static QCheckBox *box(QWidget *w, const QString &name, int column)
    {
        return w->findChild<QCheckBox *>(name + "_" + QString::number(column));
    }

    // Words 23, 24, 25 (GPIO, radio, audio) of a channel.
    static QList<quint16> units(const EditorRig &rig, int channel) { return rig.words(offset(channel, 23), 3); }

private Q_SLOTS:
    void initTestCase() { EditorRig::useEnvironmentLocale(); }

    void defaultsConnectEverythingToTheFirstChannel()
    {
        EditorRig rig;
        withDefaults(rig);
        // Word 22 gets a sentinel and words 23..26 an out-of-range 7, so every word the defaults
        // change shows up below.
        for (int c = 0; c < 8; ++c)
            rig.setWords(offset(c, 22), {0x1111, 7, 7, 7, 7});
        auto w = open(rig, 0);
        QVERIFY(!w->isVisible());
        // Channel 0 defaults to the first unit of every kind, and word 26 is set to 0, while the
        // sentinel in word 22 is kept.
        QCOMPARE(rig.words(offset(0, 22), 5), (QList<quint16>{0x1111, 0, 0, 0, 0}));
        // Every other channel gets none (2) for each kind, and word 26 is likewise 0.
        for (int c = 1; c < 8; ++c)
            QCOMPARE(rig.words(offset(c, 22), 5), (QList<quint16>{0x1111, 2, 2, 2, 0}));
    }

    void loadShowsEachChannelsUnits()
    {
        EditorRig rig(TDev::ModelNT);
        withDefaults(rig);
        // Channel 0 with {1, 1, 0} shows in column 1 as pio2, rad2 and aud1 checked.
        rig.setWords(offset(0, 23), {1, 1, 0});
        rig.setWords(offset(3, 23), {0, 2, 1});
        // 9 and 0xFFFF lie outside 0..2, so column 8 shows no box checked.
        rig.setWords(offset(7, 23), {9, 0xFFFF, 2});
        auto w = open(rig, 10);
        QVERIFY(box(w.get(), "pio2", 1)->isChecked() && !box(w.get(), "pio1", 1)->isChecked());
        QVERIFY(box(w.get(), "rad2", 1)->isChecked() && !box(w.get(), "rad1", 1)->isChecked());
        QVERIFY(box(w.get(), "aud1", 1)->isChecked() && !box(w.get(), "aud2", 1)->isChecked());
        QVERIFY(box(w.get(), "pio1", 4)->isChecked());
        QVERIFY(!box(w.get(), "rad1", 4)->isChecked() && !box(w.get(), "rad2", 4)->isChecked());
        QVERIFY(box(w.get(), "aud2", 4)->isChecked());
        for (const char *name : {"rad1", "rad2", "aud1", "aud2", "pio1", "pio2"})
            QVERIFY2(!box(w.get(), name, 8)->isChecked(), name);
        // Values other than the two units come back as none.
        w->Save();
        // Channel 7 is rewritten as none throughout, while channel 3, already in range, is saved
        // unchanged.
        QCOMPARE(units(rig, 7), (QList<quint16>{2, 2, 2}));
        QCOMPARE(units(rig, 3), (QList<quint16>{0, 2, 1}));
    }

    void checkingABoxClearsItsPartner()
    {
        EditorRig rig(TDev::ModelNT);
        withDefaults(rig);
        auto w = open(rig, 10);
        QVERIFY(box(w.get(), "rad1", 1)->isChecked());
        box(w.get(), "rad2", 1)->click();
        QVERIFY(box(w.get(), "rad2", 1)->isChecked());
        QVERIFY(!box(w.get(), "rad1", 1)->isChecked());
        w->Save();
        QCOMPARE(units(rig, 0), (QList<quint16>{0, 1, 0}));

        // Unchecking the only checked box of a pair leaves neither, which saves as 2.
        box(w.get(), "rad2", 1)->click();
        QVERIFY(!box(w.get(), "rad1", 1)->isChecked() && !box(w.get(), "rad2", 1)->isChecked());
        w->Save();
        QCOMPARE(units(rig, 0), (QList<quint16>{0, 2, 0}));

        // pio2 and then pio1 in column 5: the second click clears pio2.
        box(w.get(), "pio2", 5)->click();
        box(w.get(), "pio1", 5)->click();
        QVERIFY(box(w.get(), "pio1", 5)->isChecked() && !box(w.get(), "pio2", 5)->isChecked());
        // The other kinds and channels are left alone.
        QVERIFY(box(w.get(), "aud1", 1)->isChecked());
    }

    void belowTheHighestLevelOnlyTheFirstChannel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("editable");
        QTest::newRow("level 1") << 1 << 1;
        QTest::newRow("level 4") << 4 << 1;
        QTest::newRow("level 10") << 10 << 8;
    }
    void belowTheHighestLevelOnlyTheFirstChannel()
    {
        QFETCH(int, level);
        QFETCH(int, editable);
        EditorRig rig;
        withDefaults(rig);
        auto w = open(rig, quint8(level));
        // Sixteen group boxes titled 1..16 exist, and only the first editable ones are enabled, so
        // 9..16 stay disabled even at level 10.
        for (int column = 1; column <= 16; ++column) {
            auto *group = w->findChild<QGroupBox *>("ip" + QString::number(column));
            QCOMPARE(group->title(), QString::number(column));
            QCOMPARE(group->isEnabled(), column <= editable);
        }
        QCOMPARE(box(w.get(), "aud1", 1)->toolTip(), QString("Подключение интерфейса к IP каналу"));
    }

    void levelOneSaveNormalisesTheOtherChannels()
    {
        EditorRig rig;
        withDefaults(rig);
        // At level 1 only column 1 can be edited, yet Save still rewrites channels 2 and 6.
        rig.setWords(offset(2, 23), {5, 1, 1});
        rig.setWords(offset(6, 23), {1, 0, 3});
        auto w = open(rig, 1);
        // The defaults check aud1 in column 1, so this click clears it and channel 0 saves audio
        // as 2.
        box(w.get(), "aud1", 1)->click();
        w->Save();
        QCOMPARE(units(rig, 0), (QList<quint16>{0, 0, 2}));
        // On the LT the second radio is none; anything but 0 and 1 is none.
        QCOMPARE(units(rig, 2), (QList<quint16>{2, 2, 1}));
        QCOMPARE(units(rig, 6), (QList<quint16>{1, 0, 2}));
    }

    void theLTsSecondRadioCannotBeChecked()
    {
        EditorRig rig;
        withDefaults(rig);
        // A stored radio 1 on the LT loads with neither radio box checked.
        rig.setWords(offset(0, 23), {0, 1, 0});
        auto w = open(rig, 10);
        // rad2 stays enabled in every column but is not checkable, so a click leaves it unchecked.
        for (int column = 1; column <= 8; ++column) {
            QCheckBox *second = box(w.get(), "rad2", column);
            QVERIFY(second->isEnabled());
            QVERIFY(!second->isCheckable());
            second->click();
            QVERIFY(!second->isChecked());
        }
        QVERIFY(!box(w.get(), "rad1", 1)->isChecked());
        w->Save();
        QCOMPARE(units(rig, 0), (QList<quint16>{0, 2, 0}));
    }

    void saveLeavesTheChannelSettings()
    {
        EditorRig rig(TDev::ModelNT);
        withDefaults(rig);
        QList<QList<quint16>> before;
        for (int c = 0; c < 8; ++c) {
            // Words 0..22 and word 26 surround the unit words and must come through Save
            // untouched.
            rig.setWord(offset(c, 26), 0x7777);
            before.append(rig.words(offset(c, 0), 23));
        }
        auto w = open(rig, 10);
        box(w.get(), "rad2", 8)->click();
        QSignalSpy close(w.get(), &WMux::reqClose);
        EditorRig::button(w.get(), "bSave")->click();
        QCOMPARE(close.count(), 1);
        // On the NT, rad2 in column 8 sets channel 7's radio to 1, while the defaults keep its
        // GPIO and audio at 2.
        QCOMPARE(units(rig, 7), (QList<quint16>{2, 1, 2}));
        for (int c = 0; c < 8; ++c) {
            QCOMPARE(rig.words(offset(c, 0), 23), before[c]);
            QCOMPARE(rig.word(offset(c, 26)), quint16(0x7777));
        }
    }

    void resetAndFrame()
    {
        EditorRig rig;
        withDefaults(rig);
        rig.setWords(offset(0, 23), {2, 2, 2});
        auto w = open(rig, 1);
        QVERIFY(!box(w.get(), "rad1", 1)->isChecked());
        // Reset puts channel 0 back to {0, 0, 0} in the image without Save and checks the
        // first-unit boxes again.
        EditorRig::button(w.get(), "bReset")->click();
        QVERIFY(box(w.get(), "rad1", 1)->isChecked());
        QVERIFY(box(w.get(), "pio1", 1)->isChecked());
        QCOMPARE(units(rig, 0), (QList<quint16>{0, 0, 0}));
        // This editor has no test button, and its size is fixed at 400 by 350.
        QVERIFY(!EditorRig::button(w.get(), "bTest"));
        QCOMPARE(w->minimumSize(), QSize(400, 350));
        QCOMPARE(w->maximumSize(), QSize(400, 350));
    }
};

QTEST_MAIN(TestWMux)
#include "tst_wmux.moc"
