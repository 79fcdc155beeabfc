/*
 * Checks SettingDefaults: for each model and each block in DevImage::creationOrder, the default
 * words must be non-empty, sit on even offsets and lie inside that block's ranges. It also checks
 * that register words carry the CodecRegisters values in their high byte, that blocks which do not
 * exist get no words, and that the radio words depend on the radio type.
 */
#include "blockview.h"
#include "codecregisters.h"
#include "devimage.h"
#include "settingdefaults.h"

#include <QTest>

// Each block's defaults: only bytes its window owns, register words carrying their registers, and the
// radio interface's words for the type its window keeps on "Сброс".
class TestSettingDefaults : public QObject
{
    Q_OBJECT

    static bool owned(BlockView::Kind kind, int index, int offset)
    {
        for (const BlockView::Range &range : BlockView::ranges(kind, index)) {
            // The whole two-byte word must fit inside one range; a word straddling the end of a
            // range does not count.
            if (offset >= range.offset && offset + 2 <= range.offset + range.size)
                return true;
        }
        return false;
    }

private slots:
    void everyWordIsOwnedByItsWindow()
    {
        for (const quint16 model : {TDev::ModelLT, TDev::ModelNT}) {
            for (const auto &[kind, index] : DevImage::creationOrder()) {
                const SettingDefaults::Words words = SettingDefaults::words(model, kind, index);
                QVERIFY(!words.isEmpty());
                for (const auto &[offset, value] : words)
                    QVERIFY2(offset % 2 == 0 && owned(kind, index, offset),
                             qPrintable(QString("kind %1 index %2 offset %3").arg(kind).arg(index).arg(offset)));
            }
        }
    }

    void noWordsForABlockThatDoesNotExist()
    {
        // Index 6 is one past the six outputs, just as 8 is past the eight links and 2 is past the
        // two radios and inputs.
        QVERIFY(SettingDefaults::words(TDev::ModelLT, BlockView::Output, 6).isEmpty());
        QVERIFY(SettingDefaults::output(true, -1).isEmpty());
        QVERIFY(SettingDefaults::link(false, 8).isEmpty());
        QVERIFY(SettingDefaults::radio(true, 2, 1).isEmpty());
        QVERIFY(SettingDefaults::input(true, 2).isEmpty());
    }

    void registerWordsCarryTheirRegisters()
    {
        for (const bool lt : {true, false}) {
            for (int output = 0; output < CodecRegisters::Outputs; ++output) {
                const SettingDefaults::Words words = SettingDefaults::output(lt, output);
                // Only the high byte is compared, so the low byte of each word may hold anything.
                for (int i = 0; i < CodecRegisters::OutputWords; ++i)
                    QCOMPARE(words.at(i).second >> 8, CodecRegisters::output(lt, output)[i]);
            }
            for (int input = 0; input < CodecRegisters::Inputs; ++input) {
                const SettingDefaults::Words words = SettingDefaults::input(lt, input);
                for (int i = 0; i < CodecRegisters::InputWords; ++i)
                    QCOMPARE(words.at(i).second >> 8, CodecRegisters::input(input)[i]);
            }
        }
        // The recorder's level block is output selector 4's, with the same defaults.
        QCOMPARE(SettingDefaults::recorderLevels(true), SettingDefaults::output(true, 4));
        QCOMPARE(SettingDefaults::recorderLevels(false), SettingDefaults::output(false, 4));
    }

    void radioWordsFollowTheType_data()
    {
        QTest::addColumn<bool>("lt");
        QTest::addColumn<quint16>("type");
        QTest::addColumn<quint16>("volume");
        // Only LT with type 1 sets word 2 to 127; the other rows leave it at 0.
        QTest::newRow("LT GM sets its volume") << true << quint16(1) << quint16(127);
        QTest::newRow("NT GM") << false << quint16(1) << quint16(0);
        QTest::newRow("LT simple") << true << quint16(0) << quint16(0);
        QTest::newRow("LT DM") << true << quint16(3) << quint16(0);
    }
    void radioWordsFollowTheType()
    {
        QFETCH(bool, lt);
        QFETCH(quint16, type);
        QFETCH(quint16, volume);
        const SettingDefaults::Words words = SettingDefaults::radio(lt, 1, type);
        // The radio block has 13 words, and the first holds the type at the block's own offset.
        QCOMPARE(words.size(), 13);
        QCOMPARE(words.at(0), std::make_pair(BlockView::blockOffset(BlockView::Radio, 1), type));
        QCOMPARE(words.at(2).second, volume);
        for (int i : {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})
            QCOMPARE(words.at(i).second, quint16(0));
    }

    void newConfigurationsHaveAGmRadioAndOneSwitchedOff()
    {
        // Radio 0 starts as type 1 and radio 1 as type 4.
        QCOMPARE(SettingDefaults::radioType(0), quint16(1));
        QCOMPARE(SettingDefaults::radioType(1), quint16(4));
        // LT radio 0's defaults are exactly the type-1 radio words.
        QCOMPARE(SettingDefaults::words(TDev::ModelLT, BlockView::Radio, 0), SettingDefaults::radio(true, 0, 1));
    }
};

QTEST_GUILESS_MAIN(TestSettingDefaults)
#include "tst_settingdefaults.moc"
