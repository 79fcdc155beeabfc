/*
 * Qt Test cases for WPhy, whose block holds sixteen two-word slots from offset 734. reg(i)
 * addresses the second word of slot i, which the editor owns, while the first word of each slot is
 * left as it is. Tests reset the block with a level-0 open and then open at a level. They drive
 * either the hexadecimal line edits D0..D15 or the option widgets, which write their bits into the
 * image at once and refresh the line edits from it. LT options sit in register 12 and NT options
 * in registers 0, 2 and 5. The test button sends the whole 64-byte block as one packet.
 */
#include "editorrig.h"
#include "wphy.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <memory>

// The PHY register editor: register i in block word 2i + 1, the option bits of each model written at
// once, the register tab by level and the test that sends the whole block.
class TestWPhy : public QObject
{
    Q_OBJECT

    static constexpr int Offset = 734;
    // Image offset of register i.
    static int reg(int i) { return Offset + 4 * i + 2; }

    // Q_ASSERT checks only in debug builds, where a wrong object name then stops at the lookup
    // rather than at a null dereference.
    template <class T> static T *get(QWidget *w, const QString &name)
    {
        T *child = w->findChild<T *>(name);
        Q_ASSERT(child);
        return child;
    }
    static QLineEdit *line(QWidget *w, int i) { return get<QLineEdit>(w, "D" + QString::number(i)); }
    // checkedId returns -1 when no button of the group is checked.
    static int linkMode(QWidget *w) { return get<QButtonGroup>(w, "modeAN")->checkedId(); }
    static QString linkLabel(QWidget *w, int id) { return get<QLabel>(w, "sAn" + QString::number(id))->text(); }

    // connected is passed as true only together with rig.connectLink(), so that the test button
    // can send.
    static std::unique_ptr<WPhy> open(EditorRig &rig, quint8 level = 1, bool connected = false)
    {
        return std::make_unique<WPhy>(&rig.thread, rig.model(), rig.block(BlockView::Phy, 0), level, connected);
    }

    // The registers as the editor's defaults leave them.
    static void withDefaults(EditorRig &rig) { open(rig, 0); }

    // Presses a link mode button as the mouse does.
    static void press(QWidget *w, int id)
    {
        QTest::mouseClick(get<QRadioButton>(w, "An" + QString::number(id)), Qt::LeftButton);
    }

private Q_SLOTS:
    void initTestCase() { EditorRig::useEnvironmentLocale(); }

    void defaultsLeaveTheFirstWordOfEachSlot_data()
    {
        QTest::addColumn<quint16>("model");
        QTest::addColumn<QList<quint16>>("registers");
        // Expected second words after the defaults; the NT sets only its first six registers and
        // leaves the rest at zero.
        QTest::newRow("LT") << TDev::ModelLT
                            << QList<quint16>{0x4000, 0x016E, 0x0000, 0x4800, 0x0004, 0x03E8, 0x7CE0, 0x001F,
                                              0x00B0, 0x0500, 0x0300, 0x0400, 0x009F, 0x8000, 0xFFFF, 0xA800};
        QTest::newRow("NT") << TDev::ModelNT << QList<quint16>{0x0000, 0x0004, 0xF801, 0x0020, 0x010B, 0x0001, 0, 0,
                                                               0,      0,      0,      0,      0,      0,      0, 0};
    }
    void defaultsLeaveTheFirstWordOfEachSlot()
    {
        QFETCH(quint16, model);
        QFETCH(QList<quint16>, registers);
        EditorRig rig(model);
        withDefaults(rig);
        // Both words of every slot get 0xAAAA, so the first words prove untouched and the second
        // words prove reset.
        for (int i = 0; i < 32; ++i)
            rig.setWord(Offset + 2 * i, 0xAAAA);
        auto w = open(rig, 0);
        QVERIFY(!w->isVisible());
        for (int i = 0; i < 16; ++i) {
            QCOMPARE(rig.word(reg(i) - 2), quint16(0xAAAA));
            QCOMPARE(rig.word(reg(i)), registers[i]);
        }
    }

