/*
 * Drives the amplifier editor WAmp through an EditorRig, which holds the settings block and a
 * simulated device link, and checks the two words WAmp owns at byte offset 192. Each test fills
 * the words, builds the editor at some level, and reads back either the widgets or the stored
 * words. A level 0 build runs the defaults path: the words are overwritten and the editor is
 * expected to delete itself instead of being shown. The last test opens the link, starts the live
 * test and fires the debounce timer, so that the queued writes can be compared.
 */
#include "editorrig.h"
#include "wamp.h"

#include <QDial>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>

// The amplifier editor: gain display, modulation word repaired on load, and its one-byte live writes
// on a 200 ms debounce.
class TestWAmp : public QObject
{
    Q_OBJECT

    static constexpr int Offset = 192;

private Q_SLOTS:
    // Displays are compared as exact text, so the locale is set from the environment before any
    // editor is built.
    void initTestCase() { EditorRig::useEnvironmentLocale(); }

    void defaultsMode()
    {
        EditorRig rig;
        // Both words are set to 0xFFFF, which none of the expected defaults equals, so each
        // default has to be written by the editor.
        rig.setWords(Offset, {0xFFFF, 0xFFFF});
        QPointer<WAmp> w = new WAmp(nullptr, rig.block(BlockView::Amp), 0, false);
        QVERIFY(!w->isVisible());
        QCOMPARE(rig.words(Offset, 2), (QList<quint16>{0x2A00, 0xD600}));
        // The QPointer only goes null once deferred deletes are flushed, which shows that the
        // level 0 editor scheduled its own deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());
    }

    void gainDisplay_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("shown");
        QTest::newRow("0") << 0 << "-141.5";
        QTest::newRow("22") << 22 << "-16";
        QTest::newRow("30") << 30 << "0.3";
        QTest::newRow("42") << 42 << "15";
        QTest::newRow("63") << 63 << "29.5";
        // 0x40 + 25 puts 89 in the high byte, yet the expected -9.8 lies between the displays for
        // codes 22 and 30, so bit 0x40 is expected not to reach the display.
        QTest::newRow("high bits ignored") << 0x40 + 25 << "-9.8";
    }
    void gainDisplay()
    {
        QFETCH(int, code);
        QFETCH(QString, shown);
        EditorRig rig;
        // The gain code sits in the high byte of the first word, so code 22 is stored as 0x1600;
        // the second word holds the 0xD600 default.
        rig.setWords(Offset, {quint16(code << 8), 0xD600});
        WAmp w(nullptr, rig.block(BlockView::Amp), 1, false);
        QCOMPARE(w.findChild<QLineEdit *>("lineGain")->text(), shown);
    }

    void modulation_data()
    {
        QTest::addColumn<quint16>("stored");
        QTest::addColumn<bool>("pulseWidth");
        QTest::addColumn<quint16>("afterLoad");
        QTest::newRow("sigma-delta") << quint16(0xD600) << false << quint16(0xD600);
        QTest::newRow("pulse-width") << quint16(0xD500) << true << quint16(0xD500);
        // An unrecognised modulation word is shown as the non-PWM choice and is rewritten to
        // 0xD600 during load, with no save.
        QTest::newRow("unknown") << quint16(0x1234) << false << quint16(0xD600);
    }
    void modulation()
    {
        QFETCH(quint16, stored);
        QFETCH(bool, pulseWidth);
        QFETCH(quint16, afterLoad);
        EditorRig rig;
        rig.setWords(Offset, {0x2A00, stored});
        WAmp w(nullptr, rig.block(BlockView::Amp), 1, false);
        QCOMPARE(w.findChild<QRadioButton *>("radioPWM")->isChecked(), pulseWidth);
        QCOMPARE(w.findChild<QRadioButton *>("radioFLM")->isChecked(), !pulseWidth);
        QCOMPARE(rig.word(Offset + 2), afterLoad);
    }

    void gainThenModulationOneByteEach()
    {
        EditorRig rig;
        rig.connectLink();
        WAmp w(&rig.thread, rig.block(BlockView::Amp), 1, true);
        EditorRig::button(&w, "bTest")->click();
        // Starting the live test arms a 200 ms timer; the repeated check after two edits shows
        // that the edits leave the interval unchanged.
        QCOMPARE(EditorRig::testTimer(&w)->interval(), 200);
        w.findChild<QRadioButton *>("radioPWM")->setChecked(true);
        w.findChild<QDial *>("dialGain")->setValue(43);
        QCOMPARE(EditorRig::testTimer(&w)->interval(), 200);
        // expire fires the timer at once, and settle lets the link thread deliver what was queued.
        EditorRig::expire(&w);
        rig.settle();
        // Each change goes out as one byte, the high byte of its word: 43 for the gain, then 0xD5
        // for pulse-width, in that order even though the radio button changed first.
        QCOMPARE(rig.liveWrites(),
                 (QList<LiveWrite>{{11, 0, 1, QByteArray(1, char(43))}, {11, 0, 1, QByteArray(1, char(0xD5))}}));
        // The device's copy of the settings ends up holding the full words, 43 << 8 and 0xD500.
        QCOMPARE(rig.device.settings().word(Offset), quint16(43 << 8));
        QCOMPARE(rig.device.settings().word(Offset + 2), quint16(0xD500));
    }
};

QTEST_MAIN(TestWAmp)
#include "tst_wamp.moc"
