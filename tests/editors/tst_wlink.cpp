/*
 * Drives the WLink IP channel editor against an EditorRig model and checks the words it reads and
 * writes. Each test builds a rig and opens each of the eight channels at level 0 to lay down their
 * records. It then changes words of one 27-word record through offset, opens that channel, works
 * its widgets by object name and compares the record after loading or after Save. Dialogs go
 * through ScriptedPrompts, whose onDialog hook is reinstalled in init before every test; the hook
 * records each dialog into shown and accepts it. Timers are compared in 31.25 ms ticks and the
 * loss time as (N3+1)·T3.
 */
#include "editorrig.h"
#include "scriptedprompts.h"
#include "wlink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <memory>

// The IP channel editor: what loading clamps and writes back, the derived displays and limits, how the
// addresses are checked on save, and what the NT hides.
class TestWLink : public QObject
{
    Q_OBJECT

    static constexpr int Base = 270;
    // A channel record spans 54 bytes, 27 words, after a base of 270, and word counts 2-byte
    // units: offset(2, 5) = 270 + 108 + 10 = 388.
    static int offset(int channel, int word = 0) { return Base + 54 * channel + 2 * word; }

    // Looks a child up by object name; the Q_ASSERT is active only in debug builds, so a release
    // build hands back null for a missing name.
    template <class T> static T *get(QWidget *w, const char *name)
    {
        T *child = w->findChild<T *>(name);
        Q_ASSERT(child);
        return child;
    }

    // Builds the editor over the rig's Link block for the channel, with the shared prompts. At
    // level 0 it writes the record without showing itself (see
    // defaultsModeWritesTheProtocolWordsOnly). The title counts channels from 1, and the refusal
    // test expects it as the message box title.
    std::unique_ptr<WLink> open(EditorRig &rig, int channel, quint8 level = 1)
    {
        auto w = std::make_unique<WLink>(&rig.thread, rig.model(), rig.block(BlockView::Link, channel), quint8(channel),
                                         level, prompts);
        w->setWindowTitle(QString("Сеть - IP Канал %1").arg(channel + 1));
        return w;
    }

    // The eight channel records as the editor's defaults leave them.
    void withDefaults(EditorRig &rig)
    {
        // Each window is destroyed at the end of its iteration, so only what it wrote into the
        // model remains.
        for (int channel = 0; channel < 8; ++channel)
            open(rig, channel, 0);
    }

    // What the refusal's message box showed, and it is answered with its only button.
    struct Shown
    {
        QString title;
        QString text;
        QStringList buttons;
        // Stays NoIcon when the dialog is not a QMessageBox.
        QMessageBox::Icon icon = QMessageBox::NoIcon;
    };
    // One entry per dialog raised, in order; tests compare its size to prove that no second
    // refusal appeared.
    QList<Shown> shown;

    // Handed to every WLink by open and replaced in init, so no hook from an earlier test carries
    // over.
    ScriptedPrompts prompts;

private Q_SLOTS:
    void initTestCase() { EditorRig::useEnvironmentLocale(); }

    void init()
    {
        shown.clear();
        prompts = ScriptedPrompts();
        // Every dialog is answered Accepted at once, and a dialog that is not a QMessageBox still
        // adds an empty entry, so shown.size() counts all dialogs.
        prompts.onDialog = [this](QDialog *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            Shown s;
            if (box) {
                s.title = box->windowTitle();
                s.text = box->text();
                s.icon = box->icon();
                for (QAbstractButton *b : box->buttons())
                    s.buttons << b->text();
            }
            shown.append(s);
            return int(QDialog::Accepted);
        };
    }

