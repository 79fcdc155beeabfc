/*
 * Checks the static tables that lay out the configuration image. Each BlockKinds row must be
 * unique per kind, with a positive count and defaults. The ConfigBlocks list must cover bytes 4 up
 * to the identifiers offset in order, with chosen entries carrying the expected names and offsets.
 * DevImage's creation order must fill each block once, with the recorder after output selector 4.
 */
#include "blockkinds.h"
#include "configblocks.h"
#include "devimage.h"

#include <QSet>
#include <QTest>

class TestBlockKinds : public QObject
{
    Q_OBJECT

private slots:
    void everyKindHasOneRow()
    {
        QSet<int> kinds;
        for (const BlockKinds::Row &row : BlockKinds::rows()) {
            QVERIFY2(!kinds.contains(row.kind), row.name);
            kinds.insert(row.kind);
            QCOMPARE(BlockKinds::of(row.kind).kind, row.kind);
            QVERIFY(row.count > 0);
            QVERIFY(row.defaults);
        }
        // Kinds run from 0 to Amp, so one row per kind gives exactly Amp + 1 distinct kinds.
        QCOMPARE(kinds.size(), int(BlockView::Amp) + 1);
    }

    // The listed blocks lie in the image one after the other, each byte of 4..797 in exactly one.
    void listedBlocksCoverTheRecordOnceInOrder()
    {
        // Each listed block must begin where the previous one ended, starting at configuration
        // byte 4.
        int next = 4;
        for (const ConfigBlocks::Block &block : ConfigBlocks::all()) {
            QVERIFY2(block.offset == next, qPrintable(block.name));
            next += block.size;
        }
        QCOMPARE(next, TDev::IdentifiersOffset);
    }

    void listedNames_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("offset");
        QTest::newRow("first") << 0 << "radio interface 1" << 4;
        QTest::newRow("one of a kind, no number") << 2 << "audio codec" << 56;
        QTest::newRow("recorder after the amplifier") << 12 << "recorder" << 196;
        QTest::newRow("IP channel numbered from 1") << 23 << "IP channel 1" << 270;
        QTest::newRow("last") << 34 << "Ethernet PHY" << 734;
    }

    void listedNames()
    {
        QFETCH(int, position);
        QFETCH(QString, name);
        QFETCH(int, offset);
        // The row positions index into this list of 35 blocks.
        QCOMPARE(ConfigBlocks::all().size(), 35);
        QCOMPARE(ConfigBlocks::all().at(position).name, name);
        QCOMPARE(ConfigBlocks::all().at(position).offset, offset);
    }

    // A new configuration fills every block once, the recorder after the output selector whose bytes it shares.
    void creationFillsEveryBlockOnceRecorderLast()
    {
        const auto order = DevImage::creationOrder();
        int blocks = 0;
        for (const BlockKinds::Row &row : BlockKinds::rows())
            blocks += row.count;
        QCOMPARE(order.size(), blocks);
        // The recorder's defaults are written over bytes it shares with output 4, so the
        // recorder's come last.
        QVERIFY(order.indexOf({BlockView::Record, 0}) > order.indexOf({BlockView::Output, 4}));
    }
};

QTEST_GUILESS_MAIN(TestBlockKinds)
#include "tst_blockkinds.moc"
