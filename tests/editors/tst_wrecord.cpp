/*
 * Checks the recorder editor against the rig's configuration image and its recorded live writes.
 * Opening at level 0 resets both blocks to their defaults and deletes the editor without showing
 * it. Check boxes map to the bits of the selector words, and `Save` writes them back. When
 * connected, an expired edit timer sends only the blocks that changed, with the levels before the
 * selector.
 */
#include "editorrig.h"
#include "signalselector.h"
#include "wrecord.h"

#include <QCheckBox>
#include <QDial>
#include <QPointer>
#include <QTabWidget>

// The recorder editor: its level block (output selector 4's bytes) and its selector block, loaded,
// saved and sent each on its own channel, levels first.
class TestWRecord : public QObject
{
    Q_OBJECT

    static constexpr int Levels = 172;
    // Byte offsets in the image: `Selector + 2` is the block's second word.
    static constexpr int Selector = 196;

    // Only a connected editor gets the rig's thread. The selector block is passed before the
    // levels block.
    static WRecord *open(EditorRig &rig, quint8 level, bool connected = false)
    {
        return new WRecord(connected ? &rig.thread : nullptr, rig.model(), rig.block(Selector), rig.block(Levels),
                           level, connected);
    }

private Q_SLOTS:
    void initTestCase() { EditorRig::useEnvironmentLocale(); }

    // The default level words differ between the two models, so each row carries its own expected
    // list.
    void defaultsMode_data()
    {
        QTest::addColumn<quint16>("model");
        QTest::addColumn<QList<quint16>>("levels");
        QTest::newRow("LT") << TDev::ModelLT << QList<quint16>{0x3280, 0x3180, 0x2F80, 0x2E80, 0x330D};
        QTest::newRow("NT") << TDev::ModelNT << QList<quint16>{0x3180, 0x3280, 0x2E80, 0x2F80, 0x330D};
    }
    // Level 0 overwrites the seeded words with the model's levels and a zero selector, stays
    // hidden, and schedules its own deletion; the posted `DeferredDelete` must run before the
    // pointer goes null.
    void defaultsMode()
    {
        QFETCH(quint16, model);
        QFETCH(QList<quint16>, levels);
        EditorRig rig(model);
        rig.setWords(Levels, {1, 2, 3, 4, 5});
        rig.setWords(Selector, {7, 7, 7});
        QPointer<WRecord> w = open(rig, 0);
        QVERIFY(!w->isVisible());
        QCOMPARE(rig.words(Levels, 5), levels);
        QCOMPARE(rig.words(Selector, 3), (QList<quint16>{0, 0, 0}));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());
    }

    // Selector word k holds channel k+1: bit 0 Ptt, bit 1 Tx, bit 2 Rx. Here 0b101 checks Ptt1 and
    // Rx1, and the third word 0x1234 passes through unchanged.
    void selectorChecksFollowTheirBits()
    {
        EditorRig rig;
        rig.setWords(Selector, {0b101, 0b010, 0x1234});
        std::unique_ptr<WRecord> w(open(rig, 1));
        QCOMPARE(w->findChild<QTabWidget *>("tabs")->currentIndex(), 0);
        QVERIFY(w->findChild<QCheckBox *>("chkPtt1")->isChecked());
        QVERIFY(!w->findChild<QCheckBox *>("chkTx1")->isChecked());
        QVERIFY(w->findChild<QCheckBox *>("chkRx1")->isChecked());
        QVERIFY(w->findChild<QCheckBox *>("chkTx2")->isChecked());
        w->findChild<QCheckBox *>("chkRx2")->setChecked(true);
        w->findChild<QCheckBox *>("chkPtt1")->setChecked(false);
        w->Save();
        QCOMPARE(rig.words(Selector, 3), (QList<quint16>{0b100, 0b110, 0x1234}));
    }

    // Only `chkTx2` changes, so the one write is the selector block (`{0, 0b010, 0}`) and the
    // levels block is not sent at all.
    void onlyTheSelectorChanged()
    {
        EditorRig rig;
        rig.connectLink();
        std::unique_ptr<WRecord> w(open(rig, 1, true));
        EditorRig::button(w.get(), "bTest")->click();
        w->findChild<QCheckBox *>("chkTx2")->setChecked(true);
        EditorRig::expire(w.get());
        rig.settle();
        QCOMPARE(rig.liveWrites(), (QList<LiveWrite>{{12, 0, 1, EditorRig::wire({0, 0b010, 0})}}));
        QCOMPARE(rig.device.settings().word(Selector + 2), quint16(0b010));
    }

    void levelsGoBeforeTheSelector()
    {
        EditorRig rig(TDev::ModelNT);
        rig.connectLink();
        std::unique_ptr<WRecord> w(open(rig, 1, true));
        EditorRig::button(w.get(), "bTest")->click();
        w->findChild<QCheckBox *>("chkPtt1")->setChecked(true);
        // `dial2` sets the second level word's low byte, giving `0x3200 | 20` on this model.
        w->findChild<QDial *>("dial2")->setValue(20);
        EditorRig::expire(w.get());
        rig.settle();
        const QList<quint16> levels = rig.words(Levels, 5);
        QCOMPARE(levels[1], quint16(0x3200 | 20));
        // Two writes in order: the whole levels block first, then the selector block with Ptt1
        // set.
        QCOMPARE(rig.liveWrites(),
                 (QList<LiveWrite>{{12, 0, 0, EditorRig::wire({levels[0], levels[1], levels[2], levels[3], levels[4]})},
                                   {12, 0, 1, EditorRig::wire({1, 0, 0})}}));
        QCOMPARE(rig.device.settings().word(Levels + 2), quint16(0x3200 | 20));
        QCOMPARE(rig.device.settings().word(Selector), quint16(1));
    }
};

QTEST_MAIN(TestWRecord)
#include "tst_wrecord.moc"