    void defaultsModeWritesTheProtocolWordsOnly_data()
    {
        QTest::addColumn<quint16>("model");
        QTest::addColumn<QList<quint16>>("expected");
        // Channel index 2, named from 1. Word layout: addresses 0 to 7, ports 8 and 9, TOS 10, TTL
        // 11, counters N0..K 12 to 16, timers T0..T3 17 to 20, loss 21, flags 22.
        QTest::newRow("LT channel 3") << TDev::ModelLT
                                      << QList<quint16>{0xC0A8, 0x0101, 0xFFFF, 0xFF00, 0xC0A8, 0x010A, 0xC0A8, 0x011A,
                                                        30012,  30012,  0,      128,    10,     31,     10,     5,
                                                        16,     32,     12,     2,      32,     192,    1};
        // The NT row differs only in word 5 and in zeroing the remote address (6, 7), remote port
        // (9) and T0 (17), the fields the NT hides or disables.
        QTest::newRow("NT channel 3") << TDev::ModelNT
                                      << QList<quint16>{0xC0A8, 0x0101, 0xFFFF, 0xFF00, 0xC0A8, 0x011A, 0,  0,
                                                        30012,  0,      0,      128,    10,     31,     10, 5,
                                                        16,     0,      12,     2,      32,     192,    1};
    }
    void defaultsModeWritesTheProtocolWordsOnly()
    {
        QFETCH(quint16, model);
        QFETCH(QList<quint16>, expected);
        EditorRig rig(model);
        withDefaults(rig);
        // All 27 words get a marker, so the checks can tell which words level 0 rewrote.
        for (int word = 0; word < 27; ++word)
            rig.setWord(offset(2, word), 0xABCD);
        auto w = open(rig, 2, 0);
        QVERIFY(!w->isVisible());
        QCOMPARE(rig.words(offset(2), 23), expected);
        // Words 23 to 26 lie outside what the editor writes and keep the marker.
        QCOMPARE(rig.words(offset(2, 23), 4), (QList<quint16>{0xABCD, 0xABCD, 0xABCD, 0xABCD}));
    }

    void loadClampsAndWritesBack_data()
    {
        QTest::addColumn<int>("word");
        QTest::addColumn<quint16>("stored");
        QTest::addColumn<QString>("widget");
        QTest::addColumn<double>("shown");
        QTest::addColumn<quint16>("writtenBack");
        // Each row gives the stored word, what the box shows, and what opening alone, with no
        // Save, writes back; TTL keeps the low byte, 0x1FF giving 0xFF.
        QTest::newRow("TTL keeps its low byte") << 11 << quint16(0x1FF) << "sTTL" << 255.0 << quint16(0xFF);
        QTest::newRow("N0 above 255") << 12 << quint16(300) << "sN0" << 255.0 << quint16(255);
        // N1 codes stand for (code+1)·16 bytes: code 5 shows 96, and code 40 is cut to 31 and
        // shows 512.
        QTest::newRow("N1 code 40") << 13 << quint16(40) << "sN1" << 512.0 << quint16(31);
        QTest::newRow("N1 code 5") << 13 << quint16(5) << "sN1" << 96.0 << quint16(5);
        QTest::newRow("N2 above 255") << 14 << quint16(999) << "sN2" << 255.0 << quint16(255);
        QTest::newRow("N3 above 255") << 15 << quint16(256) << "sN3" << 255.0 << quint16(255);
        QTest::newRow("K above 32") << 16 << quint16(40) << "sK" << 32.0 << quint16(32);
        // T0 is not cut on load: 200 ticks lie beyond the box top of 5156 ms, which shows, yet the
        // word stays 200. T1 at 400 is cut to the byte limit 255.
        QTest::newRow("T0 of 200 ticks shows the top") << 17 << quint16(200) << "sT0" << 5156.0 << quint16(200);
        QTest::newRow("T1 above 255 ticks") << 18 << quint16(400) << "sT1" << 5156.0 << quint16(255);
        // A tick is 31.25 ms, so 32 ticks show 1000 ms.
        QTest::newRow("T3 of 32 ticks") << 20 << quint16(32) << "sT3" << 1000.0 << quint16(32);
    }
    void loadClampsAndWritesBack()
    {
        QFETCH(int, word);
        QFETCH(quint16, stored);
        QFETCH(QString, widget);
        QFETCH(double, shown);
        QFETCH(quint16, writtenBack);
        EditorRig rig;
        withDefaults(rig);
        // The form is opened without Save, so the compared word is what loading wrote back.
        rig.setWord(offset(1, word), stored);
        auto w = open(rig, 1);
        QAbstractSpinBox *box = w->findChild<QAbstractSpinBox *>(widget);
        QVERIFY(box);
        // The box may be an integer or a double spin box; both values compare as double.
        const double value = qobject_cast<QSpinBox *>(box) ? qobject_cast<QSpinBox *>(box)->value()
                                                           : qobject_cast<QDoubleSpinBox *>(box)->value();
        QCOMPARE(value, shown);
        QCOMPARE(rig.word(offset(1, word)), writtenBack);
    }

