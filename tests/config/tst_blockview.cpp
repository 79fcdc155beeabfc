#include "blockview.h"

#include <QTest>
#include <array>
#include <cstring>

using Ranges = QList<BlockView::Range>;
using Working = std::array<quint8, BlockView::WorkingSize>;

namespace {
// Distinct bytes along the image; the working copy pattern differs from it at every position.
quint8 imagePattern(int x)
{
    return quint8(x + (x >> 8) * 85);
}

TDev patternedImage()
{
    TDev dev;
    for (int x = 0; x < TDev::Size; ++x)
        dev.bytes[x] = imagePattern(x);
    return dev;
}

Working patternedWorking()
{
    Working working;
    for (int w = 0; w < BlockView::WorkingSize; ++w)
        working[w] = quint8(~imagePattern(w + 2));
    return working;
}

bool covers(const Ranges &ranges, int imageOffset)
{
    for (const BlockView::Range &range : ranges) {
        if (imageOffset >= range.offset && imageOffset < range.offset + range.size)
            return true;
    }
    return false;
}

Ranges muxRanges()
{
    Ranges ranges;
    for (int c = 0; c < 8; ++c)
        ranges.append({316 + 54 * c, 6});
    return ranges;
}
} // namespace

class TestBlockView : public QObject
{
    Q_OBJECT

private slots:
    void views_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("index");
        QTest::addColumn<Ranges>("opened");
        QTest::addColumn<Ranges>("stored");

