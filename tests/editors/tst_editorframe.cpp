/*
 * Tests the EditorFrame behaviour shared by every block editor, on real WDecoder and WInput
 * editors and on a FakeEditor, each placed on an EditorRig's worker and virtual controller.
 * FakeEditor builds the four frame buttons itself, attaches the frame with the given connection
 * state and starts it. It then counts the load, store, defaults and live-write calls the frame
 * makes, so the frame's decisions are checked through those counters. Covered are the test button
 * following the connection, the 250 ms single-shot debounce that merges a burst of changes into
 * one live write, inert test buttons, a refused store and the close request.
 */
#include "blockeditor.h"
#include "editorframe.h"
#include "editorrig.h"
#include "wdecoder.h"
#include "winput.h"

#include <QComboBox>
#include <QDial>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>

namespace {
// An editor reduced to the frame's buttons, counting what the frame asks of it.
class FakeEditor : public QWidget, public BlockEditor
{
public:
    // The buttons exist by name before attach and start run; only bTest is checkable, and not for
    // Phy, whose click sends once as buttonKindsFromTheTable shows.
    FakeEditor(BlockView::Kind kind, TThread *thread, bool connected) : frame(this, *this, kind, thread, 1)
    {
        for (const char *name : {"bTest", "bReset", "bSave", "bClose"}) {
            auto *button = new QPushButton(this);
            button->setObjectName(name);
            button->setCheckable(QByteArray(name) == "bTest" && kind != BlockView::Phy);
        }
        frame.attach(connected);
        frame.start();
    }

    void load() override { ++loads; }
    // Returns accept, so a test can make the frame see a refused store.
    bool store() override
    {
        ++stores;
        return accept;
    }
    void defaults() override { ++defaultWrites; }
    // Records the pending mask of each send the frame asks for; the Phy test expects all bits set.
    void liveWrite(TThread &, quint32 pending) override { writes.append(pending); }

    EditorFrame frame;
    int loads = 0;
    int stores = 0;
    int defaultWrites = 0;
    bool accept = true;
    QList<quint32> writes;
};
} // namespace

// What every editor shares: the buttons, the debounced live test and the connection rule, shown
// on the decoder and input editors.
class TestEditorFrame : public QObject
{
    Q_OBJECT

    static constexpr int Offset = 222;

    static QSpinBox *adjTime(QWidget *w) { return w->findChild<QSpinBox *>("adjTime"); }
    static QComboBox *mode(QWidget *w) { return w->findChild<QComboBox *>("Mode"); }

private Q_SLOTS:
    void initTestCase() { EditorRig::useEnvironmentLocale(); }

    void testButtonFollowsTheConnection()
    {
        EditorRig rig;
        WDecoder offline(&rig.thread, rig.block(BlockView::Decoder, 0), 0, 1, false);
        // Built offline, the test button stays disabled until the link connects.
        QVERIFY(!EditorRig::button(&offline, "bTest")->isEnabled());

        rig.connectLink();
        // Connecting enables the button even in an editor built offline.
        QVERIFY(EditorRig::button(&offline, "bTest")->isEnabled());
        WDecoder online(&rig.thread, rig.block(BlockView::Decoder, 1), 1, 1, true);
        QAbstractButton *test = EditorRig::button(&online, "bTest");
        QVERIFY(test->isEnabled());
        QCOMPARE(test->text(), QString("Контроль"));
        test->click();
        QVERIFY(test->isChecked());

        // Losing the connection ends test mode; the button stays off until it comes back.
        rig.unplug();
        QVERIFY(!test->isChecked());
        QVERIFY(!test->isEnabled());
        // Once disconnected, a change no longer starts the debounce timer.
        adjTime(&online)->setValue(100);
        QVERIFY(!EditorRig::testTimer(&online)->isActive());
    }

