/*
 * Covers WEncoder, whose five words per block start at 202 + 10 * r: a flag word, a rate index, a
 * packet duration code and two gain words. Loading clamps an out-of-range rate or duration code
 * and writes it back at once, while the gain words are reshaped only by Save. The gain controls
 * are shown only at levels 6 and 10, yet their words round-trip at every level. The live test
 * button stays disabled, and edits send nothing.
 */
#include "editorrig.h"
#include "wencoder.h"

#include <QComboBox>
#include <QDial>
#include <QGroupBox>
#include <QPointer>
#include <QSpinBox>

// The encoder editor: flags, rate and packet duration with their write-back on load, and the gains
// that only the tuning service levels show.
class TestWEncoder : public QObject
{
    Q_OBJECT

    static int offset(int r) { return 202 + 10 * r; }
    static QComboBox *combo(QWidget *w, const char *name) { return w->findChild<QComboBox *>(name); }
    static QSpinBox *spin(QWidget *w, const char *name) { return w->findChild<QSpinBox *>(name); }

private Q_SLOTS:
    void initTestCase() { EditorRig::useEnvironmentLocale(); }

    void defaultsMode()
    {
        EditorRig rig;
        rig.setWords(offset(1), {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF});
        QPointer<WEncoder> w = new WEncoder(nullptr, rig.block(BlockView::Encoder, 1), 0, false);
        QVERIFY(!w->isVisible());
        // The defaults are flags 0, rate index 9, duration code 1, and 0x3F00 for both gains.
        QCOMPARE(rig.words(offset(1), 5), (QList<quint16>{0, 9, 1, 0x3F00, 0x3F00}));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());
    }

    void itemsAsListed()
    {
        EditorRig rig;
        WEncoder w(nullptr, rig.block(BlockView::Encoder, 0), 1, false);
        // There are ten rates, and the texts are compared exactly, including the leading space
        // that pads " 6.0" to the width of "18.2".
        QCOMPARE(combo(&w, "Rate")->count(), 10);
        QCOMPARE(combo(&w, "Rate")->itemText(1), QString(" 6.0 кбит/с"));
        QCOMPARE(combo(&w, "Rate")->itemText(9), QString("18.2 кбит/с"));
        QCOMPARE(combo(&w, "Run")->itemText(1), QString("Управление по РТТ"));
        QCOMPARE(combo(&w, "Vad")->itemText(2), QString("Режим VBR"));
    }

    void load_data()
    {
        QTest::addColumn<QList<quint16>>("stored");
        QTest::addColumn<QList<int>>("shown"); // Run, Vad, Anc, Rate, Time, VAD gain, ANC gain
        QTest::addColumn<QList<quint16>>("afterLoad");
        QTest::addColumn<QList<quint16>>("afterSave");
        // A gain word holds the displayed value shifted left by seven, so 0x3F00 is 126 and 0x7F80
        // is 255; the duration shows as code * 20, so code 1 is 20 ms and code 8 is 160 ms.
        QTest::newRow("defaults") << QList<quint16>{0, 9, 1, 0x3F00, 0x3F00} << QList<int>{0, 0, 0, 9, 20, 126, 126}
                                  << QList<quint16>{0, 9, 1, 0x3F00, 0x3F00} << QList<quint16>{0, 9, 1, 0x3F00, 0x3F00};
        // Flags 0x0F show Vad at index 2 (VBR), and Save drops bit 0x02, which on its own shows as
        // Vad index 1, leaving 0x0D.
        QTest::newRow("VBR wins over VAD")
            << QList<quint16>{0x0F, 3, 8, 0x0080, 0x7F80} << QList<int>{1, 2, 1, 3, 160, 1, 255}
            << QList<quint16>{0x0F, 3, 8, 0x0080, 0x7F80} << QList<quint16>{0x0D, 3, 8, 0x0080, 0x7F80};
        // Rate 14 is written back as 9 and duration 12 as 8 during load; gain 0xFFFF shows at the
        // 255 top but is rewritten, as 0x7F80, only by Save.
        QTest::newRow("rate and duration out of range")
            << QList<quint16>{2, 14, 12, 0xFFFF, 0} << QList<int>{0, 1, 0, 9, 160, 255, 0}
            << QList<quint16>{2, 9, 8, 0xFFFF, 0} << QList<quint16>{2, 9, 8, 0x7F80, 0};
    }
    void load()
    {
        QFETCH(QList<quint16>, stored);
        QFETCH(QList<int>, shown);
        QFETCH(QList<quint16>, afterLoad);
        QFETCH(QList<quint16>, afterSave);
        EditorRig rig;
        for (int i = 0; i < stored.size(); ++i)
            rig.setWord(offset(0) + 2 * i, stored[i]);
        WEncoder w(nullptr, rig.block(BlockView::Encoder, 0), 10, false);
        const QList<int> actual = {combo(&w, "Run")->currentIndex(), combo(&w, "Vad")->currentIndex(),
                                   combo(&w, "Anc")->currentIndex(), combo(&w, "Rate")->currentIndex(),
                                   spin(&w, "Time")->value(),        w.findChild<QDial *>("dialVad")->value(),
                                   spin(&w, "spinAnc")->value()};
        QCOMPARE(actual, shown);
        QCOMPARE(rig.words(offset(0), 5), afterLoad);
        w.Save();
        QCOMPARE(rig.words(offset(0), 5), afterSave);
    }

    void durationBetweenStepsIsTruncated()
    {
        EditorRig rig;
        WEncoder w(nullptr, rig.block(BlockView::Encoder, 0), 1, false);
        spin(&w, "Time")->setValue(75);
        w.Save();
        // 75 ms lies between the 60 and 80 steps, and it is saved as 75 / 20 = 3 with the
        // remainder dropped.
        QCOMPARE(rig.word(offset(0) + 4), quint16(3));
    }

    void gainsOnlyAtTuningLevels_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("shown");
        QTest::newRow("user") << 1 << false;
        QTest::newRow("service 2") << 2 << false;
        // Levels 1 and 2 hide the gain boxes and disable the Anc combo; levels 6 and 10 show and
        // enable them.
        QTest::newRow("service 6") << 6 << true;
        QTest::newRow("service 10") << 10 << true;
    }
    void gainsOnlyAtTuningLevels()
    {
        QFETCH(int, level);
        QFETCH(bool, shown);
        EditorRig rig;
        rig.setWords(offset(1), {0, 9, 1, 0x1280, 0x0100});
        WEncoder w(nullptr, rig.block(BlockView::Encoder, 1), quint8(level), false);
        // isVisible is only true for a window that has been shown, so the editor is shown before
        // the checks.
        w.show();
        QCOMPARE(w.findChild<QGroupBox *>("boxVad")->isVisible(), shown);
        QCOMPARE(w.findChild<QGroupBox *>("boxAnc")->isVisible(), shown);
        QCOMPARE(combo(&w, "Anc")->isEnabled(), shown);
        // Hidden or not, the gains go back as they came.
        w.Save();
        // 0x1280 and 0x0100 are multiples of 0x80, so they come back unchanged whether or not
        // their boxes were visible.
        QCOMPARE(rig.words(offset(1) + 6, 2), (QList<quint16>{0x1280, 0x0100}));
    }

    void dialAndSpinBoxMoveTogether()
    {
        EditorRig rig;
        WEncoder w(nullptr, rig.block(BlockView::Encoder, 0), 6, false);
        w.findChild<QDial *>("dialVad")->setValue(200);
        // Each dial and its spin box follow one another in both directions.
        QCOMPARE(spin(&w, "spinVad")->value(), 200);
        spin(&w, "spinAnc")->setValue(17);
        QCOMPARE(w.findChild<QDial *>("dialAnc")->value(), 17);
    }

    void testButtonIsDisabledAndSendsNothing()
    {
        EditorRig rig;
        rig.connectLink();
        WEncoder w(&rig.thread, rig.block(BlockView::Encoder, 0), 10, true);
        QAbstractButton *test = EditorRig::button(&w, "bTest");
        QVERIFY(!test->isEnabled());
        // The disabled button carries the shared tooltip text from EditorFrame.
        QCOMPARE(test->toolTip(), EditorFrame::inertTestTip());
        combo(&w, "Rate")->setCurrentIndex(2);
        w.findChild<QDial *>("dialVad")->setValue(5);
        // Edits made while connected do not arm the debounce timer, and settle confirms that no
        // write reached the link.
        QVERIFY(!EditorRig::testTimer(&w)->isActive());
        rig.settle();
        QVERIFY(rig.liveWrites().isEmpty());
    }
};

QTEST_MAIN(TestWEncoder)
#include "tst_wencoder.moc"
