/*
 * Checks BlockView, which maps each editor window (kind, index) to the image byte ranges it owns.
 * It copies those ranges between a TDev image and a working copy mirroring image bytes 2..797,
 * where working index = image offset − 2. Distinct image and working patterns make any stray copy
 * show. Tests cover the range table and that open, restore and store touch only owned bytes. They
 * also check that windows tile the configuration with only output 4 and the recorder overlapping,
 * that two open windows never disturb each other, and where block pointers land.
 */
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
    // Adds 85 for each 256 bytes, so bytes 256 apart still differ: x = 0 gives 0, x = 256 gives
    // 85.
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
    // Complement of the image byte at the same position (w + 2), so every working byte differs
    // from the image's.
    for (int w = 0; w < BlockView::WorkingSize; ++w)
        working[w] = quint8(~imagePattern(w + 2));
    return working;
}

bool covers(const Ranges &ranges, int imageOffset)
{
    for (const BlockView::Range &range : ranges) {
        // Half-open test: a range covers offset through offset + size − 1.
        if (imageOffset >= range.offset && imageOffset < range.offset + range.size)
            return true;
    }
    return false;
}

// Words 23..26 of each IP channel record.
Ranges muxRanges()
{
    Ranges ranges;
    // Channel records start at 270, 54 bytes apart; words 23..26 begin at record byte 46, e.g.
    // channel 0 at 316, channel 1 at 370.
    for (int c = 0; c < 8; ++c)
        ranges.append({316 + 54 * c, 8});
    return ranges;
}

struct View
{
    BlockView::Kind kind;
    int index;
};

// Indexed by the Kind value in enum order, Link to Amp; used only in failure messages.
const char *const KindNames[] = {"link",   "mux",     "mac",     "phy",  "codec",  "radio", "input",
                                 "output", "encoder", "decoder", "gpio", "record", "amp"};

QString nameOf(const View &view)
{
    return QStringLiteral("%1 %2").arg(QLatin1String(KindNames[view.kind])).arg(view.index);
}

QList<View> everyView()
{
    QList<View> views;
    // Lists every existing window: each kind from Link to Amp, each index below count(kind).
    for (int kind = BlockView::Link; kind <= BlockView::Amp; ++kind) {
        for (int index = 0; index < BlockView::count(BlockView::Kind(kind)); ++index)
            views.append({BlockView::Kind(kind), index});
    }
    return views;
}