    void typeOfServiceKeepsSixBits()
    {
        EditorRig rig;
        withDefaults(rig);
        rig.setWord(offset(0, 10), 0xFFEA); // precedence 2, bits 3 and 5
        auto w = open(rig, 0);
        // Loading already keeps only bits 0 to 5: 0xFFEA & 0x3F = 0x2A.
        QCOMPARE(rig.word(offset(0, 10)), quint16(0x2A));
        QCOMPARE(get<QComboBox>(w.get(), "boxTos")->currentIndex(), 2);
        QCOMPARE(get<QComboBox>(w.get(), "boxTos")->currentText(), QString("незамедлительно [010]"));
        QVERIFY(get<QCheckBox>(w.get(), "chkTos3")->isChecked());
        QVERIFY(!get<QCheckBox>(w.get(), "chkTos4")->isChecked());
        QVERIFY(get<QCheckBox>(w.get(), "chkTos5")->isChecked());

        get<QComboBox>(w.get(), "boxTos")->setCurrentIndex(7);
        get<QCheckBox>(w.get(), "chkTos3")->setChecked(false);
        get<QCheckBox>(w.get(), "chkTos4")->setChecked(true);
        w->Save();
        // Precedence 7 in bits 0 to 2, plus bit 4 (16) and bit 5 (32), gives 55.
        QCOMPARE(rig.word(offset(0, 10)), quint16(7 | 16 | 32));
    }

    void n1RoundsDownToSixteenBytes_data()
    {
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("shown");
        QTest::addColumn<quint16>("code");
        // Bytes round down to a multiple of 16 and the code is bytes/16 − 1: 100 → 96 → 5, and 511
        // → 496 → 30.
        QTest::newRow("100") << 100 << 96 << quint16(5);
        QTest::newRow("511") << 511 << 496 << quint16(30);
        QTest::newRow("512") << 512 << 512 << quint16(31);
        QTest::newRow("64") << 64 << 64 << quint16(3);
    }
    void n1RoundsDownToSixteenBytes()
    {
        QFETCH(int, typed);
        QFETCH(int, shown);
        QFETCH(quint16, code);
        EditorRig rig;
        withDefaults(rig);
        auto w = open(rig, 0);
        get<QSpinBox>(w.get(), "sN1")->setValue(typed);
        QCOMPARE(get<QSpinBox>(w.get(), "sN1")->value(), shown);
        w->Save();
        QCOMPARE(rig.word(offset(0, 13)), code);
    }

    // Each counter box reaches its own slot and no other counter's: a change of N1 is not taken for one of N0.
    void eachCounterBoxReachesItsOwnSlot()
    {
        EditorRig rig;
        withDefaults(rig);
        auto w = open(rig, 0);
        using Slot = void (WLink::*)(int);
        const std::pair<const char *, Slot> counters[] = {{"sN0", &WLink::SpinN0},
                                                          {"sN1", &WLink::SpinN1},
                                                          {"sN2", &WLink::SpinN2},
                                                          {"sN3", &WLink::SpinN3},
                                                          {"sK", &WLink::SpinK}};
        // disconnect returns true only if a matching connection existed, so it serves as a probe.
        // The check removes the box's own connection, so these boxes stay unlinked for the rest of
        // this test.
        for (const auto &[box, own] : counters) {
            QSpinBox *spin = get<QSpinBox>(w.get(), box);
            for (const auto &[other, slot] : counters) {
                // Member pointers compare equal only for the same slot, so each box is probed
                // against the four other counters.
                if (slot != own)
                    QVERIFY2(!QObject::disconnect(spin, &QSpinBox::valueChanged, w.get(), slot),
                             qPrintable(QString("%1 reaches the slot of %2").arg(box, other)));
            }
            QVERIFY2(QObject::disconnect(spin, &QSpinBox::valueChanged, w.get(), own), box);
        }
    }

