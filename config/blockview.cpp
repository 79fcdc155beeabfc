/*
 * Maps each editor block kind and index to the image bytes its window owns, using the per-kind
 * rows of BlockKinds, and moves those bytes between the device image and the working copy.
 * ranges() is the base: shareBytes, openView and storeView all walk its result, so a kind whose
 * row supplies its own view function gets that same set of bytes everywhere. Offsets here are
 * image offsets, turned into working-copy positions by workingOffset.
 */
#include "blockview.h"

#include "blockkinds.h"

#include <cstring>

int BlockView::count(Kind kind)
{
    return BlockKinds::of(kind).count;
}

QList<BlockView::Range> BlockView::ranges(Kind kind, int index)
{
    if (!isValid(kind, index))
        return {};
    const BlockKinds::Row &row = BlockKinds::of(kind);
    // Without a view function the window owns only its own slot: a row at offset 100 with size 10
    // gives index 2 the single range {120, 10}.
    return row.view ? row.view(index) : QList<Range>{{row.offset + row.size * index, row.size}};
}

bool BlockView::shareBytes(Kind kind, int index, Kind otherKind, int otherIndex)
{
    const QList<Range> others = ranges(otherKind, otherIndex);
    for (const Range &range : ranges(kind, index)) {
        for (const Range &other : others) {
            // Half-open spans overlap when each starts before the other ends; spans that only
            // touch, such as {10, 4} and {14, 2}, do not count.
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
    const BlockKinds::Row &row = BlockKinds::of(kind);
    // Unlike ranges(), this ignores any view function and gives only the start of the block's own
    // slot.
    return row.offset + row.size * index;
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
    // Copies the whole mirrored span at once, not window by window.
    std::memcpy(working, dev.bytes + WorkingBase, WorkingSize);
}
