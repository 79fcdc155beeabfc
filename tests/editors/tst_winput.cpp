#include "editorrig.h"
#include "winput.h"

#include <QCheckBox>
#include <QDial>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>

// The audio input editor: nine codec register writes, their displays and the words its live test sends.
class TestWInput : public QObject
{
    Q_OBJECT

    static int offset(int input) { return 96 + 18 * input; }

    // Looks up a child by object name and ends the whole run with qFatal if it is missing, so a
    // renamed widget fails at once instead of being dereferenced as null.
    template <class T> static T *child(QWidget *w, const char *name)
    {
        T *found = w->findChild<T *>(name);
        if (!found)
            qFatal("no %s", name);
        return found;
    }
    static QDial *dial(QWidget *w, const char *name) { return child<QDial>(w, name); }
    static QDoubleSpinBox *spin(QWidget *w, const char *name) { return child<QDoubleSpinBox>(w, name); }
    static QString text(QWidget *w, const char *name) { return child<QLineEdit>(w, name)->text(); }
    // ORs the input's register numbers into a list of low bytes, element by element, so defaults
    // can be written as values only; lows must be no longer than the register list.
    static QList<quint16> withRegisters(int input, QList<quint16> lows)
    {
        const QList<quint8> regs = WInput::registers(input);
        for (int i = 0; i < lows.size(); ++i)
            lows[i] |= quint16(regs[i] << 8);
        return lows;
    }

private Q_SLOTS:
    void initTestCase() { EditorRig::useEnvironmentLocale(); }