    void t1LimitsT2()
    {
        EditorRig rig;
        withDefaults(rig);
        auto w = open(rig, 0);
        auto *t1 = get<QDoubleSpinBox>(w.get(), "sT1");
        auto *t2 = get<QDoubleSpinBox>(w.get(), "sT2");
        // T1 sets T2's maximum: a larger T2 is clamped, and lowering T1 pulls T2 down with it.
        t1->setValue(375);
        QCOMPARE(t2->maximum(), 375.0);
        t2->setValue(1000);
        QCOMPARE(t2->value(), 375.0);
        t1->setValue(125);
        QCOMPARE(t2->value(), 125.0);
        w->Save();
        // 125 ms / 31.25 = 4 ticks for both T1 and T2.
        QCOMPARE(rig.word(offset(0, 18)), quint16(4));
        QCOMPARE(rig.word(offset(0, 19)), quint16(4));
    }

    void storedT2AboveT1LoadsAsT1_data()
    {
        QTest::addColumn<quint16>("t1");
        QTest::addColumn<double>("shownT1");
        QTest::addColumn<quint16>("savedT1");
        // T2 is 20 ticks (625 ms) in every row, above each T1, so it loads equal to T1.
        QTest::newRow("T1 375 ms") << quint16(12) << 375.0 << quint16(12);
        // The smallest T1 is what the form's box already shows: T2 is bounded all the same.
        QTest::newRow("T1 1 tick") << quint16(1) << 31.25 << quint16(1);
        // 0 ticks shows as the box minimum of 31.25 ms and is saved as 1 tick.
        QTest::newRow("T1 0 ticks") << quint16(0) << 31.25 << quint16(1);
    }
    void storedT2AboveT1LoadsAsT1()
    {
        QFETCH(quint16, t1);
        QFETCH(double, shownT1);
        QFETCH(quint16, savedT1);
        EditorRig rig;
        withDefaults(rig);
        rig.setWords(offset(0, 18), {t1, 20});
        auto w = open(rig, 0);
        auto *t2 = get<QDoubleSpinBox>(w.get(), "sT2");
        QCOMPARE(get<QDoubleSpinBox>(w.get(), "sT1")->value(), shownT1);
        QCOMPARE(t2->maximum(), shownT1);
        QCOMPARE(t2->value(), shownT1);
        w->Save();
        QCOMPARE(rig.word(offset(0, 18)), savedT1);
        QCOMPARE(rig.word(offset(0, 19)), savedT1);
    }

