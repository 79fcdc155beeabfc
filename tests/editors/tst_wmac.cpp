/*
 * Qt Test cases for WMac that seed twelve words at image offset 710 through an EditorRig, open the
 * editor and check what it shows and writes back. Each test builds its own rig, so no state passes
 * between tests. A level-0 open applies the defaults without showing the window, while level 1 and
 * above load the words into hexadecimal line edits that reach the image on Save or Reset.
 */
#include "editorrig.h"
#include "wmac.h"

#include <QLineEdit>
#include <memory>

// The MAC register editor: twelve words in hexadecimal, zero by default, nothing sent live.
class TestWMac : public QObject
{
    Q_OBJECT

    static constexpr int Offset = 710;

    // The rig must outlive the editor; declaring the rig before the returned pointer makes C++
    // destroy the editor first.
    static std::unique_ptr<WMac> open(EditorRig &rig, quint8 level = 1, bool connected = false)
    {
        return std::make_unique<WMac>(&rig.thread, rig.model(), rig.block(BlockView::Mac, 0), level, connected);
    }

private Q_SLOTS:
    void initTestCase() { EditorRig::useEnvironmentLocale(); }

    void defaultsAreZero()
    {
        EditorRig rig;
        // A non-zero pattern in all twelve words proves that the zeros read back come from the
        // level-0 open.
        for (int i = 0; i < 12; ++i)
            rig.setWord(Offset + 2 * i, 0x1111);
        auto w = open(rig, 0);
        QVERIFY(!w->isVisible());
        QCOMPARE(rig.words(Offset, 12), QList<quint16>(12, 0));
    }

    void wordsInTheirLineEdits()
    {
        EditorRig rig;
        // Words 0 and 1 appear in FFR_0 and FFR_1, word 5 in HTH_1, word 8 in VLAN_0 and word 11
        // in RTP_1.
        rig.setWords(Offset, {0x0001, 0xABCD, 0, 0, 0, 0, 0, 0, 0x0F00, 0, 0, 0xFFFF});
        auto w = open(rig);
        QCOMPARE(w->findChild<QLineEdit *>("FFR_0")->text(), QString("0001"));
        QCOMPARE(w->findChild<QLineEdit *>("FFR_1")->text(), QString("ABCD"));
        QCOMPARE(w->findChild<QLineEdit *>("VLAN_0")->text(), QString("0F00"));
        QCOMPARE(w->findChild<QLineEdit *>("RTP_1")->text(), QString("FFFF"));

        // Input is hexadecimal and case-insensitive: "beef" stores 0xBEEF, and "12" stores 0x0012,
        // not twelve.
        w->findChild<QLineEdit *>("HTH_1")->setText("beef");
        w->findChild<QLineEdit *>("FFR_1")->setText("12");
        QSignalSpy close(w.get(), &WMac::reqClose);
        EditorRig::button(w.get(), "bSave")->click();
        QCOMPARE(close.count(), 1);
        QCOMPARE(rig.words(Offset, 12), (QList<quint16>{0x0001, 0x0012, 0, 0, 0, 0xBEEF, 0, 0, 0x0F00, 0, 0, 0xFFFF}));
    }

    void resetClearsTheRegisters()
    {
        EditorRig rig;
        rig.setWords(Offset, {5, 6, 7});
        auto w = open(rig);
        // Reset writes zeros to the image at once, without Save, and shows them as 0000.
        EditorRig::button(w.get(), "bReset")->click();
        QCOMPARE(w->findChild<QLineEdit *>("FFR_1")->text(), QString("0000"));
        QCOMPARE(rig.words(Offset, 3), (QList<quint16>{0, 0, 0}));
    }

    void testButtonIsDisabledAndSendsNothing()
    {
        EditorRig rig;
        rig.connectLink();
        auto w = open(rig, 10, true);
        QAbstractButton *test = EditorRig::button(w.get(), "bTest");
        QCOMPARE(test->text(), QString("Тест"));
        QVERIFY(!test->isEnabled());
        QCOMPARE(test->toolTip(), EditorFrame::inertTestTip());
        // An edit while connected must not start the test timer.
        w->findChild<QLineEdit *>("FLOW_0")->setText("0001");
        QVERIFY(!EditorRig::testTimer(w.get())->isActive());
        // Replugging and reconnecting leave the button disabled.
        rig.unplug();
        rig.device.plug();
        rig.connectLink();
        QVERIFY(!test->isEnabled());
        QVERIFY(rig.liveWrites().isEmpty());
    }
};

QTEST_MAIN(TestWMac)
#include "tst_wmac.moc"
