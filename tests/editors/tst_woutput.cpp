/*
 * Qt Test cases for WOutput, which edits six output records of five words each, starting at offset
 * 132 and ten bytes apart. Each word holds a register number in its high byte and a value in its
 * low byte. The register depends on model and output index, so words() builds the expected records
 * from registers() and a list of low bytes. Control n shows word n - 1, and dialAmp with spinAmp
 * drives word 4. Live tests click bTest, change controls, expire the test timer and settle the rig
 * before reading the writes sent.
 */
#include "editorrig.h"
#include "woutput.h"

#include <QDial>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>

// The output editor: its register numbers by index and model, its defaults, the attenuation display
// and the live writes of the words that changed.
class TestWOutput : public QObject
{
    Q_OBJECT

    static int offset(int k) { return 132 + 10 * k; }
    // Entry i is highs[i] << 8 | lows[i], so 0x5B and 9 give 0x5B09; both lists need at least five
    // entries.
    static QList<quint16> words(const QList<int> &highs, const QList<int> &lows)
    {
        QList<quint16> out;
        for (int i = 0; i < 5; ++i)
            out.append(quint16(highs[i] << 8 | lows[i]));
        return out;
    }
    // Register numbers as the controller's codec wiring gives them.
    static QList<int> registers(quint16 model, int index)
    {
        // Rows are output indexes 0..5. Each LT row swaps words 0 and 1 and words 2 and 3 of the
        // NT row, so 0x5B, 0x5C becomes 0x5C, 0x5B.
        static const QList<QList<int>> nt = {{0x5B, 0x5C, 0x58, 0x59, 0x5D}, {0x54, 0x55, 0x51, 0x52, 0x56},
                                             {0x3F, 0x40, 0x3C, 0x3D, 0x41}, {0x46, 0x47, 0x43, 0x44, 0x48},
                                             {0x31, 0x32, 0x2E, 0x2F, 0x33}, {0x38, 0x39, 0x35, 0x36, 0x3A}};
        static const QList<QList<int>> lt = {{0x5C, 0x5B, 0x59, 0x58, 0x5D}, {0x55, 0x54, 0x52, 0x51, 0x56},
                                             {0x40, 0x3F, 0x3D, 0x3C, 0x41}, {0x47, 0x46, 0x44, 0x43, 0x48},
                                             {0x32, 0x31, 0x2F, 0x2E, 0x33}, {0x39, 0x38, 0x36, 0x35, 0x3A}};
        // Every model other than the LT takes the NT table.
        return (model == TDev::ModelLT ? lt : nt)[index];
    }

private Q_SLOTS:
    void initTestCase() { EditorRig::useEnvironmentLocale(); }

    void defaultsMode_data()
    {
        QTest::addColumn<quint16>("model");
        QTest::addColumn<int>("index");
        QTest::addColumn<QList<int>>("lows");
        // Low bytes expected after the defaults, one row per output, word 4 being the amplifier
        // word.
        const QList<QList<int>> lt = {{0x80, 0, 0, 0, 9}, {0, 0, 0x80, 0, 9},           {0x80, 0, 0, 0, 13},
                                      {0, 0, 0, 0, 5},    {0x80, 0x80, 0x80, 0x80, 13}, {0, 0, 0, 0, 6}};
        const QList<QList<int>> nt = {{0, 150, 0, 17, 9}, {0, 22, 0, 145, 9},           {0, 0, 0, 0, 6},
                                      {0, 0, 0, 0, 5},    {0x80, 0x80, 0x80, 0x80, 13}, {0, 0, 0, 0, 6}};
        for (int k = 0; k < 6; ++k) {
            QTest::addRow("LT output %d", k) << TDev::ModelLT << k << lt[k];
            QTest::addRow("NT output %d", k) << TDev::ModelNT << k << nt[k];
        }
    }
    void defaultsMode()
    {
        QFETCH(quint16, model);
        QFETCH(int, index);
        QFETCH(QList<int>, lows);
        EditorRig rig(model);
        // 0xFFFF in every word makes each expected byte come from the defaults.
        rig.setWords(offset(index), {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF});
        // The editor is allocated on the heap with no parent and watched through QPointer, since a
        // level-0 editor is expected to delete itself.
        QPointer<WOutput> w = new WOutput(nullptr, rig.model(), rig.block(BlockView::Output, index), index, 0, false);
        QVERIFY(!w->isVisible());
        QCOMPARE(rig.words(offset(index), 5), words(registers(model, index), lows));
        // Running the deferred deletions clears the pointer only if the editor queued its own
        // deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());
    }

    void receiverOneRegisterByModel()
    {
        EditorRig lt(TDev::ModelLT);
        WOutput ltWindow(nullptr, lt.model(), lt.block(BlockView::Output, 0), 0, 1, false);
        // Word 0 of output 0 carries 0x5C on the LT and 0x5B on the NT, matching the swapped table
        // rows.
        QCOMPARE(lt.word(offset(0)) >> 8, 0x5C);
        EditorRig nt(TDev::ModelNT);
        WOutput ntWindow(nullptr, nt.model(), nt.block(BlockView::Output, 0), 0, 1, false);
        QCOMPARE(nt.word(offset(0)) >> 8, 0x5B);
    }

