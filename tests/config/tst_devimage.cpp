/*
 * Tests DevImage, which builds a fresh controller image for a model and date, lets a callback fill
 * each settings block in a fixed order, and keeps the file check word in bytes 0–1. Identifiers,
 * BlockView ranges and the model word are read back from TDev bytes to check the layout. Later
 * callbacks overwrite the bytes of earlier ones, so creation order decides which block owns shared
 * bytes.
 */
#include "blockview.h"
#include "devimage.h"
#include "identifiers.h"

#include <QTest>
#include <cstring>

using Block = QPair<int, int>; // kind, index
Q_DECLARE_METATYPE(QList<Block>)

namespace {
// A fixed date keeps the year, month and day stored in the identifiers predictable.
const QDate Today(2025, 11, 30);
}

class TestDevImage : public QObject
{
    Q_OBJECT

private slots:
    void createSetsIdentityAndIdentifiers_data()
    {
        QTest::addColumn<quint16>("model");
        QTest::newRow("LT") << TDev::ModelLT;
        QTest::newRow("NT") << TDev::ModelNT;
    }

    void createSetsIdentityAndIdentifiers()
    {
        QFETCH(quint16, model);
        const TDev dev = DevImage::create(model, Today);
        QCOMPARE(dev.modelWord(), model);
        // Version word 0x0104 is stored low byte first, 0x04 at 1012 and 0x01 at 1013, after the
        // model's low byte at 1010.
        QCOMPARE(dev.versionWord(), quint16(0x0104));
        QCOMPARE(dev.bytes[1010], quint8(model & 0xFF));
        QCOMPARE(dev.bytes[1012], quint8(0x04));
        QCOMPARE(dev.bytes[1013], quint8(0x01));

        const quint8 *ids = dev.identifiers();
        QCOMPARE(Identifiers::mac(ids), Identifiers::DefaultMac);
        QCOMPARE(Identifiers::serial(ids), quint16(0));
        QCOMPARE(Identifiers::year(ids), quint16(2025));
        QCOMPARE(Identifiers::month(ids), quint8(11));
        QCOMPARE(Identifiers::day(ids), quint8(30));
        QCOMPARE(ids[12], quint8(0));

        // Without editor defaults the rest stays zero.
        for (int x = 0; x < TDev::IdentifiersOffset; ++x)
            QVERIFY2(dev.bytes[x] == 0, qPrintable(QString::number(x)));
        // Bytes from 1014 to the end of the image are also left zero.
        for (int x = 1014; x < TDev::Size; ++x)
            QVERIFY2(dev.bytes[x] == 0, qPrintable(QString::number(x)));
    }

    void createFillsBlocksInOrder()
    {
        QList<Block> calls;
        // The callback already sees the model word set, so block defaults can depend on the model.
        DevImage::create(TDev::ModelNT, Today, [&calls](TDev &dev, BlockView::Kind kind, int index) {
            QCOMPARE(dev.modelWord(), TDev::ModelNT);
            calls.append({int(kind), index});
        });
        QList<Block> expected{{BlockView::Codec, 0},
                              {BlockView::Radio, 0},
                              {BlockView::Radio, 1},
                              {BlockView::Input, 0},
                              {BlockView::Input, 1}};
        // Six output blocks, then eight decoders and eight links, make up the middle of the order.
        for (int k = 0; k < 6; ++k)
            expected.append({BlockView::Output, k});
        expected.append({{BlockView::Encoder, 0}, {BlockView::Encoder, 1}, {BlockView::Gpio, 0}, {BlockView::Gpio, 1}});
        for (int c = 0; c < 8; ++c)
            expected.append({BlockView::Decoder, c});
        for (int c = 0; c < 8; ++c)
            expected.append({BlockView::Link, c});
        expected.append({{BlockView::Mux, 0},
                         {BlockView::Mac, 0},
                         {BlockView::Phy, 0},
                         {BlockView::Record, 0},
                         {BlockView::Amp, 0}});
        QCOMPARE(calls, expected);
    }