    void defaultsMode_data()
    {
        QTest::addColumn<quint16>("model");
        QTest::addColumn<int>("input");
        QTest::addColumn<QList<quint16>>("words");
        // The two models differ only in the first two low bytes; on the LT, word 1 is 0xF0 for
        // input 0 and 0x0F for input 1.
        QTest::newRow("LT input 0") << TDev::ModelLT << 0
                                    << withRegisters(0, {0x7C, 0xF0, 0x00, 0x80, 0xAB, 0x88, 0x88, 0x44, 0x40});
        QTest::newRow("LT input 1") << TDev::ModelLT << 1
                                    << withRegisters(1, {0x7C, 0x0F, 0x00, 0x80, 0xAB, 0x88, 0x88, 0x44, 0x40});
        QTest::newRow("NT input 0") << TDev::ModelNT << 0
                                    << withRegisters(0, {0x04, 0xFF, 0x00, 0x80, 0xAB, 0x88, 0x88, 0x44, 0x40});
        QTest::newRow("NT input 1") << TDev::ModelNT << 1
                                    << withRegisters(1, {0x04, 0xFF, 0x00, 0x80, 0xAB, 0x88, 0x88, 0x44, 0x40});
    }
    void defaultsMode()
    {
        QFETCH(quint16, model);
        QFETCH(int, input);
        QFETCH(QList<quint16>, words);
        EditorRig rig(model);
        // Every word is erased to 0xFFFF first, so each expected default, register byte included,
        // has to be written by the editor.
        for (int i = 0; i < WInput::Words; ++i)
            rig.setWord(offset(input) + 2 * i, 0xFFFF);
        QPointer<WInput> w = new WInput(nullptr, rig.model(), rig.block(BlockView::Input, input), input, 0, false);
        QVERIFY(!w->isVisible());
        QCOMPARE(rig.words(offset(input), WInput::Words), words);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());
    }

    void registerNumbersAreRepairedAndDefaultsSurviveASave()
    {
        EditorRig rig(TDev::ModelNT);
        WInput defaults(nullptr, rig.model(), rig.block(BlockView::Input, 1), 1, 0, false);
        const QList<quint16> stored = rig.words(offset(1), WInput::Words);
        // Word 2's register byte is replaced by 0xEE while its low byte is kept, and loading at
        // level 1 must restore the original register.
        rig.setWord(offset(1) + 4, 0xEE00 | (stored[2] & 0xFF));
        WInput w(nullptr, rig.model(), rig.block(BlockView::Input, 1), 1, 1, false);
        QCOMPARE(rig.word(offset(1) + 4), stored[2]);
        w.Save();
        // Once the register is restored, a Save with no edits must reproduce every default word.
        QCOMPARE(rig.words(offset(1), WInput::Words), stored);
    }

    void modelDecidesTheLines()
    {
        EditorRig lt(TDev::ModelLT);
        WInput mic(nullptr, lt.model(), lt.block(BlockView::Input, 0), 0, 1, false);
        QCOMPARE(child<QGroupBox>(&mic, "boxLines")->title(), QString("Вход микрофона"));
        QVERIFY(!child<QGroupBox>(&mic, "boxL1")->isEnabled());

        EditorRig nt(TDev::ModelNT);
        WInput receiver(nullptr, nt.model(), nt.block(BlockView::Input, 0), 0, 1, false);
        QCOMPARE(child<QGroupBox>(&receiver, "boxLines")->title(), QString("Вход приемника"));
        QVERIFY(child<QGroupBox>(&receiver, "boxL1")->isEnabled());
    }

    void mainLineNibble_data()
    {
        QTest::addColumn<int>("input");
        QTest::addColumn<bool>("on");
        QTest::addColumn<double>("db");
        QTest::addColumn<int>("low");
        // Word 1 holds one nibble per input: input 1's in the high nibble and input 0's in the low
        // one, with code = -dB / 1.5, so -3 dB is 2 and -12 dB is 8, and an unchecked line is 0xF;
        // in every row, the other input's nibble reads 0xF.
        QTest::newRow("input 1 at -3 dB") << 1 << true << -3.0 << 0x2F;
        QTest::newRow("input 0 at -3 dB") << 0 << true << -3.0 << 0xF2;
        QTest::newRow("input 0 at -12 dB") << 0 << true << -12.0 << 0xF8;
        QTest::newRow("input 1 off") << 1 << false << 0.0 << 0xFF;
    }
    void mainLineNibble()
    {
        QFETCH(int, input);
        QFETCH(bool, on);
        QFETCH(double, db);
        QFETCH(int, low);
        EditorRig rig;
        WInput w(nullptr, rig.model(), rig.block(BlockView::Input, input), input, 1, false);
        child<QGroupBox>(&w, "boxL2")->setChecked(on);
        spin(&w, "spinLine2")->setValue(db);
        w.Save();
        QCOMPARE(rig.word(offset(input) + 2) & 0xFF, low);
        // Save keeps word 1's register number in the high byte.
        QCOMPARE(rig.word(offset(input) + 2) >> 8, int(WInput::registers(input)[1]));

        // Loading it back shows the same line.
        WInput again(nullptr, rig.model(), rig.block(BlockView::Input, input), input, 1, false);
        QCOMPARE(child<QGroupBox>(&again, "boxL2")->isChecked(), on);
        // A line saved as off reloads unchecked, with its spin box at the -12 bottom.
        QCOMPARE(spin(&again, "spinLine2")->value(), on ? db : -12.0);
    }

    void lineCodesAboveEightShowAsEight()
    {
        EditorRig rig(TDev::ModelNT);
        // 22 << 8 | 4 | 12 << 3 is 0x1664: register 22, bit 0x04 set, and line code 12 in the bits
        // from bit 3 up.
        rig.setWord(offset(0), 22 << 8 | 4 | 12 << 3);
        WInput w(nullptr, rig.model(), rig.block(BlockView::Input, 0), 0, 1, false);
        QVERIFY(child<QGroupBox>(&w, "boxL1")->isChecked());
        // Code 12 is beyond the dial's top of 8 and shows as 8, but the word is not rewritten on
        // load.
        QCOMPARE(dial(&w, "dialLine1")->value(), 8);
        QCOMPARE(rig.word(offset(0)), quint16(22 << 8 | 4 | 12 << 3));
    }

    void displays_data()
    {
        QTest::addColumn<QByteArray>("dialName");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("fieldName");
        QTest::addColumn<QString>("shown");
        QTest::newRow("attack 0") << QByteArray("dialAttack") << 0 << QByteArray("lineAttack") << "7";
        QTest::newRow("attack 7") << QByteArray("dialAttack") << 7 << QByteArray("lineAttack") << "896";
        QTest::newRow("decay 6") << QByteArray("dialDecay") << 6 << QByteArray("lineDecay") << "3200";
        // Decay code 7 is expected to show 4000.
        QTest::newRow("decay 7 is capped") << QByteArray("dialDecay") << 7 << QByteArray("lineDecay") << "4000";
        QTest::newRow("signal 0") << QByteArray("dialDetSignal") << 0 << QByteArray("lineDetSignal") << "0";
        QTest::newRow("signal 1") << QByteArray("dialDetSignal") << 1 << QByteArray("lineDetSignal") << "0.5";
        QTest::newRow("signal 7") << QByteArray("dialDetSignal") << 7 << QByteArray("lineDetSignal") << "32";
        QTest::newRow("noise 1") << QByteArray("dialDetNoise") << 1 << QByteArray("lineDetNoise") << "0.5";
        QTest::newRow("noise 7") << QByteArray("dialDetNoise") << 7 << QByteArray("lineDetNoise") << "32";
        // The signal and noise detectors share a display up to code 7, and the noise dial goes
        // further: 64 at code 8 and 1536 at code 31.
        QTest::newRow("noise 8") << QByteArray("dialDetNoise") << 8 << QByteArray("lineDetNoise") << "64";
        QTest::newRow("noise 31") << QByteArray("dialDetNoise") << 31 << QByteArray("lineDetNoise") << "1536";
        // Cut-off code 0 is shown as a word instead of a level, while codes 1 to 31 run from -30
        // to -90.
        QTest::newRow("cut-off 0") << QByteArray("dialNoiseLvl") << 0 << QByteArray("lineNoiseLvl") << "Откл.";
        QTest::newRow("cut-off 1") << QByteArray("dialNoiseLvl") << 1 << QByteArray("lineNoiseLvl") << "-30";
        QTest::newRow("cut-off 31") << QByteArray("dialNoiseLvl") << 31 << QByteArray("lineNoiseLvl") << "-90";
    }
    void displays()
    {
        QFETCH(QByteArray, dialName);
        QFETCH(int, code);
        QFETCH(QByteArray, fieldName);
        QFETCH(QString, shown);
        EditorRig rig;
        WInput w(nullptr, rig.model(), rig.block(BlockView::Input, 0), 0, 1, false);
        // From the other end first, so the display follows a change whatever the loaded code.
        dial(&w, dialName)->setValue(code == 0 ? 1 : 0);
        dial(&w, dialName)->setValue(code);
        QCOMPARE(text(&w, fieldName), shown);
    }

    void agcLevelSnaps_data()
    {
        QTest::addColumn<double>("typed");
        QTest::addColumn<double>("level");
        QTest::addColumn<int>("code");
        QTest::addColumn<double>("step");
        // The levels are unevenly spaced, so the step changes with the level: -15 settles at -17
        // (code 5, step 3), -6 at -5.5 (code 0, step 2.5), and -21 at -24 (code 7, step 4).
        QTest::newRow("-15") << -15.0 << -17.0 << 5 << 3.0;
        QTest::newRow("-6") << -6.0 << -5.5 << 0 << 2.5;
        QTest::newRow("-7") << -7.0 << -8.0 << 1 << 2.0;
        QTest::newRow("-13") << -13.0 << -14.0 << 4 << 2.0;
        QTest::newRow("-20") << -20.0 << -20.0 << 6 << 3.0;
        QTest::newRow("-21") << -21.0 << -24.0 << 7 << 4.0;
    }
    void agcLevelSnaps()
    {
        QFETCH(double, typed);
        QFETCH(double, level);
        QFETCH(int, code);
        QFETCH(double, step);
        EditorRig rig;
        WInput w(nullptr, rig.model(), rig.block(BlockView::Input, 0), 0, 1, false);
        spin(&w, "spinAgcLvl")->setValue(typed);
        QCOMPARE(spin(&w, "spinAgcLvl")->value(), level);
        QCOMPARE(dial(&w, "dialAgcLvl")->value(), code);
        QCOMPARE(spin(&w, "spinAgcLvl")->singleStep(), step);
    }

    void spinBoxesAndDialsAgree()
    {
        EditorRig rig;
        WInput w(nullptr, rig.model(), rig.block(BlockView::Input, 0), 0, 1, false);
        // -4 is not a multiple of 1.5, and the spin box settles at -3.0, which is code 2.
        spin(&w, "spinLine2")->setValue(-4);
        QCOMPARE(dial(&w, "dialLine2")->value(), 2);
        QCOMPARE(spin(&w, "spinLine2")->value(), -3.0);
        // The gain scale is 0.5 dB per code, so dial 21 shows 10.5 and 59.5 is code 119.
        dial(&w, "dialGain")->setValue(21);
        QCOMPARE(spin(&w, "spinGain")->value(), 10.5);
        spin(&w, "spinAgcGain")->setValue(59.5);
        QCOMPARE(dial(&w, "dialAgcGain")->value(), 119);
        // A dot whatever the locale.
        QCOMPARE(spin(&w, "spinLine2")->text(), QString("-3.0"));
        QCOMPARE(spin(&w, "spinGain")->text(), QString("10.5"));
    }

    void typedValuesStayAsTyped_data()
    {
        QTest::addColumn<QByteArray>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("dialName");
        QTest::addColumn<int>("code");
        QTest::newRow("gain 7.5") << QByteArray("spinGain") << "7.5" << 7.5 << QByteArray("dialGain") << 15;
        // Values beyond a range stop at its end: 70 stops at the 59.5 top (code 119), and -20
        // stops at the -12 bottom (code 8).
        QTest::newRow("gain above the top") << QByteArray("spinGain") << "70" << 59.5 << QByteArray("dialGain") << 119;
        QTest::newRow("main line -4.5") << QByteArray("spinLine2") << "-4.5" << -4.5 << QByteArray("dialLine2") << 3;
        QTest::newRow("main line below the bottom")
            << QByteArray("spinLine2") << "-20" << -12.0 << QByteArray("dialLine2") << 8;
        QTest::newRow("AGC gain 32.5") << QByteArray("spinAgcGain") << "32.5" << 32.5 << QByteArray("dialAgcGain")
                                       << 65;
        QTest::newRow("AGC level -15 snaps to a level")
            << QByteArray("spinAgcLvl") << "-15" << -17.0 << QByteArray("dialAgcLvl") << 5;
    }
    void typedValuesStayAsTyped()
    {
        QFETCH(QByteArray, box);
        QFETCH(QString, typed);
        QFETCH(double, value);
        QFETCH(QByteArray, dialName);
        QFETCH(int, code);
        EditorRig rig;
        WInput w(nullptr, rig.model(), rig.block(BlockView::Input, 0), 0, 1, false);
        // The AGC controls are enabled only in automatic gain mode, so that radio button is
        // checked before typing into them.
        if (box.startsWith("spinAgc"))
            child<QRadioButton>(&w, "radioAgc")->setChecked(true);
        EditorRig::type(spin(&w, box.constData()), typed);
        QCOMPARE(spin(&w, box.constData())->value(), value);
        QCOMPARE(dial(&w, dialName.constData())->value(), code);
    }

    void aNumberStillBeingTypedIsSaved()
    {
        EditorRig rig;
        WInput w(nullptr, rig.model(), rig.block(BlockView::Input, 0), 0, 1, false);
        // The third argument is false here, and Save is still expected to store 7.5 as code 15 in
        // the low byte of word 2.
        EditorRig::type(spin(&w, "spinGain"), "7.5", false);
        w.Save();
        QCOMPARE(rig.word(offset(0) + 4) & 0xFF, 15);
    }

    void amplifierAndGainMode()
    {
        EditorRig rig(TDev::ModelNT);
        WInput w(nullptr, rig.model(), rig.block(BlockView::Input, 1), 1, 0, false);
        // The level 0 editor writes the NT defaults first, so the level 1 editor opens on known
        // words.
        WInput open(nullptr, rig.model(), rig.block(BlockView::Input, 1), 1, 1, false);
        auto *tabs = child<QTabWidget>(&open, "tabs");
        const int agcTab = tabs->indexOf(child<QWidget>(&open, "tabAgc"));
        // With the defaults loaded, the AGC tab is disabled and the manual gain group enabled;
        // checking the AGC button swaps them and enables the AGC level and clip controls.
        QVERIFY(!tabs->isTabEnabled(agcTab));
        QVERIFY(child<QGroupBox>(&open, "boxGain")->isEnabled());

        child<QRadioButton>(&open, "radioAgc")->setChecked(true);
        QVERIFY(tabs->isTabEnabled(agcTab));
        QVERIFY(!child<QGroupBox>(&open, "boxGain")->isEnabled());
        QVERIFY(child<QGroupBox>(&open, "boxAgcLvl")->isEnabled());
        QVERIFY(child<QCheckBox>(&open, "checkClip")->isEnabled());

        // Unchecking the amplifier disables the AGC tab and level again, even with AGC selected.
        child<QGroupBox>(&open, "boxAmp")->setChecked(false);
        QVERIFY(!tabs->isTabEnabled(agcTab));
        QVERIFY(!child<QGroupBox>(&open, "boxAgcLvl")->isEnabled());
        open.Save();
        // With the amplifier off, Save sets bit 0x80 in the low bytes of word 2 and word 8.
        QCOMPARE(rig.word(offset(1) + 4) & 0x80, 0x80);
        QCOMPARE(rig.word(offset(1) + 16) & 0x80, 0x80);

        // Loaded with the amplifier off, nothing inside it is live.
        WInput reloaded(nullptr, rig.model(), rig.block(BlockView::Input, 1), 1, 1, false);
        QVERIFY(!child<QGroupBox>(&reloaded, "boxAmp")->isChecked());
        QVERIFY(!child<QGroupBox>(&reloaded, "boxAgcGain")->isEnabled());
        QVERIFY(!child<QGroupBox>(&reloaded, "boxGain")->isEnabled());
        QVERIFY(!child<QCheckBox>(&reloaded, "checkClip")->isEnabled());
        // Checking the amplifier again enables the AGC gain and clip controls but not the manual
        // gain group, because AGC was saved as selected.
        child<QGroupBox>(&reloaded, "boxAmp")->setChecked(true);
        QVERIFY(child<QGroupBox>(&reloaded, "boxAgcGain")->isEnabled());
        QVERIFY(child<QCheckBox>(&reloaded, "checkClip")->isEnabled());
        QVERIFY(!child<QGroupBox>(&reloaded, "boxGain")->isEnabled());
    }

    void noiseGateRoundTrip_data()
    {
        QTest::addColumn<int>("low");
        // Word 4 is written with register 31 and each row's low byte, and a load followed by a
        // save must give the same word back.
        QTest::newRow("defaults") << 0xAB;
        QTest::newRow("1 dB, cut-off off, no limiting") << 0x00;
        QTest::newRow("2 dB") << 0x43;
        QTest::newRow("off, -90 dB") << 0xFF;
    }
    void noiseGateRoundTrip()
    {
        QFETCH(int, low);
        EditorRig rig;
        // The defaults are written first, so the other eight words are valid when the editor
        // loads.
        WInput defaults(nullptr, rig.model(), rig.block(BlockView::Input, 0), 0, 0, false);
        rig.setWord(offset(0) + 8, quint16(31 << 8 | low));
        WInput w(nullptr, rig.model(), rig.block(BlockView::Input, 0), 0, 1, false);
        w.Save();
        QCOMPARE(rig.word(offset(0) + 8), quint16(31 << 8 | low));
    }

    void attackAndDecaySendTwoWordsInOrder()
    {
        EditorRig rig;
        rig.connectLink();
        WInput w(&rig.thread, rig.model(), rig.block(BlockView::Input, 1), 1, 1, true);
        child<QRadioButton>(&w, "radioAgc")->setChecked(true);
        EditorRig::button(&w, "bTest")->click();
        dial(&w, "dialDecay")->setValue(7);
        dial(&w, "dialAttack")->setValue(3);
        rig.settle();
        // Moving the dials sends nothing before the timer expires; after it expires, each changed
        // word goes out as its own write.
        QVERIFY(rig.liveWrites().isEmpty());
        EditorRig::expire(&w);
        rig.settle();
        // The two writes carry full words, register 103 first and 104 second, in the order the
        // list fixes, although the decay dial was moved before the attack dial.
        QCOMPARE(rig.liveWrites(), (QList<LiveWrite>{{11, 0, 0, EditorRig::wire({103 << 8 | 0x8C})},
                                                     {11, 0, 0, EditorRig::wire({104 << 8 | 0x9C})}}));
        // After sending, the timer is expected to be stopped, so nothing is sent again.
        QCOMPARE(w.findChild<QTimer *>("testTimer")->isActive(), false);
    }
};

QTEST_MAIN(TestWInput)
#include "tst_winput.moc"
