/*
 * Tests WGpio, the editor for two GPIO ports, where each port has two words starting at 702 + 4 *
 * port: a mode word, then a poll period in 31.25 ms ticks. The device model decides which modes a
 * port offers, so each row builds its rig for a model and runs the level 0 defaults for both ports
 * before opening the port under test. Loading maps the stored mode word to one of the offered
 * modes, and Save writes that mode's code. The period is shown in milliseconds and stored rounded
 * down to whole ticks, and the test button stays disabled across a reconnect.
 */
#include "editorrig.h"
#include "wgpio.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <memory>

// The GPIO port editor: the modes each model and port offers, how they are loaded and stored, and the
// poll period in whole ticks.
class TestWGpio : public QObject
{
    Q_OBJECT

    static int offset(int port) { return 702 + 4 * port; }

    // The returned pointer owns the editor, so an editor opened only for its side effects is
    // destroyed at the end of its statement.
    static std::unique_ptr<WGpio> open(EditorRig &rig, int port, quint8 level = 1, bool connected = false)
    {
        return std::make_unique<WGpio>(&rig.thread, rig.model(), rig.block(BlockView::Gpio, port), quint8(port), level,
                                       connected);
    }
    // Both ports as the editor's defaults leave them.
    static void withDefaults(EditorRig &rig)
    {
        // At level 0, each port's default words are written, and the temporary editors are
        // discarded at once.
        open(rig, 0, 0);
        open(rig, 1, 0);
    }

    static QComboBox *mode(QWidget *w) { return w->findChild<QComboBox *>("Mode"); }
    static QDoubleSpinBox *time(QWidget *w) { return w->findChild<QDoubleSpinBox *>("Time"); }

    // Collects the combo's item texts in order, so the offered modes compare as one list.
    static QStringList items(QComboBox *box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }

private Q_SLOTS:
    void initTestCase() { EditorRig::useEnvironmentLocale(); }

    void defaultsPerModelAndPort_data()
    {
        QTest::addColumn<quint16>("model");
        QTest::addColumn<int>("port");
        QTest::addColumn<quint16>("modeWord");
        // The defaults differ by model: on the LT, port 1 is an input (1) and port 2 an output
        // (2), and the NT is the other way round; the period defaults to 32 ticks in every row.
        QTest::newRow("LT port 1 input") << TDev::ModelLT << 0 << quint16(1);
        QTest::newRow("LT port 2 output") << TDev::ModelLT << 1 << quint16(2);
        QTest::newRow("NT port 1 output") << TDev::ModelNT << 0 << quint16(2);
        QTest::newRow("NT port 2 input") << TDev::ModelNT << 1 << quint16(1);
    }
    void defaultsPerModelAndPort()
    {
        QFETCH(quint16, model);
        QFETCH(int, port);
        QFETCH(quint16, modeWord);
        EditorRig rig(model);
        withDefaults(rig);
        // The words under test are erased after the defaults pass, so the second level 0 open has
        // to rewrite them.
        rig.setWords(offset(port), {0xFFFF, 0xFFFF});
        auto w = open(rig, port, 0);
        QVERIFY(!w->isVisible());
        QCOMPARE(rig.words(offset(port), 2), (QList<quint16>{modeWord, 32}));
    }

    void modesOffered_data()
    {
        QTest::addColumn<quint16>("model");
        QTest::addColumn<int>("port");
        QTest::addColumn<QStringList>("expected");
        // The LT offers each port only off and one direction, while the NT offers both directions
        // on both ports.
        QTest::newRow("LT port 1") << TDev::ModelLT << 0 << QStringList{"Отключен", "Вход"};
        QTest::newRow("LT port 2") << TDev::ModelLT << 1 << QStringList{"Отключен", "Выход"};
        QTest::newRow("NT port 1") << TDev::ModelNT << 0 << QStringList{"Отключен", "Вход", "Выход"};
        QTest::newRow("NT port 2") << TDev::ModelNT << 1 << QStringList{"Отключен", "Вход", "Выход"};
    }
    void modesOffered()
    {
        QFETCH(quint16, model);
        QFETCH(int, port);
        QFETCH(QStringList, expected);
        EditorRig rig(model);
        withDefaults(rig);
        auto w = open(rig, port);
        QCOMPARE(items(mode(w.get())), expected);
    }