    void registersTabByLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("tabs");
        // Only levels 4 and 10 get the second tab.
        for (int level : {1, 2, 3, 5, 6})
            QTest::newRow(qPrintable(QString("level %1").arg(level))) << level << 1;
        QTest::newRow("level 4") << 4 << 2;
        QTest::newRow("level 10") << 10 << 2;
    }
    void registersTabByLevel()
    {
        QFETCH(int, level);
        QFETCH(int, tabs);
        EditorRig rig;
        withDefaults(rig);
        auto w = open(rig, quint8(level));
        auto *tabWidget = get<QTabWidget>(w.get(), "tabs");
        QCOMPARE(tabWidget->count(), tabs);
        // The first tab is current whatever the level.
        QCOMPARE(tabWidget->currentWidget(), get<QWidget>(w.get(), "tab0"));
        QCOMPARE(tabWidget->tabText(0), QString("Режимы"));
        if (tabs == 2)
            QCOMPARE(tabWidget->tabText(1), QString("Дополнительно"));
    }

    void hiddenRegistersAreStillReadOnSave()
    {
        EditorRig rig;
        withDefaults(rig);
        // At level 1 there is no register tab, yet D9 still loads this value, and Save reads its
        // edited text.
        rig.setWord(reg(9), 0x0A5C);
        auto w = open(rig, 1);
        QCOMPARE(line(w.get(), 9)->text(), QString("0A5C"));
        line(w.get(), 9)->setText("BEEF");
        w->Save();
        QCOMPARE(rig.word(reg(9)), quint16(0xBEEF));
    }

    void registerNamesByModel_data()
    {
        QTest::addColumn<quint16>("model");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("LT") << TDev::ModelLT
                            << QStringList{"TXFDPR", "TXCR",  "TXQCR", "RXFDPR", "RXFCTR", "RXDTTR", "RXCR1", "RXCR2",
                                           "RXQCR",  "FCLWR", "FCHWR", "FCOWR",  "P1CR",   "P1SR",   "mISR",  "mIER"};
        QTest::newRow("NT") << TDev::ModelNT
                            << QStringList{"SWSCR3", "SWSCR2", "SWSCR1", "MISR1", "PHYSCR", "PBO",   "Rsrv0", "Rsrv1",
                                           "Rsrv2",  "Rsrv3",  "Rsrv4",  "Rsrv5", "Rsrv6",  "Rsrv7", "Rsrv8", "Rsrv9"};
    }
    void registerNamesByModel()
    {
        QFETCH(quint16, model);
        QFETCH(QStringList, names);
        EditorRig rig(model);
        withDefaults(rig);
        auto w = open(rig, 10);
        for (int i = 0; i < 16; ++i)
            QCOMPARE(get<QLabel>(w.get(), "name_" + QString::number(i))->text(), names[i]);
        // The Pbo combo and its label show only on the NT.
        QCOMPARE(get<QComboBox>(w.get(), "Pbo")->isHidden(), model == TDev::ModelLT);
        QCOMPARE(get<QLabel>(w.get(), "sPbo")->isHidden(), model == TDev::ModelLT);
    }

    void hexadecimalLineEdits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<quint16>("stored");
        QTest::newRow("upper case") << "ABCD" << quint16(0xABCD);
        QTest::newRow("lower case") << "00af" << quint16(0x00AF);
        QTest::newRow("short") << "7" << quint16(0x7);
        // Empty text stores 0, and short text is read as a hex number, so "7" stores 0x0007.
        QTest::newRow("empty") << "" << quint16(0);
    }
    void hexadecimalLineEdits()
    {
        QFETCH(QString, typed);
        QFETCH(quint16, stored);
        EditorRig rig;
        withDefaults(rig);
        auto w = open(rig, 10);
        line(w.get(), 14)->setText(typed);
        w->Save();
        QCOMPARE(rig.word(reg(14)), stored);
        // Save leaves the first word of the slot as the defaults left it.
        QCOMPARE(rig.word(reg(14) - 2), quint16(0));
    }

    void ltAutoNegotiationRelabelsTheLinkModes()
    {
        EditorRig rig;
        withDefaults(rig);
        auto w = open(rig, 10);
        // The default P1CR 0x009F: auto-negotiation on, all four modes advertised.
        QVERIFY(get<QCheckBox>(w.get(), "chkAN")->isChecked());
        QCOMPARE(linkMode(w.get()), 3);
        QCOMPARE(linkLabel(w.get(), 0), QString("10Base-T, Half или Full-Duplex"));
        QCOMPARE(linkLabel(w.get(), 3), QString("10Base-T или 100Base-TX, Half или Full-Duplex"));

        // Switching auto-negotiation off clears bit 7, turning 0x9F into 0x1F. It also rewrites
        // D12 and shows the forced mode taken from bits 5 and 6, here 0.
        get<QCheckBox>(w.get(), "chkAN")->click();
        QCOMPARE(rig.word(reg(12)), quint16(0x001F));
        QCOMPARE(line(w.get(), 12)->text(), QString("001F"));
        QCOMPARE(linkMode(w.get()), 0);
        QCOMPARE(linkLabel(w.get(), 0), QString("10Base-T, Half-Duplex"));
        QCOMPARE(linkLabel(w.get(), 2), QString("100Base-Tx, Half-Duplex"));

        // Forced: bit 5 full duplex, bit 6 100 Mbit/s.
        press(w.get(), 3);
        QCOMPARE(rig.word(reg(12)), quint16(0x007F));
        // Mode 1 keeps only bit 5, so 0x7F becomes 0x3F.
        press(w.get(), 1);
        QCOMPARE(rig.word(reg(12)), quint16(0x003F));

        // Turning auto-negotiation back on sets bit 7 and keeps bit 5, giving 0xBF, whose low
        // nibble 0xF reads as mode 3.
        get<QCheckBox>(w.get(), "chkAN")->click();
        QCOMPARE(rig.word(reg(12)), quint16(0x00BF));
        QCOMPARE(linkMode(w.get()), 3);
        // With auto-negotiation on, a mode press rewrites only the low nibble, 0x5 for mode 2 and
        // 0x3 for mode 0, so 0xBF becomes 0xB5 and then 0xB3.
        press(w.get(), 2);
        QCOMPARE(rig.word(reg(12)), quint16(0x00B5));
        QCOMPARE(linkMode(w.get()), 2);
        press(w.get(), 0);
        QCOMPARE(rig.word(reg(12)), quint16(0x00B3));
        QCOMPARE(linkMode(w.get()), 0);
    }

    void advertisementReadBack_data()
    {
        QTest::addColumn<quint16>("p1cr");
        QTest::addColumn<int>("id");
        // With bit 7 set, the mode comes from the low nibble: 0xF gives 3, 0x5 gives 2, 0xC gives
        // 1 and 0x3 gives 0.
        QTest::newRow("0x9F") << quint16(0x9F) << 3;
        QTest::newRow("0x85") << quint16(0x85) << 2;
        QTest::newRow("0x8C") << quint16(0x8C) << 1;
        QTest::newRow("0x83") << quint16(0x83) << 0;
        // 0x1 matches none of the four nibbles and reads back as mode 3.
        QTest::newRow("0x81 is none of them") << quint16(0x81) << 3;
        // With bit 7 clear, the mode is bit 6 times two plus bit 5, so 0x40 gives 2.
        QTest::newRow("forced 100 half") << quint16(0x40) << 2;
    }
    void advertisementReadBack()
    {
        QFETCH(quint16, p1cr);
        QFETCH(int, id);
        EditorRig rig;
        withDefaults(rig);
        rig.setWord(reg(12), p1cr);
        auto w = open(rig);
        QCOMPARE(linkMode(w.get()), id);
    }

    void ltMdi()
    {
        EditorRig rig;
        withDefaults(rig);
        auto w = open(rig);
        auto *automatic = get<QCheckBox>(w.get(), "chkMDI");
        auto *manual = get<QRadioButton>(w.get(), "modeMDI");
        // By default automatic MDI is on and the manual radio is disabled.
        QVERIFY(automatic->isChecked());
        QVERIFY(!manual->isEnabled());
        // Clearing automatic sets 0x400 in P1CR, turning 0x009F into 0x049F, and enables the
        // manual radio, which then adds or removes 0x200.
        automatic->click();
        QCOMPARE(rig.word(reg(12)), quint16(0x049F));
        QVERIFY(manual->isEnabled());
        manual->click();
        QCOMPARE(rig.word(reg(12)), quint16(0x069F));
        QVERIFY(manual->isChecked());
        // A lone radio button can be switched off again.
        manual->click();
        QVERIFY(!manual->isChecked());
        QCOMPARE(rig.word(reg(12)), quint16(0x049F));
        // Automatic on clears 0x400 again, back to 0x009F, and disables the manual radio.
        automatic->click();
        QCOMPARE(rig.word(reg(12)), quint16(0x009F));
        QVERIFY(!manual->isEnabled());
    }

    void ntModes()
    {
        EditorRig rig(TDev::ModelNT);
        withDefaults(rig);
        auto w = open(rig, 10);
        auto *automatic = get<QCheckBox>(w.get(), "chkMDI");
        auto *manual = get<QRadioButton>(w.get(), "modeMDI");
        auto *negotiation = get<QCheckBox>(w.get(), "chkAN");
        auto *pbo = get<QComboBox>(w.get(), "Pbo");
        // SWSCR1 0xF801: automatic MDI/MDIX, auto-negotiation, link mode 3.
        QVERIFY(automatic->isChecked());
        QVERIFY(negotiation->isChecked());
        QCOMPARE(linkMode(w.get()), 3);
        QCOMPARE(pbo->currentText(), QString("140 м"));

        // Clearing automatic clears 0x4000 in SWSCR1, turning 0xF801 into 0xB801.
        automatic->click();
        QCOMPARE(rig.word(reg(2)), quint16(0xB801));
        // The manual radio writes SWSCR3 instead: 0x0060 when on and 0 when off.
        manual->click();
        QCOMPARE(rig.word(reg(0)), quint16(0x0060));
        manual->click();
        QCOMPARE(rig.word(reg(0)), quint16(0x0000));
        // Auto-negotiation off clears 0x2000, turning 0xB801 into 0x9801, which reads as forced
        // mode 3 from bits 12 and 11.
        negotiation->click();
        QCOMPARE(rig.word(reg(2)), quint16(0x9801));
        // Forced mode 1 clears 0x1000 and leaves 0x0800, turning 0x9801 into 0x8801.
        press(w.get(), 1);
        QCOMPARE(rig.word(reg(2)), quint16(0x8801));
        QCOMPARE(linkMode(w.get()), 1);
        QCOMPARE(linkLabel(w.get(), 1), QString("10Base-T, Full-Duplex"));

        // Choosing a Pbo item writes its value to register 5 at once and updates D5; the item
        // chosen here by its text stores 3.
        pbo->setCurrentText("70 м");
        QCOMPARE(rig.word(reg(5)), quint16(3));
        QCOMPARE(line(w.get(), 5)->text(), QString("0003"));
    }

    void txPowerBeyondTheListShowsNoItem()
    {
        // A stored PBO the list does not hold is kept until the user chooses an item; any item, also
        // the last one, is then written and sent.
        EditorRig rig(TDev::ModelNT);
        withDefaults(rig);
        rig.setWord(reg(5), 7);
        rig.connectLink();
        auto w = open(rig, 10, true);
        auto *pbo = get<QComboBox>(w.get(), "Pbo");
        // 7 lies beyond the list, so no item is current and the text is empty, while D5 still
        // shows 0007.
        QCOMPARE(pbo->currentIndex(), -1);
        QCOMPARE(pbo->currentText(), QString());
        QCOMPARE(line(w.get(), 5)->text(), QString("0007"));

        // Index 4 stores 4, so here the item index is the stored value.
        pbo->setCurrentIndex(4);
        QCOMPARE(pbo->currentText(), QString("5 м"));
        QCOMPARE(rig.word(reg(5)), quint16(4));
        QCOMPARE(line(w.get(), 5)->text(), QString("0004"));
        EditorRig::button(w.get(), "bTest")->click();
        rig.settle();
        QCOMPARE(rig.liveWrites().size(), 1);
        // Register 5's second word starts at byte 4 * 5 + 2 = 22 of the block packet.
        QCOMPARE(rig.liveWrites().constFirst().data.mid(4 * 5 + 2, 2), EditorRig::wire({4}));
        w->Save();
        QCOMPARE(rig.word(reg(5)), quint16(4));
    }

    void txPowerBeyondTheListIsSavedUnchanged()
    {
        EditorRig rig(TDev::ModelNT);
        withDefaults(rig);
        rig.setWord(reg(5), 7);
        auto w = open(rig);
        // If the combo is never touched, Save keeps the out-of-list value 7.
        w->Save();
        QCOMPARE(rig.word(reg(5)), quint16(7));
    }

    void optionChangeRewritesTheLineEdits()
    {
        EditorRig rig;
        withDefaults(rig);
        auto w = open(rig, 10);
        // Typed but unsaved text in D0 and D12 is discarded by the next option change.
        line(w.get(), 0)->setText("1234");
        line(w.get(), 12)->setText("FFFF");
        // The MDI click rewrites every line edit from the image: D0 returns to its default 4000,
        // and D12 shows 0x009F with 0x400 set.
        get<QCheckBox>(w.get(), "chkMDI")->click();
        QCOMPARE(line(w.get(), 0)->text(), QString("4000"));
        QCOMPARE(line(w.get(), 12)->text(), QString("049F"));
    }

    void testSendsTheWholeBlockOnce()
    {
        EditorRig rig;
        withDefaults(rig);
        rig.connectLink();
        auto w = open(rig, 10, true);
        QAbstractButton *test = EditorRig::button(w.get(), "bTest");
        QCOMPARE(test->text(), QString("Тест"));
        // A plain push button, so one click gives one send.
        QVERIFY(!test->isCheckable());
        QVERIFY(test->isEnabled());
        line(w.get(), 15)->setText("1357");
        test->click();
        rig.settle();
        QCOMPARE(rig.liveWrites().size(), 1);
        const LiveWrite sent = rig.liveWrites().constFirst();
        QCOMPARE(sent.id, quint16(2)); // the PHY test packet
        QCOMPARE(sent.op, quint8(0));
        QCOMPARE(sent.ch, quint8(0));
        QCOMPARE(sent.data.size(), 64);
        // Sixteen slots of two words make 64 bytes, and the last four bytes hold slot 15: first
        // word 0, then the typed 0x1357.
        QCOMPARE(sent.data.mid(60, 4), EditorRig::wire({0, 0x1357}));
        // After the send, the device's settings hold the typed value, and register 12 keeps its
        // default.
        QCOMPARE(rig.device.settings().word(reg(15)), quint16(0x1357));
        QCOMPARE(rig.device.settings().word(reg(12)), quint16(0x009F));

        // Unplugging disables the test button.
        rig.unplug();
        QVERIFY(!test->isEnabled());
    }
};

QTEST_MAIN(TestWPhy)
#include "tst_wphy.moc"
