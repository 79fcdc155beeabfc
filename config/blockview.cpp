#include "blockview.h"

#include <cstring>

namespace {
constexpr int ChannelCount = 8;
constexpr int ChannelOffset = 270;
constexpr int ChannelSize = 54;
// Each IP channel record is shared: its window owns words 0..22, the matrix words 23..26.
constexpr int LinkOwnSize = 46;
constexpr int MuxInChannel = LinkOwnSize;
constexpr int MuxSize = ChannelSize - LinkOwnSize;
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

QList<BlockView::Range> BlockView::ranges(Kind kind, int index)
{
    if (!isValid(kind, index))
        return {};
    switch (kind) {
    case Link:
        return {{ChannelOffset + ChannelSize * index, LinkOwnSize}};
    case Mux: {
        QList<Range> pieces;
        for (int c = 0; c < ChannelCount; ++c)
            pieces.append({ChannelOffset + ChannelSize * c + MuxInChannel, MuxSize});
        return pieces;
    }
    case Mac:
        return {{710, 24}};
    case Phy:
        return {{734, 64}};
    case Codec:
        return {{56, 40}};
    case Radio:
        return {{4 + 26 * index, 26}};
    case Input:
        return {{96 + 18 * index, 18}};
    case Output:
        return {{132 + 10 * index, 10}};
    case Encoder:
        return {{EncoderOffset + EncoderSize * index, EncoderSize}};
    case Decoder:
        return {{DecoderOffset + DecoderSize * index, DecoderSize}};
    case Gpio:
        return {{702 + 4 * index, 4}};
    case Record:
        // The three selector words travel as a 4-byte and a 2-byte piece.
        return {{RecordLevelOffset, 10}, {196, 4}, {200, 2}};
    case Amp:
        return {{192, 4}};
    }
    return {};
}

bool BlockView::shareBytes(Kind kind, int index, Kind otherKind, int otherIndex)
{
    const QList<Range> others = ranges(otherKind, otherIndex);
    for (const Range &range : ranges(kind, index)) {
        for (const Range &other : others) {
            if (range.offset < other.offset + other.size && other.offset < range.offset + range.size)
                return true;
        }
    }
    return false;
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
        return ranges(kind, index).constFirst().offset;
    }
}

quint8 *BlockView::block(Kind kind, int index, quint8 *working)
{
    const int offset = blockOffset(kind, index);
    return offset < 0 ? nullptr : working + workingOffset(offset);
}

void BlockView::openView(Kind kind, int index, const TDev &dev, quint8 *working)
{
    for (const Range &range : ranges(kind, index))
        std::memcpy(working + workingOffset(range.offset), dev.bytes + range.offset, range.size);
}

void BlockView::storeView(Kind kind, int index, const quint8 *working, TDev &dev)
{
    for (const Range &range : ranges(kind, index))
        std::memcpy(dev.bytes + range.offset, working + workingOffset(range.offset), range.size);
}

void BlockView::restoreView(Kind kind, int index, const TDev &dev, quint8 *working)
{
    // The same bytes the window got when it opened.
    openView(kind, index, dev, working);
}

void BlockView::copyToWorking(const TDev &dev, quint8 *working)
{
    std::memcpy(working, dev.bytes + WorkingBase, WorkingSize);
}
