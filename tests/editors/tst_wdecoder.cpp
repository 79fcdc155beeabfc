/*
 * Exercises WDecoder, the per-channel decoder buffer editor, on three words per channel starting
 * at byte offset 222. Word 0 selects fixed or adaptive mode. Word 1 holds a length code, where
 * code n means (n + 1) * 20 ms. Word 2 is carried through untouched. The tests load words and
 * compare the mode combo and the two spin boxes, set or type lengths and check the snapped value
 * and stored code, confirm that the Save button emits reqClose, and check that the live test sends
 * all three words in one write after the debounce timer fires.
 */
#include "editorrig.h"
#include "wdecoder.h"

#include <QComboBox>
#include <QPointer>
#include <QSpinBox>

// The decoder buffer editor: fixed and adaptive displays, snapping to 20 ms, and its live test that
// sends the whole block on the decoder's own channel.
class TestWDecoder : public QObject
{
    Q_OBJECT

    static constexpr int Offset = 222;
    // Each channel's block is six bytes long, so channel 3 starts at 222 + 18 = 240.
    static int offset(int c) { return Offset + 6 * c; }

    static QComboBox *mode(QWidget *w) { return w->findChild<QComboBox *>("Mode"); }
    static QSpinBox *fixTime(QWidget *w) { return w->findChild<QSpinBox *>("fixTime"); }
    static QSpinBox *adjTime(QWidget *w) { return w->findChild<QSpinBox *>("adjTime"); }

private Q_SLOTS:
    void initTestCase() { EditorRig::useEnvironmentLocale(); }

