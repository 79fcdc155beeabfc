/*
 * Builds the named block list once, on the first call, by expanding each kind row into its
 * instances and ordering them by image offset.
 */
#include "configblocks.h"

#include "blockkinds.h"

#include <algorithm>

const QList<ConfigBlocks::Block> &ConfigBlocks::all()
{
    static const QList<Block> blocks = [] {
        QList<Block> list;
        for (const BlockKinds::Row &row : BlockKinds::rows()) {
            // A row without a name adds no blocks to this list.
            if (!row.name)
                continue;
            // Numbered from 1 as the device tree shows them; a kind with one block has no number.
            for (int index = 0; index < row.count; ++index) {
                QString name = QString::fromLatin1(row.name);
                // A kind with three blocks gives "Name 1", "Name 2" and "Name 3"; a kind with one
                // keeps the bare name.
                if (row.count > 1)
                    name += u' ' + QString::number(index + 1);
                list.append({name, row.kind, index, BlockView::blockOffset(row.kind, index), row.size});
            }
        }
        // The order comes from the offset alone; the order of the rows does not carry over.
        std::sort(list.begin(), list.end(), [](const Block &a, const Block &b) { return a.offset < b.offset; });
        return list;
    }();
    return blocks;
}