    void turningADialForTwoSecondsGivesOneWrite()
    {
        EditorRig rig;
        rig.connectLink();
        WInput w(&rig.thread, rig.model(), rig.block(BlockView::Input, 0), 0, 1, true);
        EditorRig::button(&w, "bTest")->click();
        QTimer *timer = EditorRig::testTimer(&w);
        // Each change restarts this 250 ms single-shot timer; only its expiry sends.
        QCOMPARE(timer->interval(), 250);
        QVERIFY(timer->isSingleShot());

        // Two seconds of turning: 40 steps 50 ms apart, each restarting the timer before it runs out.
        auto *dial = w.findChild<QDial *>("dialGain");
        // Steps go up for eight, down for eight, and so on, so 40 steps end eight steps above the
        // start.
        for (int step = 0; step < 40; ++step) {
            dial->triggerAction(step % 16 < 8 ? QAbstractSlider::SliderSingleStepAdd
                                              : QAbstractSlider::SliderSingleStepSub);
            QVERIFY(timer->isActive());
            // More than 200 ms left means the step restarted the timer, so nothing may have been
            // sent yet.
            QVERIFY(timer->remainingTime() > 200);
            rig.settle();
            QVERIFY(rig.liveWrites().isEmpty());
        }
        EditorRig::expire(&w);
        rig.settle();
        QVERIFY(!timer->isActive());
        // Word 2 alone: the amplifier's gain register of input 0.
        QCOMPARE(rig.liveWrites(), (QList<LiveWrite>{{11, 0, 0, EditorRig::wire({quint16(16 << 8 | dial->value())})}}));
        QCOMPARE(dial->value(), 8);
    }

    void withoutTestModeNothingIsSent()
    {
        EditorRig rig;
        rig.connectLink();
        // Decoder 2 starts at 222 + 6 * 2 = 234; its words stay unchanged because edits remain in
        // the editor.
        const QList<quint16> before = rig.words(Offset + 12, 3);
        WDecoder w(&rig.thread, rig.block(BlockView::Decoder, 2), 2, 1, true);
        mode(&w)->setCurrentIndex(1);
        adjTime(&w)->setValue(60);
        QVERIFY(!EditorRig::testTimer(&w)->isActive());
        // Switching test mode on and off again forgets what was pending.
        QAbstractButton *test = EditorRig::button(&w, "bTest");
        test->click();
        adjTime(&w)->setValue(80);
        // Turning test mode off drops the pending change, so the timer is stopped.
        test->click();
        QVERIFY(!EditorRig::testTimer(&w)->isActive());
        QCOMPARE(rig.words(Offset + 12, 3), before);
        rig.settle();
        QVERIFY(rig.liveWrites().isEmpty());
    }

    void buttonKindsFromTheTable()
    {
        EditorRig rig;
        rig.connectLink();

        // "Тест": each click stores and sends the block once.
        FakeEditor phy(BlockView::Phy, &rig.thread, true);
        // A click on Phy stores once and sends with every bit of the mask set.
        EditorRig::button(&phy, "bTest")->click();
        QCOMPARE(phy.stores, 1);
        QCOMPARE(phy.writes, QList<quint32>{~quint32(0)});
        rig.unplug();
        QVERIFY(!EditorRig::button(&phy, "bTest")->isEnabled());
    }