    void defaultsModeWritesTheBlockAndShowsNothing()
    {
        EditorRig rig;
        rig.setWords(offset(3), {0xFFFF, 0xFFFF, 0xFFFF});
        QPointer<WDecoder> w = new WDecoder(nullptr, rig.block(BlockView::Decoder, 3), 3, 0, false);
        QVERIFY(!w->isVisible());
        // The defaults are fixed mode, code 2 (60 ms), and 0 in the third word.
        QCOMPARE(rig.words(offset(3), 3), (QList<quint16>{0, 2, 0}));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());
    }

    void load_data()
    {
        QTest::addColumn<quint16>("word0");
        QTest::addColumn<quint16>("word1");
        QTest::addColumn<int>("modeIndex");
        QTest::addColumn<int>("fix");
        QTest::addColumn<int>("adj");
        QTest::addColumn<quint16>("storedWord1");

        // The box for the unused mode keeps its own value, 160 for the adaptive box and 20 for the
        // fixed one, rather than showing word 1.
        QTest::newRow("fixed 60") << quint16(0) << quint16(2) << 0 << 60 << 160 << quint16(2);
        QTest::newRow("adaptive 180") << quint16(1) << quint16(8) << 1 << 20 << 180 << quint16(8);
        // Code 12 would mean 260 ms, above the 180 ms top, so the editor shows 180 and writes code
        // 8 back during load.
        QTest::newRow("code 12 written back as 8") << quint16(0) << quint16(12) << 0 << 180 << 160 << quint16(8);
    }
    void load()
    {
        QFETCH(quint16, word0);
        QFETCH(quint16, word1);
        QFETCH(int, modeIndex);
        QFETCH(int, fix);
        QFETCH(int, adj);
        QFETCH(quint16, storedWord1);

        EditorRig rig;
        rig.setWords(offset(1), {word0, word1, 0x1234});
        WDecoder w(nullptr, rig.block(BlockView::Decoder, 1), 1, 1, false);
        QCOMPARE(mode(&w)->currentIndex(), modeIndex);
        QCOMPARE(fixTime(&w)->value(), fix);
        QCOMPARE(adjTime(&w)->value(), adj);
        // Only the box for the selected mode is enabled.
        QCOMPARE(fixTime(&w)->isEnabled(), modeIndex == 0);
        QCOMPARE(adjTime(&w)->isEnabled(), modeIndex == 1);
        QCOMPARE(rig.word(offset(1) + 2), storedWord1);
    }

    void spinBoxesSnapToTwentyMilliseconds_data()
    {
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("shown");
        QTest::newRow("75") << 75 << 80;
        QTest::newRow("69") << 69 << 60;
        // Values snap to the nearest multiple of 20, and 70, exactly halfway between 60 and 80,
        // goes up.
        QTest::newRow("70 rounds up") << 70 << 80;
        QTest::newRow("179") << 179 << 180;
    }
    void spinBoxesSnapToTwentyMilliseconds()
    {
        QFETCH(int, typed);
        QFETCH(int, shown);
        EditorRig rig;
        WDecoder w(nullptr, rig.block(BlockView::Decoder, 0), 0, 1, false);
        fixTime(&w)->setValue(typed);
        QCOMPARE(fixTime(&w)->value(), shown);
        w.Save();
        // The stored code is shown / 20 - 1, so 80 ms is saved as 3 and 180 ms as 8.
        QCOMPARE(rig.word(offset(0) + 2), quint16(shown / 20 - 1));
    }

    void typedLengths_data()
    {
        QTest::addColumn<bool>("adaptive");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("shown");
        QTest::newRow("fixed 75 snaps") << false << "75" << 80;
        QTest::newRow("fixed 100") << false << "100" << 100;
        // Text beyond 180 stops at 180, and text below 20 stops at 20, in either box.
        QTest::newRow("fixed 210 stops at the top") << false << "210" << 180;
        QTest::newRow("limit 210 stops at the top") << true << "210" << 180;
        QTest::newRow("limit 5 stops at the bottom") << true << "5" << 20;
    }
    void typedLengths()
    {
        QFETCH(bool, adaptive);
        QFETCH(QString, typed);
        QFETCH(int, shown);
        EditorRig rig;
        WDecoder w(nullptr, rig.block(BlockView::Decoder, 0), 0, 1, false);
        mode(&w)->setCurrentIndex(adaptive ? 1 : 0);
        QSpinBox *box = adaptive ? adjTime(&w) : fixTime(&w);
        // Unlike setValue in the previous test, the value arrives here as text entered into the
        // box.
        EditorRig::type(box, typed);
        QCOMPARE(box->value(), shown);
        w.Save();
        // Word 0 follows the combo: 1 for adaptive, 0 for fixed.
        QCOMPARE(rig.word(offset(0)), quint16(adaptive ? 1 : 0));
        QCOMPARE(rig.word(offset(0) + 2), quint16(shown / 20 - 1));
    }

    void saveKeepsWordTwoAndAsksToKeep()
    {
        EditorRig rig;
        rig.setWords(offset(5), {0, 2, 0x4321});
        WDecoder w(nullptr, rig.block(BlockView::Decoder, 5), 5, 1, false);
        // The title is expected back as the first argument of reqClose, so a fixed string makes
        // that check exact.
        w.setWindowTitle("Радио - Aудио декодеры - Канал 6");
        QSignalSpy close(&w, &WDecoder::reqClose);
        mode(&w)->setCurrentIndex(1);
        QVERIFY(!fixTime(&w)->isEnabled());
        adjTime(&w)->setValue(180);
        EditorRig::button(&w, "bSave")->click();
        // Adaptive 180 ms saves as {1, 8}, and the third word, 0x4321, is written back as it was
        // loaded.
        QCOMPARE(rig.words(offset(5), 3), (QList<quint16>{1, 8, 0x4321}));
        QCOMPARE(close.count(), 1);
        QCOMPARE(close.at(0).at(0).toString(), QString("Радио - Aудио декодеры - Канал 6"));
        // After a save through the button, the second reqClose argument is expected to be true.
        QCOMPARE(close.at(0).at(1).toBool(), true);
    }

    void liveTestSendsTheWholeBlockOnceOnItsChannel()
    {
        EditorRig rig;
        rig.connectLink();
        WDecoder w(&rig.thread, rig.block(BlockView::Decoder, 6), 6, 1, true);
        EditorRig::button(&w, "bTest")->click();
        mode(&w)->setCurrentIndex(1);
        adjTime(&w)->setValue(100);
        // Changes made after the live test starts are held until the debounce timer runs out, so
        // nothing has been sent yet.
        QVERIFY(rig.liveWrites().isEmpty());
        EditorRig::expire(&w);
        rig.settle();
        // A single write carries the whole block: mode 1, code 4 for 100 ms, and the third word,
        // which is zero here; the channel, 6, is among its fields.
        QCOMPARE(rig.liveWrites(), (QList<LiveWrite>{{8, 0, 6, EditorRig::wire({1, 4, 0})}}));
        // The device's settings receive the same words.
        QCOMPARE(rig.device.settings().word(offset(6)), quint16(1));
        QCOMPARE(rig.device.settings().word(offset(6) + 2), quint16(4));
    }
};

QTEST_MAIN(TestWDecoder)
#include "tst_wdecoder.moc"