        auto same = [](const char *name, BlockView::Kind kind, int index, Ranges ranges) {
            QTest::newRow(name) << int(kind) << index << ranges << ranges;
        };
        same("link 0", BlockView::Link, 0, {{270, 54}});
        same("link 7", BlockView::Link, 7, {{648, 54}});
        same("mux", BlockView::Mux, 0, muxRanges());
        same("mac", BlockView::Mac, 0, {{710, 24}});
        same("phy", BlockView::Phy, 0, {{734, 64}});
        same("codec", BlockView::Codec, 0, {{56, 40}});
        same("radio 0", BlockView::Radio, 0, {{4, 26}});
        same("radio 1", BlockView::Radio, 1, {{30, 26}});
        same("input 1", BlockView::Input, 1, {{114, 18}});
        same("output 0", BlockView::Output, 0, {{132, 10}});
        same("output 5", BlockView::Output, 5, {{182, 10}});
        QTest::newRow("encoder 0") << int(BlockView::Encoder) << 0 << Ranges{{202, 10}, {222, 6}} << Ranges{{202, 10}};
        QTest::newRow("encoder 1") << int(BlockView::Encoder) << 1 << Ranges{{212, 10}, {228, 6}} << Ranges{{212, 10}};
        same("decoder 0", BlockView::Decoder, 0, {{222, 6}});
        same("decoder 7", BlockView::Decoder, 7, {{264, 6}});
        same("gpio 1", BlockView::Gpio, 1, {{706, 4}});
        same("record", BlockView::Record, 0, {{172, 10}, {196, 4}, {200, 2}});
        same("amp", BlockView::Amp, 0, {{192, 4}});
        same("link 8 does not exist", BlockView::Link, 8, {});
        same("negative index", BlockView::Radio, -1, {});
    }

    void views()
    {
        QFETCH(int, kind);
        QFETCH(int, index);
        QFETCH(Ranges, opened);
        QFETCH(Ranges, stored);
        const auto viewKind = BlockView::Kind(kind);
        QVERIFY(BlockView::openRanges(viewKind, index) == opened);
        QVERIFY(BlockView::storeRanges(viewKind, index) == stored);

        const TDev image = patternedImage();
        const Working before = patternedWorking();
        Working working = before;
        BlockView::openView(viewKind, index, image, working.data());
        for (int w = 0; w < BlockView::WorkingSize; ++w) {
            const int x = w + 2;
            const quint8 expected = covers(opened, x) ? image.bytes[x] : before[w];
            QVERIFY2(working[w] == expected, qPrintable(QStringLiteral("opened image byte %1").arg(x)));
        }

        TDev target = image;
        const Working edited = patternedWorking();
        BlockView::storeView(viewKind, index, edited.data(), target);
        for (int x = 0; x < TDev::Size; ++x) {
            const bool inWorking = x >= 2 && x < 798;
            const quint8 expected = inWorking && covers(stored, x) ? edited[x - 2] : image.bytes[x];
            QVERIFY2(target.bytes[x] == expected, qPrintable(QStringLiteral("stored image byte %1").arg(x)));
        }
    }

    void ownedBlocksTileTheConfiguration()
    {
        // Every configuration byte belongs to exactly one block; output selector 4 and the recorder's
        // level block are the same bytes, and the matrix only edits parts of the channel records.
        const BlockView::Kind owners[] = {BlockView::Link,    BlockView::Mac,   BlockView::Phy,    BlockView::Codec,
                                          BlockView::Radio,   BlockView::Input, BlockView::Output, BlockView::Encoder,
                                          BlockView::Decoder, BlockView::Gpio,  BlockView::Amp};
        std::array<int, TDev::Size> owned{};
        auto claim = [&owned](const Ranges &ranges) {
            for (const BlockView::Range &range : ranges) {
                for (int x = range.offset; x < range.offset + range.size; ++x)
                    ++owned[x];
            }
        };
        for (BlockView::Kind kind : owners) {
            for (int index = 0; index < BlockView::count(kind); ++index)
                claim(BlockView::storeRanges(kind, index));
        }
        claim({{196, 6}});
        for (int x = 0; x < TDev::Size; ++x) {
            const int expected = x >= TDev::ConfigOffset && x < TDev::IdentifiersOffset ? 1 : 0;
            QVERIFY2(owned[x] == expected, qPrintable(QStringLiteral("image byte %1").arg(x)));
        }
        for (int index = 0; index < 8; ++index)
            QVERIFY(covers(BlockView::storeRanges(BlockView::Link, index), 316 + 54 * index));
    }

    void keepingTheMatrixLeavesAnOpenChannelEditorAlone()
    {
        TDev image = patternedImage();
        Working working{};
        BlockView::openView(BlockView::Link, 2, image, working.data());
        BlockView::openView(BlockView::Mux, 0, image, working.data());
        quint8 *channel = BlockView::block(BlockView::Link, 2, working.data());
        std::memset(channel, 0xEE, 54);
        quint8 *firstChannel = BlockView::block(BlockView::Mux, 0, working.data());
        for (int c = 0; c < 8; ++c)
            std::memset(firstChannel + 54 * c + 46, 0x11 * (c + 1), 6);

        const TDev before = image;
        BlockView::storeView(BlockView::Mux, 0, working.data(), image);
        for (int c = 0; c < 8; ++c) {
            const int record = 270 + 54 * c;
            for (int i = 0; i < 54; ++i) {
                const quint8 expected = i >= 46 && i < 52 ? quint8(0x11 * (c + 1)) : before.bytes[record + i];
                QCOMPARE(image.bytes[record + i], expected);
            }
        }
    }

    void encoderDoesNotStoreItsDecoderBytes()
    {
        TDev image = patternedImage();
        Working working = patternedWorking();
        BlockView::openView(BlockView::Encoder, 1, image, working.data());
        QCOMPARE(working[228 - 2], image.bytes[228]);
        std::memset(working.data() + 228 - 2, 0xA5, 6);
        std::memset(working.data() + 212 - 2, 0x5A, 10);
        const TDev before = image;
        BlockView::storeView(BlockView::Encoder, 1, working.data(), image);
        QCOMPARE(image.bytes[212], quint8(0x5A));
        QCOMPARE(image.bytes[221], quint8(0x5A));
        QVERIFY(std::memcmp(image.bytes + 228, before.bytes + 228, 6) == 0);
    }

    void restoringPutsBackOnlyTheStoredBytes()
    {
        // A matrix window closed without keeping takes its dropped edits out of the channel records,
        // and leaves the rest of an open channel editor's record alone.
        const TDev image = patternedImage();
        Working working = patternedWorking();
        const Working before = working;
        BlockView::restoreView(BlockView::Mux, 0, image, working.data());
        for (int w = 0; w < BlockView::WorkingSize; ++w) {
            const int x = w + 2;
            QCOMPARE(working[w], covers(muxRanges(), x) ? image.bytes[x] : before[w]);
        }
        // The encoder restores its own ten bytes, not its decoder's.
        working = before;
        BlockView::restoreView(BlockView::Encoder, 1, image, working.data());
        QCOMPARE(working[212 - 2], image.bytes[212]);
        QCOMPARE(working[221 - 2], image.bytes[221]);
        QCOMPARE(working[228 - 2], before[228 - 2]);
    }

    void blockPointsIntoTheWorkingCopy_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("imageOffset");
        QTest::newRow("link 3") << int(BlockView::Link) << 3 << 432;
        QTest::newRow("mux: first channel record") << int(BlockView::Mux) << 0 << 270;
        QTest::newRow("record: selector block") << int(BlockView::Record) << 0 << 196;
        QTest::newRow("radio 0") << int(BlockView::Radio) << 0 << 4;
        QTest::newRow("phy") << int(BlockView::Phy) << 0 << 734;
        QTest::newRow("gpio 2 does not exist") << int(BlockView::Gpio) << 2 << -1;
    }

    void blockPointsIntoTheWorkingCopy()
    {
        QFETCH(int, kind);
        QFETCH(int, index);
        QFETCH(int, imageOffset);
        Working working{};
        QCOMPARE(BlockView::blockOffset(BlockView::Kind(kind), index), imageOffset);
        quint8 *expected = imageOffset < 0 ? nullptr : working.data() + imageOffset - 2;
        QCOMPARE(BlockView::block(BlockView::Kind(kind), index, working.data()), expected);
    }

    void copyToWorkingMirrorsBytes2To797()
    {
        const TDev image = patternedImage();
        std::array<quint8, BlockView::WorkingSize + 1> working;
        working.fill(0x33);
        BlockView::copyToWorking(image, working.data());
        QVERIFY(std::memcmp(working.data(), image.bytes + 2, 796) == 0);
        QCOMPARE(working[796], quint8(0x33));
    }
};

QTEST_APPLESS_MAIN(TestBlockView)
#include "tst_blockview.moc"
