#include "blockview.h"

#include <cstring>

namespace {
constexpr int ChannelCount = 8;
constexpr int ChannelOffset = 270;
constexpr int ChannelSize = 54;
// The matrix lives inside each IP channel record.
constexpr int MuxInChannel = 46;
constexpr int MuxSize = 6;
constexpr int DecoderOffset = 222;
constexpr int DecoderSize = 6;
constexpr int EncoderOffset = 202;
constexpr int EncoderSize = 10;
} // namespace

int BlockView::count(Kind kind)
{
    switch (kind) {
    case Link:
    case Decoder:
        return ChannelCount;
    case Output:
        return 6;
    case Radio:
    case Input:
    case Encoder:
    case Gpio:
        return 2;
    case Mux:
    case Mac:
    case Phy:
    case Codec:
    case Record:
    case Amp:
        return 1;
    }
    return 0;
}

static QList<BlockView::Range> ownRanges(BlockView::Kind kind, int index)
{
    switch (kind) {
    case BlockView::Link:
        return {{ChannelOffset + ChannelSize * index, ChannelSize}};
    case BlockView::Mux: {
        QList<BlockView::Range> ranges;
        for (int c = 0; c < ChannelCount; ++c)
            ranges.append({ChannelOffset + ChannelSize * c + MuxInChannel, MuxSize});
        return ranges;
    }
    case BlockView::Mac:
        return {{710, 24}};
    case BlockView::Phy:
        return {{734, 64}};
    case BlockView::Codec:
        return {{56, 40}};
    case BlockView::Radio:
        return {{4 + 26 * index, 26}};
    case BlockView::Input:
        return {{96 + 18 * index, 18}};
    case BlockView::Output:
        return {{132 + 10 * index, 10}};
    case BlockView::Encoder:
        return {{EncoderOffset + EncoderSize * index, EncoderSize}};
    case BlockView::Decoder:
        return {{DecoderOffset + DecoderSize * index, DecoderSize}};
    case BlockView::Gpio:
        return {{702 + 4 * index, 4}};
    case BlockView::Record:
        // The three selector words travel as a 4-byte and a 2-byte piece.
        return {{BlockView::RecordLevelOffset, 10}, {196, 4}, {200, 2}};
    case BlockView::Amp:
        return {{192, 4}};
    }
    return {};
}

int BlockView::blockOffset(Kind kind, int index)
{
    if (!isValid(kind, index))
        return -1;
    switch (kind) {
    case Mux:
        return ChannelOffset;
    case Record:
        return 196;
    default:
        return ownRanges(kind, index).constFirst().offset;
    }
}

quint8 *BlockView::block(Kind kind, int index, quint8 *working)
{
    const int offset = blockOffset(kind, index);
    return offset < 0 ? nullptr : working + workingOffset(offset);
}

QList<BlockView::Range> BlockView::openRanges(Kind kind, int index)
{
    if (!isValid(kind, index))
        return {};
    QList<Range> ranges = ownRanges(kind, index);
    // The encoder window also gets its interface's decoder block, but only its own bytes go back.
    if (kind == Encoder)
        ranges.append({DecoderOffset + DecoderSize * index, DecoderSize});
    return ranges;
}

QList<BlockView::Range> BlockView::storeRanges(Kind kind, int index)
{
    if (!isValid(kind, index))
        return {};
    return ownRanges(kind, index);
}

void BlockView::openView(Kind kind, int index, const TDev &dev, quint8 *working)
{
    for (const Range &range : openRanges(kind, index))
        std::memcpy(working + workingOffset(range.offset), dev.bytes + range.offset, range.size);
}

void BlockView::storeView(Kind kind, int index, const quint8 *working, TDev &dev)
{
    for (const Range &range : storeRanges(kind, index))
        std::memcpy(dev.bytes + range.offset, working + workingOffset(range.offset), range.size);
}

void BlockView::restoreView(Kind kind, int index, const TDev &dev, quint8 *working)
{
    for (const Range &range : storeRanges(kind, index))
        std::memcpy(working + workingOffset(range.offset), dev.bytes + range.offset, range.size);
}

void BlockView::copyToWorking(const TDev &dev, quint8 *working)
{
    std::memcpy(working, dev.bytes + WorkingBase, WorkingSize);
}