    void recorderDefaultsWinTheSharedBytes()
    {
        const TDev dev = DevImage::create(TDev::ModelNT, Today, [](TDev &dev, BlockView::Kind kind, int index) {
            // The mark encodes kind and index, so index 0 of kind k writes 0x10·k + 1; the marks
            // stay distinct while index is below 15.
            const quint8 mark = quint8(0x10 * kind + index + 1);
            for (const BlockView::Range &range : BlockView::ranges(kind, index))
                std::memset(dev.bytes + range.offset, mark, range.size);
        });
        // Bytes 172–181 carry the Record block's index-0 mark, so its write lands after any
        // earlier block that covers them.
        for (int x = 172; x < 182; ++x)
            QCOMPARE(dev.bytes[x], quint8(0x10 * BlockView::Record + 1));
        // Every byte from 4 up to the identifiers is owned by some block; bytes 0–3 hold the check
        // words.
        for (int x = 4; x < TDev::IdentifiersOffset; ++x)
            QVERIFY2(dev.bytes[x] != 0, qPrintable(QString::number(x)));
    }

    void modelName_data()
    {
        QTest::addColumn<quint16>("model");
        QTest::addColumn<QString>("name");
        QTest::newRow("LT") << quint16(0x0400) << QStringLiteral("T-530LT");
        QTest::newRow("NT") << quint16(0x0401) << QStringLiteral("T-530NT");
        QTest::newRow("boot firmware") << quint16(0) << QStringLiteral("xxxxxxx");
        // The name depends on the whole word, so a byte-swapped LT word falls back to the
        // placeholder.
        QTest::newRow("byte-swapped LT") << quint16(0x0004) << QStringLiteral("xxxxxxx");
    }

    void modelName()
    {
        QFETCH(quint16, model);
        QFETCH(QString, name);
        QCOMPARE(DevImage::modelName(model), name);
    }

    void fileCheckIsStoredHighByteFirst()
    {
        TDev dev = DevImage::create(TDev::ModelLT, Today);
        dev.bytes[500] = 0x5C;
        const quint16 crc = DevImage::fileCheck(dev);
        DevImage::stampFileCheck(dev);
        // The check word goes high byte first, into byte 0 and then byte 1.
        QCOMPARE(dev.bytes[0], quint8(crc >> 8));
        QCOMPARE(dev.bytes[1], quint8(crc & 0xFF));
        QVERIFY(DevImage::hasValidFileCheck(dev));
    }

    void fileCheckCoversBytes2To1023()
    {
        TDev dev = DevImage::create(TDev::ModelLT, Today);
        const quint16 crc = DevImage::fileCheck(dev);
        dev.bytes[0] = 0xAB; // the check word itself is not covered
        dev.bytes[1] = 0xCD;
        QCOMPARE(DevImage::fileCheck(dev), crc);
        // Flipping a bit in the first and then the last covered byte changes the check, which
        // shows the range is 2 to 1023.
        dev.bytes[2] ^= 1;
        QVERIFY(DevImage::fileCheck(dev) != crc);
        dev.bytes[2] ^= 1;
        dev.bytes[1023] ^= 0x80;
        QVERIFY(DevImage::fileCheck(dev) != crc);
    }

    void swappedCheckBytesFail()
    {
        TDev dev = DevImage::create(TDev::ModelNT, Today);
        DevImage::stampFileCheck(dev);
        // This guards the test itself, because identical bytes would still pass after being
        // swapped.
        QVERIFY(dev.bytes[0] != dev.bytes[1]); // equal bytes would survive the swap
        std::swap(dev.bytes[0], dev.bytes[1]);
        QVERIFY(!DevImage::hasValidFileCheck(dev));
    }
};

QTEST_APPLESS_MAIN(TestDevImage)
#include "tst_devimage.moc"