    void attenuation_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("shown");
        // Neighbouring steps show where the spacing changes: 37 gives -18.5 but 38 gives -19.1,
        // and 118 shows the off text instead of a number.
        QTest::newRow("0") << 0 << "0";
        QTest::newRow("37") << 37 << "-18.5";
        QTest::newRow("38") << 38 << "-19.1";
        QTest::newRow("71") << 71 << "-35.6";
        QTest::newRow("72") << 72 << "-36.2";
        QTest::newRow("98") << 98 << "-49.2";
        QTest::newRow("99") << 99 << "-49.8";
        QTest::newRow("103") << 103 << "-51.8";
        QTest::newRow("104") << 104 << "-52.2";
        QTest::newRow("110") << 110 << "-58.3";
        QTest::newRow("117") << 117 << "-78.3";
        QTest::newRow("118") << 118 << "Откл.";
    }
    void attenuation()
    {
        QFETCH(int, step);
        QFETCH(QString, shown);
        EditorRig rig;
        // Byte offset 4 is word 2, shown by line3; bit 0x80 marks it on, and the low seven bits
        // hold the step.
        rig.setWord(offset(3) + 4, quint16(0x43 << 8 | 0x80 | step));
        WOutput w(nullptr, rig.model(), rig.block(BlockView::Output, 3), 3, 1, false);
        QCOMPARE(w.findChild<QLineEdit *>("line3")->text(), shown);
    }

    void outOfRangeLevelLoadsClampedAndSavesBack()
    {
        EditorRig rig;
        // Word 0 is 0x7F: with bit 0x80 clear, box1 stays unchecked, and step 127 loads clamped to
        // 118. Word 1 (0x85) checks box2, and word 4 (0xFD) loads as gain 9.
        rig.setWords(offset(1), {0x7F, 0x80 | 5, 0, 0, 0xFD});
        WOutput w(nullptr, rig.model(), rig.block(BlockView::Output, 1), 1, 1, false);
        QVERIFY(!w.findChild<QGroupBox *>("box1")->isChecked());
        QCOMPARE(w.findChild<QDial *>("dial1")->value(), 118);
        QCOMPARE(w.findChild<QLineEdit *>("line1")->text(), QString("Откл."));
        QVERIFY(w.findChild<QGroupBox *>("box2")->isChecked());
        QCOMPARE(w.findChild<QSpinBox *>("spinAmp")->value(), 9);
        // Save writes 118 back into word 0 and rewrites every high byte from the LT row, the
        // default rig's model.
        w.Save();
        // The amplifier word keeps only its gain and the two on bits.
        QCOMPARE(rig.words(offset(1), 5), words(registers(TDev::ModelLT, 1), {118, 0x85, 0, 0, 0x99}));
    }

    void defaultAmplifierBitDoesNotSurviveASave()
    {
        EditorRig rig;
        // The level-0 window writes 13 into the amplifier low byte; the level-1 window then loads
        // that byte and saves it as 9, so bit 0x04 is lost.
        WOutput defaults(nullptr, rig.model(), rig.block(BlockView::Output, 2), 2, 0, false);
        QCOMPARE(rig.word(offset(2) + 8) & 0xFF, 13);
        WOutput w(nullptr, rig.model(), rig.block(BlockView::Output, 2), 2, 1, false);
        w.Save();
        QCOMPARE(rig.word(offset(2) + 8) & 0xFF, 9);
    }

    void amplifierDialAndSpinBoxGiveOneWordFourWrite_data()
    {
        QTest::addColumn<bool>("bySpinBox");
        QTest::newRow("dial") << false;
        QTest::newRow("spin box") << true;
    }
    void amplifierDialAndSpinBoxGiveOneWordFourWrite()
    {
        QFETCH(bool, bySpinBox);
        EditorRig rig(TDev::ModelNT);
        rig.connectLink();
        // With a thread and connected set to true, the editor can send live once bTest is clicked.
        WOutput w(&rig.thread, rig.model(), rig.block(BlockView::Output, 5), 5, 1, true);
        EditorRig::button(&w, "bTest")->click();
        auto *dial = w.findChild<QDial *>("dialAmp");
        auto *spin = w.findChild<QSpinBox *>("spinAmp");
        // The dial and the spin box follow each other, whichever one is set.
        for (int gain : {3, 4, 7}) {
            if (bySpinBox)
                spin->setValue(gain);
            else
                dial->setValue(gain);
            QCOMPARE(dial->value(), gain);
            QCOMPARE(spin->value(), gain);
        }
        // Gains 3, 4 and 7 collapse into one write of the last value as packet id 11. The word is
        // NT output 5's register 0x3A with 7 * 16 = 0x70 below it, giving 0x3A70.
        EditorRig::expire(&w);
        rig.settle();
        QCOMPARE(rig.liveWrites(), (QList<LiveWrite>{{11, 0, 0, EditorRig::wire({0x3A00 | 7 * 16})}}));
    }

    void changedSignalWordsAreSentLowestFirst()
    {
        EditorRig rig;
        rig.connectLink();
        WOutput w(&rig.thread, rig.model(), rig.block(BlockView::Output, 0), 0, 1, true);
        EditorRig::button(&w, "bTest")->click();
        // dial4 changes word 3 and box2 changes word 1; words 0, 2 and 4 stay as loaded.
        w.findChild<QDial *>("dial4")->setValue(10);
        w.findChild<QGroupBox *>("box2")->setChecked(true);
        EditorRig::expire(&w);
        rig.settle();
        const QList<quint16> now = rig.words(offset(0), 5);
        // Only changed words go out, one packet each, word 1 before word 3.
        QCOMPARE(rig.liveWrites(),
                 (QList<LiveWrite>{{11, 0, 0, EditorRig::wire({now[1]})}, {11, 0, 0, EditorRig::wire({now[3]})}}));
        // 0x5B and 0x58 are the LT registers of output 0's words 1 and 3.
        QCOMPARE(now[1] >> 8, 0x5B);
        QCOMPARE(now[3], quint16(0x58 << 8 | 10));
    }
};

QTEST_MAIN(TestWOutput)
#include "tst_woutput.moc"