// Edits of a window: each of its bytes changed from the image's, differently for each window.
void edit(Working &working, const View &view, const TDev &image, quint8 flip)
{
    // Stores image byte XOR flip, so with a non-zero flip each edited byte differs from the
    // image's, and different flips keep two windows' edits apart.
    for (const BlockView::Range &range : BlockView::ranges(view.kind, view.index)) {
        for (int x = range.offset; x < range.offset + range.size; ++x)
            working[x - 2] = quint8(image.bytes[x] ^ flip);
    }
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
        QTest::addColumn<Ranges>("owned");

        // Link c covers words 0..22 of channel record c: 46 bytes from 270 + 54 * c, so link 7
        // starts at 648.
        QTest::newRow("link 0: words 0..22") << int(BlockView::Link) << 0 << Ranges{{270, 46}};
        QTest::newRow("link 7") << int(BlockView::Link) << 7 << Ranges{{648, 46}};
        QTest::newRow("mux: words 23..26 of each channel") << int(BlockView::Mux) << 0 << muxRanges();
        QTest::newRow("mac") << int(BlockView::Mac) << 0 << Ranges{{710, 24}};
        QTest::newRow("phy") << int(BlockView::Phy) << 0 << Ranges{{734, 64}};
        QTest::newRow("codec") << int(BlockView::Codec) << 0 << Ranges{{56, 40}};
        QTest::newRow("radio 0") << int(BlockView::Radio) << 0 << Ranges{{4, 26}};
        QTest::newRow("radio 1") << int(BlockView::Radio) << 1 << Ranges{{30, 26}};
        QTest::newRow("input 1") << int(BlockView::Input) << 1 << Ranges{{114, 18}};
        QTest::newRow("output 0") << int(BlockView::Output) << 0 << Ranges{{132, 10}};
        QTest::newRow("output 5") << int(BlockView::Output) << 5 << Ranges{{182, 10}};
        // Encoders are 10 bytes apart from 202; decoders follow at 222, 6 bytes apart, so decoder
        // 7 is at 222 + 42 = 264.
        QTest::newRow("encoder 0: not its decoder") << int(BlockView::Encoder) << 0 << Ranges{{202, 10}};
        QTest::newRow("encoder 1") << int(BlockView::Encoder) << 1 << Ranges{{212, 10}};
        QTest::newRow("decoder 0") << int(BlockView::Decoder) << 0 << Ranges{{222, 6}};
        QTest::newRow("decoder 7") << int(BlockView::Decoder) << 7 << Ranges{{264, 6}};
        QTest::newRow("gpio 1") << int(BlockView::Gpio) << 1 << Ranges{{706, 4}};
        // The recorder owns three ranges; 172..181 is also output 4 (132 + 4 * 10).
        QTest::newRow("record") << int(BlockView::Record) << 0 << Ranges{{172, 10}, {196, 4}, {200, 2}};
        QTest::newRow("amp") << int(BlockView::Amp) << 0 << Ranges{{192, 4}};
        // A missing window owns nothing, so the byte checks below expect every byte left as it
        // was.
        QTest::newRow("link 8 does not exist") << int(BlockView::Link) << 8 << Ranges{};
        QTest::newRow("negative index") << int(BlockView::Radio) << -1 << Ranges{};
    }

    void views()
    {
        QFETCH(int, kind);
        QFETCH(int, index);
        QFETCH(Ranges, owned);
        const auto viewKind = BlockView::Kind(kind);
        QVERIFY(BlockView::ranges(viewKind, index) == owned);

        const TDev image = patternedImage();
        const Working before = patternedWorking();
        // Opening and restoring must both copy exactly the owned image bytes into the working copy
        // and leave every other working byte as before.
        for (bool restore : {false, true}) {
            Working working = before;
            if (restore)
                BlockView::restoreView(viewKind, index, image, working.data());
            else
                BlockView::openView(viewKind, index, image, working.data());
            for (int w = 0; w < BlockView::WorkingSize; ++w) {
                const int x = w + 2;
                const quint8 expected = covers(owned, x) ? image.bytes[x] : before[w];
                QVERIFY2(working[w] == expected, qPrintable(QStringLiteral("image byte %1").arg(x)));
            }
        }

        TDev target = image;
        const Working edited = patternedWorking();
        // Storing is the reverse: owned working bytes go into the image; every other image byte
        // keeps its value.
        BlockView::storeView(viewKind, index, edited.data(), target);
        for (int x = 0; x < TDev::Size; ++x) {
            // Only image bytes 2..797 have a working counterpart; the rest can never be stored.
            const bool inWorking = x >= 2 && x < 798;
            const quint8 expected = inWorking && covers(owned, x) ? edited[x - 2] : image.bytes[x];
            QVERIFY2(target.bytes[x] == expected, qPrintable(QStringLiteral("stored image byte %1").arg(x)));
        }
    }

    void ownedBlocksTileTheConfiguration()
    {
        // Every configuration byte belongs to exactly one window; output selector 4 and the recorder's
        // level block are the same bytes.
        std::array<int, TDev::Size> owned{};
        for (const View &view : everyView()) {
            for (const BlockView::Range &range : BlockView::ranges(view.kind, view.index)) {
                for (int x = range.offset; x < range.offset + range.size; ++x)
                    ++owned[x];
            }
        }
        for (int x = 0; x < TDev::Size; ++x) {
            const bool config = x >= TDev::ConfigOffset && x < TDev::IdentifiersOffset;
            // Nothing outside the configuration is owned; bytes 172..181 are counted twice (output
            // 4 and the recorder), every other configuration byte once.
            const int expected = !config ? 0 : x >= 172 && x < 182 ? 2 : 1;
            QVERIFY2(owned[x] == expected, qPrintable(QStringLiteral("image byte %1").arg(x)));
        }
    }

    void windowsKeepToTheirOwnBytes()
    {
        // Two windows open at the same time: whatever one does, opened, kept, opened again or dropped,
        // leaves the other's unsaved edits in the working copy and its bytes in the image as they were.
        // Only windows that own shared bytes are never open together.
        const QList<View> views = everyView();
        QStringList sharing;
        for (const View &other : views) {
            for (const View &view : views) {
                if (view.kind == other.kind && view.index == other.index)
                    continue;
                const QString pair = nameOf(view) + " with " + nameOf(other);
                const bool shares = BlockView::shareBytes(view.kind, view.index, other.kind, other.index);
                // Sharing must be symmetric, so either window of a pair gives the same answer.
                QCOMPARE(BlockView::shareBytes(other.kind, other.index, view.kind, view.index), shares);
                if (shares) {
                    sharing.append(pair);
                    continue;
                }
                // Scenario: other is opened and edited; view is then opened, edited, stored,
                // reopened, edited and restored, and other's edits and image bytes must survive
                // all of it.
                const TDev original = patternedImage();
                TDev image = original;
                Working working = patternedWorking();
                BlockView::openView(other.kind, other.index, image, working.data());
                edit(working, other, image, 0x5A);
                const Working otherEdits = working;

                BlockView::openView(view.kind, view.index, image, working.data());
                edit(working, view, image, 0xA5);
                BlockView::storeView(view.kind, view.index, working.data(), image);
                BlockView::openView(view.kind, view.index, image, working.data());
                edit(working, view, image, 0x3C);
                BlockView::restoreView(view.kind, view.index, image, working.data());

                for (const BlockView::Range &range : BlockView::ranges(other.kind, other.index)) {
                    for (int x = range.offset; x < range.offset + range.size; ++x) {
                        QVERIFY2(working[x - 2] == otherEdits[x - 2] && image.bytes[x] == original.bytes[x],
                                 qPrintable(pair + QStringLiteral(", image byte %1").arg(x)));
                    }
                }
            }
        }
        // The only sharing pair, seen from each side.
        QCOMPARE(sharing, (QStringList{"record 0 with output 4", "output 4 with record 0"}));
    }

    void keepingTheMatrixLeavesAnOpenChannelEditorAlone()
    {
        TDev image = patternedImage();
        Working working{};
        BlockView::openView(BlockView::Link, 2, image, working.data());
        BlockView::openView(BlockView::Mux, 0, image, working.data());
        // The link 2 block covers its record's words 0..22; the matrix block starts at channel 0's
        // record and reaches every channel's matrix words.
        quint8 *channel = BlockView::block(BlockView::Link, 2, working.data());
        std::memset(channel, 0xEE, 46);
        quint8 *firstChannel = BlockView::block(BlockView::Mux, 0, working.data());
        // Matrix words of channel c lie at record byte 46; each channel gets its own fill, e.g.
        // channel 2 gets 0x33.
        for (int c = 0; c < 8; ++c)
            std::memset(firstChannel + 54 * c + 46, 0x11 * (c + 1), 8);

        const TDev before = image;
        BlockView::storeView(BlockView::Mux, 0, working.data(), image);
        for (int c = 0; c < 8; ++c) {
            const int record = 270 + 54 * c;
            for (int i = 0; i < 54; ++i) {
                // Record bytes 46..53 take the matrix edits; bytes 0..45 keep the image's values,
                // not link 2's unsaved 0xEE.
                const quint8 expected = i >= 46 ? quint8(0x11 * (c + 1)) : before.bytes[record + i];
                QCOMPARE(image.bytes[record + i], expected);
            }
        }
    }

    void keepingAChannelLeavesTheMatrixWordsAlone()
    {
        // The matrix window's unsaved "Сброс" is in the working copy's matrix words of every channel.
        TDev image = patternedImage();
        Working working{};
        BlockView::openView(BlockView::Mux, 0, image, working.data());
        quint8 *firstChannel = BlockView::block(BlockView::Mux, 0, working.data());
        for (int c = 0; c < 8; ++c)
            std::memset(firstChannel + 54 * c + 46, 0x02, 8);
        // Opening link 3 copies only its words 0..22, so the matrix edits in the working copy must
        // survive.
        BlockView::openView(BlockView::Link, 3, image, working.data());
        const TDev before = image;
        BlockView::storeView(BlockView::Link, 3, working.data(), image);
        // Storing link 3 must not push the working matrix words of channel 3 into the image.
        QVERIFY(std::memcmp(image.bytes + 270 + 54 * 3 + 46, before.bytes + 270 + 54 * 3 + 46, 8) == 0);
        QVERIFY(std::memcmp(firstChannel + 54 * 3 + 46, QByteArray(8, 0x02).constData(), 8) == 0);
    }

    void openingAnEncoderLeavesItsDecoderAlone()
    {
        // The decoder window of the same channel may be open with unsaved edits.
        TDev image = patternedImage();
        Working working = patternedWorking();
        const Working before = working;
        BlockView::openView(BlockView::Encoder, 1, image, working.data());
        // Decoder 1 at 228 (222 + 6) keeps its working bytes.
        QVERIFY(std::memcmp(working.data() + 228 - 2, before.data() + 228 - 2, 6) == 0);
        // Encoder 1's ten bytes at 212 are now the image's.
        QVERIFY(std::memcmp(working.data() + 212 - 2, image.bytes + 212, 10) == 0);
    }

    void restoringPutsBackOnlyTheOwnedBytes()
    {
        // A matrix window closed without keeping takes its dropped edits out of the channel records,
        // and leaves the rest of an open channel editor's record alone.
        const TDev image = patternedImage();
        Working working = patternedWorking();
        const Working before = working;
        // Restoring the matrix window must put back only the matrix words of each channel and keep
        // every other working byte.
        BlockView::restoreView(BlockView::Mux, 0, image, working.data());
        for (int w = 0; w < BlockView::WorkingSize; ++w) {
            const int x = w + 2;
            QCOMPARE(working[w], covers(muxRanges(), x) ? image.bytes[x] : before[w]);
        }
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
        // block gives the working-copy address of blockOffset, shifted by 2, or null when the
        // window does not exist (offset −1).
        quint8 *expected = imageOffset < 0 ? nullptr : working.data() + imageOffset - 2;
        QCOMPARE(BlockView::block(BlockView::Kind(kind), index, working.data()), expected);
    }

    void copyToWorkingMirrorsBytes2To797()
    {
        const TDev image = patternedImage();
        // One byte past the working size holds a 0x33 canary, so a copy that runs over shows.
        std::array<quint8, BlockView::WorkingSize + 1> working;
        working.fill(0x33);
        BlockView::copyToWorking(image, working.data());
        // Image bytes 2..797 are 796 bytes; the byte after them must still be the canary.
        QVERIFY(std::memcmp(working.data(), image.bytes + 2, 796) == 0);
        QCOMPARE(working[796], quint8(0x33));
    }
};

QTEST_APPLESS_MAIN(TestBlockView)
#include "tst_blockview.moc"