    void timersAreStoredInWholeTicks_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<double>("ms");
        QTest::addColumn<int>("word");
        QTest::addColumn<quint16>("ticks");
        // Save truncates ms / 31.25: 100 → 3.2 → 3, 5156 → 164.99 → 164, and 62.49 → 1.99 → 1.
        QTest::newRow("T3 100 ms") << "sT3" << 100.0 << 20 << quint16(3);
        QTest::newRow("T3 top") << "sT3" << 5156.0 << 20 << quint16(164);
        QTest::newRow("T0 zero") << "sT0" << 0.0 << 17 << quint16(0);
        QTest::newRow("T0 62.49") << "sT0" << 62.49 << 17 << quint16(1);
    }
    void timersAreStoredInWholeTicks()
    {
        QFETCH(QString, widget);
        QFETCH(double, ms);
        QFETCH(int, word);
        QFETCH(quint16, ticks);
        EditorRig rig;
        withDefaults(rig);
        auto w = open(rig, 0);
        w->findChild<QDoubleSpinBox *>(widget)->setValue(ms);
        w->Save();
        QCOMPARE(rig.word(offset(0, word)), ticks);
    }

    void storedTimerAbove164IsSavedAs164()
    {
        EditorRig rig;
        withDefaults(rig);
        // 200 ticks load unchanged but show as the 5156 ms top, which Save turns into 164 ticks.
        rig.setWord(offset(4, 18), 200);
        auto w = open(rig, 4);
        w->Save();
        QCOMPARE(rig.word(offset(4, 18)), quint16(164));
    }

    void lossDetectionTime()
    {
        EditorRig rig;
        withDefaults(rig);
        // N3 = 5 in word 15, T3 = 32 ticks (1000 ms) in word 20, and the loss word 21 cleared.
        rig.setWords(offset(0, 15), {5});
        rig.setWords(offset(0, 20), {32, 0});
        auto w = open(rig, 0);
        auto *lost = get<QLineEdit>(w.get(), "sLost");
        QVERIFY(lost->isReadOnly());
        // Loss in seconds is (N3+1)·T3 = 6 × 1.0 = 6, and Save stores it in ticks: 6 × 32 = 192.
        QCOMPARE(lost->text(), QString("6.0000"));
        w->Save();
        QCOMPARE(rig.word(offset(0, 21)), quint16(192));

        get<QSpinBox>(w.get(), "sN3")->setValue(7);
        // Each change recomputes the loss: (7+1) × 1.0 = 8 s, then with T3 at one tick 8 × 0.03125
        // = 0.25 s, saved as 8 ticks.
        QCOMPARE(lost->text(), QString("8.0000"));
        get<QDoubleSpinBox>(w.get(), "sT3")->setValue(31.25);
        QCOMPARE(lost->text(), QString("0.2500"));
        w->Save();
        QCOMPARE(rig.word(offset(0, 21)), quint16(8));
    }

    void lossTimeShowsForTheFormsOwnValues()
    {
        EditorRig rig;
        withDefaults(rig);
        rig.setWords(offset(0, 15), {1}); // the form's own N3 and T3: no change signal on load
        rig.setWords(offset(0, 20), {1});
        auto w = open(rig, 0);
        // (1+1) × 0.03125 s = 0.0625 s.
        QCOMPARE(get<QLineEdit>(w.get(), "sLost")->text(), QString("0.0625"));
    }

    void adaptiveTimersRelabelT1()
    {
        EditorRig rig;
        withDefaults(rig);
        auto w = open(rig, 0);
        auto *label = get<QLabel>(w.get(), "labT1");
        const QString fixed = "Период повторения не подтвержденных пакетов, Т1 [31..5156] мсек.";
        QCOMPARE(label->text(), fixed);
        get<QCheckBox>(w.get(), "chkTmr")->setChecked(true);
        QCOMPARE(label->text(),
                 QString("Максимальный период повторения не подтвержденных пакетов, Т1[31..5156] мсек."));
        w->Save();
        // Flag bits: 4 enable, 1 acknowledge, 2 adaptive timers. Channel 0 starts with enable and
        // acknowledge set, so ticking adaptive timers saves 7.
        QCOMPARE(rig.word(offset(0, 22)), quint16(4 | 1 | 2));
        get<QCheckBox>(w.get(), "chkTmr")->setChecked(false);
        QCOMPARE(label->text(), fixed);
    }

    void remoteControllerByModel_data()
    {
        QTest::addColumn<quint16>("model");
        QTest::addColumn<int>("level");
        QTest::newRow("LT level 1") << TDev::ModelLT << 1;
        QTest::newRow("NT level 1") << TDev::ModelNT << 1;
        QTest::newRow("NT level 10") << TDev::ModelNT << 10;
    }
    void remoteControllerByModel()
    {
        QFETCH(quint16, model);
        QFETCH(int, level);
        EditorRig rig(model);
        withDefaults(rig);
        auto w = open(rig, 0, quint8(level));
        // The remote widgets are hidden only on the NT, at level 1 and level 10 alike, and T0 is
        // editable only on the LT.
        const bool lt = model == TDev::ModelLT;
        for (const char *name : {"labDst", "labDstIp", "sDstIp", "labDstPort", "sDstPort"})
            QVERIFY2(w->findChild<QWidget *>(name)->isHidden() == !lt, name);
        QCOMPARE(get<QDoubleSpinBox>(w.get(), "sT0")->isEnabled(), lt);
    }

    void switchingTheChannelOffGreysItsFields()
    {
        EditorRig rig;
        withDefaults(rig);
        auto w = open(rig, 0);
        auto *enable = get<QCheckBox>(w.get(), "chkEn");
        QVERIFY(enable->isChecked());
        QCOMPARE(enable->toolTip(), QString("Разрешить работу канала"));
        enable->setChecked(false);
        // Turning the channel off greys the addresses, ports and the extra and protocol tabs,
        // while tab_main stays enabled.
        for (const char *name : {"sIp", "sMask", "sGate", "sPort", "sDstIp", "sDstPort", "tab_ext", "tab_prt"})
            QVERIFY2(!w->findChild<QWidget *>(name)->isEnabled(), name);
        QVERIFY(get<QWidget>(w.get(), "tab_main")->isEnabled());
        enable->setChecked(true);
        QVERIFY(get<QWidget>(w.get(), "tab_prt")->isEnabled());
    }

    void channelFlags()
    {
        EditorRig rig;
        withDefaults(rig);
        // Bits 0 to 2 are clear, so enable, acknowledge and adaptive timers load as off. The upper
        // bits are not kept, so with acknowledge ticked Save writes just 1.
        rig.setWord(offset(6, 22), 0xFFF8);
        auto w = open(rig, 6);
        QVERIFY(!get<QCheckBox>(w.get(), "chkEn")->isChecked());
        QVERIFY(!get<QCheckBox>(w.get(), "chkAck")->isChecked());
        QVERIFY(!get<QWidget>(w.get(), "sIp")->isEnabled());
        get<QCheckBox>(w.get(), "chkAck")->setChecked(true);
        w->Save();
        QCOMPARE(rig.word(offset(6, 22)), quint16(1));
    }

    void addressesShowDotted()
    {
        EditorRig rig;
        withDefaults(rig);
        // Each address is two words, high byte first: gateway 0–1, mask 2–3, own 4–5, remote 6–7.
        // For example 0x0A00, 0x0001 reads 10.0.0.1.
        rig.setWords(offset(5, 0), {0x0A00, 0x0001, 0xFFFF, 0xF000, 0x0A00, 0x00FE, 0xDF01, 0x0203});
        auto w = open(rig, 5);
        QCOMPARE(get<QLineEdit>(w.get(), "sGate")->text(), QString("10.0.0.1"));
        QCOMPARE(get<QLineEdit>(w.get(), "sMask")->text(), QString("255.255.240.0"));
        QCOMPARE(get<QLineEdit>(w.get(), "sIp")->text(), QString("10.0.0.254"));
        QCOMPARE(get<QLineEdit>(w.get(), "sDstIp")->text(), QString("223.1.2.3"));
        w->Save();
        // Saving the unchanged text restores the same eight words.
        QCOMPARE(rig.words(offset(5, 0), 8),
                 (QList<quint16>{0x0A00, 0x0001, 0xFFFF, 0xF000, 0x0A00, 0x00FE, 0xDF01, 0x0203}));
    }

    void typedAddressIsStored()
    {
        EditorRig rig;
        withDefaults(rig);
        auto w = open(rig, 0);
        auto *ip = get<QLineEdit>(w.get(), "sIp");
        ip->selectAll();
        // Typed key by key over the selection, so the edit's own input handling is exercised and
        // not only setText.
        QTest::keyClicks(ip, "10.20.30.40");
        QCOMPARE(ip->text(), QString("10.20.30.40"));
        get<QSpinBox>(w.get(), "sPort")->setValue(40000);
        QSignalSpy close(w.get(), &WLink::reqClose);
        w->Save();
        QCOMPARE(close.count(), 1);
        // Two octets pack into each word: 10, 20 → 0x0A14 and 30, 40 → 0x1E28.
        QCOMPARE(rig.words(offset(0, 4), 2), (QList<quint16>{0x0A14, 0x1E28}));
        QCOMPARE(rig.word(offset(0, 8)), quint16(40000));
    }

    void addressAboveItsLimitIsRefused_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("corrected");
        QTest::addColumn<int>("field");
        // The first octet of the own, remote and gateway address is limited to 223, and the other
        // fields in these rows to 255. The refused field is replaced by its limit.
        QTest::newRow("own address 224") << "sIp"
                                         << "224.1.1.1" << 223 << "223.1.1.1" << 0;
        QTest::newRow("remote address 255") << "sDstIp"
                                            << "255.255.255.255" << 223 << "223.255.255.255" << 0;
        QTest::newRow("gateway 230") << "sGate"
                                     << "230.0.0.1" << 223 << "223.0.0.1" << 0;
        QTest::newRow("mask field 2 above 255") << "sMask"
                                                << "255.256.0.0" << 255 << "255.255.0.0" << 1;
        QTest::newRow("own address field 4") << "sIp"
                                             << "10.0.0.300" << 255 << "10.0.0.255" << 3;
    }
    void addressAboveItsLimitIsRefused()
    {
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(int, limit);
        QFETCH(QString, corrected);
        QFETCH(int, field);
        EditorRig rig;
        withDefaults(rig);
        auto w = open(rig, 0);
        const QList<quint16> before = rig.words(offset(0), 27);
        auto *line = w->findChild<QLineEdit *>(edit);
        line->setText(typed);
        // Another tab is made current so the refusal can be seen to bring tab_main forward.
        get<QTabWidget>(w.get(), "tabs")->setCurrentIndex(2);
        QSignalSpy close(w.get(), &WLink::reqClose);

        // The hook answers the dialog, so click returns once the refusal is over.
        EditorRig::button(w.get(), "bSave")->click();
        QCOMPARE(close.count(), 0);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, QString("Сеть - IP Канал 1"));
        QCOMPARE(shown[0].text, "Значение не может быть больше " + QString::number(limit));
        QCOMPARE(shown[0].buttons, QStringList{"&Закрыть"});
        QCOMPARE(shown[0].icon, QMessageBox::Information);
        QCOMPARE(line->text(), corrected);
        QCOMPARE(line->selectedText(), QString::number(limit));
        QCOMPARE(line->selectionStart(), line->displayText().indexOf(QString::number(limit), 4 * field));
        QCOMPARE(get<QTabWidget>(w.get(), "tabs")->currentWidget(), get<QWidget>(w.get(), "tab_main"));
        // Nothing after the refused address was stored.
        QCOMPARE(rig.words(offset(0, 8), 15), before.mid(8, 15));

        // Saved again as corrected, the window closes.
        EditorRig::button(w.get(), "bSave")->click();
        // The corrected text passes, so the second save closes the window with no new dialog.
        QCOMPARE(close.count(), 1);
        QCOMPARE(shown.size(), 1);
    }

    void refusalStopsAtTheFirstRefusedAddress()
    {
        EditorRig rig;
        withDefaults(rig);
        auto w = open(rig, 0);
        get<QLineEdit>(w.get(), "sIp")->setText("10.0.0.5");
        get<QLineEdit>(w.get(), "sDstIp")->setText("10.0.0.6");
        get<QLineEdit>(w.get(), "sMask")->setText("255.0.0.0");
        // 224 exceeds the 223 limit on the gateway's first octet.
        get<QLineEdit>(w.get(), "sGate")->setText("224.0.0.1");
        w->Save();
        QCOMPARE(shown.size(), 1);
        // Own, remote and mask were checked before the gateway and stay written; the gateway does not.
        QCOMPARE(rig.words(offset(0), 8),
                 (QList<quint16>{0xC0A8, 0x0101, 0xFF00, 0x0000, 0x0A00, 0x0005, 0x0A00, 0x0006}));
    }

    void erasedAddressesOfAnOffChannelDoNotBlockTheSave()
    {
        EditorRig rig;
        withDefaults(rig);
        for (int word = 0; word < 8; ++word)
            rig.setWord(offset(7, word), 0xFFFF);
        rig.setWord(offset(7, 22), 0);
        auto w = open(rig, 7);
        QSignalSpy close(w.get(), &WLink::reqClose);
        w->Save();
        QCOMPARE(close.count(), 1);
        QVERIFY(shown.isEmpty());
        // An off channel skips the address checks, and the erased words are saved as they were.
        QCOMPARE(rig.words(offset(7), 8), QList<quint16>(8, 0xFFFF));
    }

    void erasedAddressesOfAnOnChannelAreRefused()
    {
        EditorRig rig;
        withDefaults(rig);
        for (int word = 0; word < 8; ++word)
            rig.setWord(offset(7, word), 0xFFFF);
        // Flag 4 turns the channel on, so the first octet 255 is refused. The own address is
        // checked first and corrected to 223.
        rig.setWord(offset(7, 22), 4);
        auto w = open(rig, 7);
        QSignalSpy close(w.get(), &WLink::reqClose);
        w->Save();
        QCOMPARE(close.count(), 0);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(get<QLineEdit>(w.get(), "sIp")->text(), QString("223.255.255.255"));
    }

    void ntKeepsTheHiddenRemoteController()
    {
        EditorRig rig(TDev::ModelNT);
        withDefaults(rig);
        // Words 6–7 (remote address) are erased and word 9 (remote port) is zero, next to the own
        // port 30012 in word 8. Since the NT hides the remote fields, they are neither refused nor
        // changed.
        rig.setWords(offset(2, 6), {0xFFFF, 0xFFFF, 30012, 0});
        auto w = open(rig, 2);
        QSignalSpy close(w.get(), &WLink::reqClose);
        w->Save();
        QCOMPARE(close.count(), 1);
        QVERIFY(shown.isEmpty());
        QCOMPARE(rig.words(offset(2, 6), 4), (QList<quint16>{0xFFFF, 0xFFFF, 30012, 0}));
    }

    void resetWritesTheModelsDefaults()
    {
        EditorRig rig(TDev::ModelNT);
        withDefaults(rig);
        rig.setWords(offset(1, 4), {0x0102, 0x0304});
        auto w = open(rig, 1);
        // Words 4–5 = 0x0102, 0x0304 load as 1.2.3.4.
        QCOMPARE(get<QLineEdit>(w.get(), "sIp")->text(), QString("1.2.3.4"));
        // Reset refills the form with this model's defaults for channel 1: its address, port
        // 30011, the channel off and a loss of 6 s.
        EditorRig::button(w.get(), "bReset")->click();
        QCOMPARE(get<QLineEdit>(w.get(), "sIp")->text(), QString("192.168.1.26"));
        QCOMPARE(get<QSpinBox>(w.get(), "sPort")->value(), 30011);
        QVERIFY(!get<QCheckBox>(w.get(), "chkEn")->isChecked());
        QCOMPARE(get<QLineEdit>(w.get(), "sLost")->text(), QString("6.0000"));
    }

    void formIsFixedWithThreeTabs()
    {
        EditorRig rig;
        withDefaults(rig);
        auto w = open(rig, 0);
        // Equal minimum and maximum sizes keep the window from being resized.
        QCOMPARE(w->minimumSize(), QSize(400, 350));
        QCOMPARE(w->maximumSize(), QSize(400, 350));
        QVERIFY(!EditorRig::button(w.get(), "bTest"));
        auto *tabs = get<QTabWidget>(w.get(), "tabs");
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(tabs->tabText(0), QString("Параметры"));
        QCOMPARE(tabs->tabText(1), QString("Дополнительно"));
        QCOMPARE(tabs->tabText(2), QString("Протокол"));
        QCOMPARE(tabs->tabToolTip(2), QString("Счетчики"));
        QCOMPARE(get<QSpinBox>(w.get(), "sTTL")->singleStep(), 20);
        QCOMPARE(get<QComboBox>(w.get(), "boxTos")->count(), 8);
        // Item data equals the index, matching the precedence code that typeOfServiceKeepsSixBits
        // saves for index 7.
        QCOMPARE(get<QComboBox>(w.get(), "boxTos")->itemData(5).toInt(), 5);
    }
};

// QTEST_MAIN supplies main(), creating the application object and running each private slot as a
// test, with init called before each.
QTEST_MAIN(TestWLink)
#include "tst_wlink.moc"