    void loadAndStoreTheMode_data()
    {
        QTest::addColumn<quint16>("model");
        QTest::addColumn<int>("port");
        QTest::addColumn<quint16>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<quint16>("saved");
        // On the LT, a stored 2 on port 1 shows as the input, whose code is 1, so Save rewrites it
        // as 1.
        QTest::newRow("LT port 1, mode 2 is an input") << TDev::ModelLT << 0 << quint16(2) << "Вход" << quint16(1);
        QTest::newRow("LT port 2, mode 1 is an output") << TDev::ModelLT << 1 << quint16(1) << "Выход" << quint16(2);
        QTest::newRow("LT port 2 off") << TDev::ModelLT << 1 << quint16(0) << "Отключен" << quint16(0);
        // The LT's ports know only off and their one direction: any nonzero word is that direction.
        QTest::newRow("LT port 1, mode 3 is an input") << TDev::ModelLT << 0 << quint16(3) << "Вход" << quint16(1);
        QTest::newRow("LT port 2, mode 9 is an output") << TDev::ModelLT << 1 << quint16(9) << "Выход" << quint16(2);
        QTest::newRow("LT port 1, erased mode is an input")
            << TDev::ModelLT << 0 << quint16(0xFFFF) << "Вход" << quint16(1);
        // On the NT, codes outside 0 to 2, such as 3 and 0xFFFF, show as off and save as 0.
        QTest::newRow("NT, mode 3 is off") << TDev::ModelNT << 1 << quint16(3) << "Отключен" << quint16(0);
        QTest::newRow("NT output") << TDev::ModelNT << 0 << quint16(2) << "Выход" << quint16(2);
        QTest::newRow("NT input") << TDev::ModelNT << 1 << quint16(1) << "Вход" << quint16(1);
        QTest::newRow("NT, erased mode is off") << TDev::ModelNT << 0 << quint16(0xFFFF) << "Отключен" << quint16(0);
    }
    void loadAndStoreTheMode()
    {
        QFETCH(quint16, model);
        QFETCH(int, port);
        QFETCH(quint16, stored);
        QFETCH(QString, shown);
        QFETCH(quint16, saved);
        EditorRig rig(model);
        withDefaults(rig);
        rig.setWords(offset(port), {stored, 32});
        auto w = open(rig, port);
        QCOMPARE(mode(w.get())->currentText(), shown);
        w->Save();
        QCOMPARE(rig.word(offset(port)), saved);
    }

    void timeIsStoredRoundedDown_data()
    {
        QTest::addColumn<double>("ms");
        QTest::addColumn<quint16>("period");
        // A tick is 31.25 ms, so 1000 ms is exactly 32 ticks and 3125 ms is exactly 100.
        QTest::newRow("1000") << 1000.0 << quint16(32);
        // 100 / 31.25 = 3.2, and 62.4 / 31.25 is just under 2; both lose the fraction, giving 3
        // and 1.
        QTest::newRow("100") << 100.0 << quint16(3);
        QTest::newRow("62.4") << 62.4 << quint16(1);
        QTest::newRow("0") << 0.0 << quint16(0);
        QTest::newRow("3125") << 3125.0 << quint16(100);
    }
    void timeIsStoredRoundedDown()
    {
        QFETCH(double, ms);
        QFETCH(quint16, period);
        EditorRig rig;
        withDefaults(rig);
        auto w = open(rig, 0);
        time(w.get())->setValue(ms);
        w->Save();
        QCOMPARE(rig.word(offset(0) + 2), period);
    }

    void timeShowsThePeriod()
    {
        EditorRig rig;
        withDefaults(rig);
        rig.setWords(offset(1), {2, 5});
        auto w = open(rig, 1);
        // Five ticks show as 5 * 31.25 = 156.25 with both decimals, and the spin box steps by one
        // tick.
        QCOMPARE(time(w.get())->value(), 156.25);
        QCOMPARE(time(w.get())->text(), QString("156.25"));
        QCOMPARE(time(w.get())->singleStep(), 31.25);
    }

    void testButtonIsDisabledAndSendsNothing()
    {
        EditorRig rig;
        withDefaults(rig);
        rig.connectLink();
        auto w = open(rig, 1, 1, true);
        QAbstractButton *test = EditorRig::button(w.get(), "bTest");
        QVERIFY(!test->isEnabled());
        QCOMPARE(test->toolTip(), EditorFrame::inertTestTip());
        // A mode change made while connected must not arm the debounce timer.
        mode(w.get())->setCurrentIndex(0);
        QVERIFY(!EditorRig::testTimer(w.get())->isActive());
        // After unplugging, plugging the device back in and reconnecting, the button must still be
        // disabled, and nothing is written at any point.
        rig.unplug();
        rig.device.plug();
        rig.connectLink();
        QVERIFY(!test->isEnabled());
        QVERIFY(rig.liveWrites().isEmpty());
    }
};

QTEST_MAIN(TestWGpio)
#include "tst_wgpio.moc"
