#pragma once

#include "blockview.h"
#include "settingdefaults.h"

#include <QList>

// Every kind of configuration block, one row each, in the order a new configuration is filled: the name a
// technician knows its blocks by, how many there are, where they lie, the bytes its window owns and its
// defaults. BlockView, ConfigBlocks, DevImage and SettingDefaults read the rows; nothing else lists the
// kinds' facts again.
class BlockKinds
{
public:
    struct Row
    {
        BlockView::Kind kind;
        // nullptr for a kind whose bytes lie inside the blocks of another (the matrix in the IP channels).
        const char *name;
        int count;
        // Block i lies at offset + i * size.
        int offset;
        int size;
        // A block's defaults for a model's new configuration (lt: the T-530LT).
        SettingDefaults::Words (*defaults)(bool lt, int index);
        // The bytes a block's window owns, when they are not the block itself.
        QList<BlockView::Range> (*view)(int index) = nullptr;
    };

    static const QList<Row> &rows();
    static const Row &of(BlockView::Kind kind);
};
