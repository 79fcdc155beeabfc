#pragma once

#include "blockview.h"

#include <QList>
#include <QString>

// The configuration blocks of an image in the order they lie in it, each with the name a
// technician knows it by. Together they cover bytes 4..797 once each.
class ConfigBlocks
{
public:
    struct Block
    {
        QString name;
        BlockView::Kind kind;
        int index;
        int offset;
        int size;
    };

    static const QList<Block> &all();
};