    void testButtonsWithNothingToSendAreDisabledAndSayWhy_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("inert");
        // Radio, encoder, GPIO and MAC are the kinds whose test button is inert.
        QTest::newRow("radio interface") << int(BlockView::Radio) << true;
        QTest::newRow("encoder") << int(BlockView::Encoder) << true;
        QTest::newRow("GPIO") << int(BlockView::Gpio) << true;
        QTest::newRow("MAC") << int(BlockView::Mac) << true;
        QTest::newRow("input") << int(BlockView::Input) << false;
        QTest::newRow("decoder") << int(BlockView::Decoder) << false;
        QTest::newRow("output") << int(BlockView::Output) << false;
        QTest::newRow("recorder") << int(BlockView::Record) << false;
        QTest::newRow("amplifier") << int(BlockView::Amp) << false;
        QTest::newRow("PHY") << int(BlockView::Phy) << false;
    }
    void testButtonsWithNothingToSendAreDisabledAndSayWhy()
    {
        QFETCH(int, kind);
        QFETCH(bool, inert);
        EditorRig rig;
        rig.connectLink();
        FakeEditor editor(BlockView::Kind(kind), &rig.thread, true);
        QAbstractButton *test = EditorRig::button(&editor, "bTest");
        // Inert kinds are disabled and carry the tip; the others are enabled with no tip.
        QCOMPARE(test->isEnabled(), !inert);
        QCOMPARE(test->toolTip(), inert ? EditorFrame::inertTestTip() : QString());
        // The connection coming back does not wake it.
        rig.unplug();
        rig.device.plug();
        rig.connectLink();
        QCOMPARE(test->isEnabled(), !inert);
        QCOMPARE(
            EditorFrame::inertTestTip(),
            QString("Не действует: эти настройки контроллер получает только при записи конфигурации («Записать»)"));
    }

    void aRefusedStoreKeepsTheWindowOpenAndSendsNothing()
    {
        EditorRig rig;
        rig.connectLink();
        FakeEditor editor(BlockView::Input, &rig.thread, true);
        // The frame loads the editor once when it starts.
        QCOMPARE(editor.loads, 1);
        editor.accept = false;
        QSignalSpy close(&editor.frame, &EditorFrame::reqClose);
        // A refused store sends no close request, so the window stays open.
        EditorRig::button(&editor, "bSave")->click();
        QCOMPARE(close.count(), 0);
        EditorRig::button(&editor, "bTest")->click();
        // With the store refused, the debounce expiry sends nothing.
        editor.frame.testSet(4);
        EditorRig::expire(&editor);
        QVERIFY(editor.writes.isEmpty());
        // Reset writes the defaults, then shows them.
        EditorRig::button(&editor, "bReset")->click();
        QCOMPARE(editor.defaultWrites, 1);
        QCOMPARE(editor.loads, 2);
    }

    void closingByOtherMeansAsksLikeClose()
    {
        // The close box and the window commands close the window as "Закрыть" does: the shell is asked
        // to drop the block, once.
        EditorRig rig;
        // QPointer turns null once the window is deleted after close.
        QPointer<FakeEditor> editor = new FakeEditor(BlockView::Input, &rig.thread, false);
        editor->setWindowTitle("Радио 1 - Вход микрофона");
        QSignalSpy close(&editor->frame, &EditorFrame::reqClose);
        // A plain close emits reqClose once with the window title and keep false, then deletes the
        // window.
        QVERIFY(editor->close());
        QCOMPARE(close.count(), 1);
        QCOMPARE(close.at(0).at(0).toString(), QString("Радио 1 - Вход микрофона"));
        QCOMPARE(close.at(0).at(1).toBool(), false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(editor.isNull());
    }

    void aWindowThatAskedIsClosedWithoutAskingAgain_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<bool>("keep");
        QTest::newRow("Сохранить") << QByteArray("bSave") << true;
        QTest::newRow("Закрыть") << QByteArray("bClose") << false;
    }
    void aWindowThatAskedIsClosedWithoutAskingAgain()
    {
        QFETCH(QByteArray, button);
        QFETCH(bool, keep);
        EditorRig rig;
        // Heap-allocated because closing schedules it for deletion.
        auto *editor = new FakeEditor(BlockView::Input, &rig.thread, false);
        QSignalSpy close(&editor->frame, &EditorFrame::reqClose);
        EditorRig::button(editor, button.constData())->click();
        // What the shell does then.
        editor->close();
        // The click already asked; the shell's close adds no second request.
        QCOMPARE(close.count(), 1);
        QCOMPARE(close.at(0).at(1).toBool(), keep);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void resetThenCloseLeavesNothingToKeep()
    {
        EditorRig rig;
        // Decoder 0's block starts at Offset; 1, 5, 0 differ from its defaults.
        rig.setWords(Offset, {1, 5, 0});
        // A null thread gives an editor with no connection.
        WDecoder w(nullptr, rig.block(BlockView::Decoder, 0), 0, 1, false);
        w.setWindowTitle("Радио - Aудио декодеры - Канал 1");
        QSignalSpy close(&w, &WDecoder::reqClose);
        EditorRig::button(&w, "bReset")->click();
        QCOMPARE(mode(&w)->currentIndex(), 0);
        QCOMPARE(w.findChild<QSpinBox *>("fixTime")->value(), 60);
        // Reset rewrites 0, 2, 0, the decoder defaults tst_editordefaults also expects, and shows
        // them as mode 0 and fixTime 60.
        QCOMPARE(rig.words(Offset, 3), (QList<quint16>{0, 2, 0}));
        EditorRig::button(&w, "bClose")->click();
        QCOMPARE(close.count(), 1);
        QCOMPARE(close.at(0).at(0).toString(), QString("Радио - Aудио декодеры - Канал 1"));
        // Keep is false after Reset and Close, so the shell drops the block.
        QCOMPARE(close.at(0).at(1).toBool(), false);
    }
};

QTEST_MAIN(TestEditorFrame)
#include "tst_editorframe.moc"
