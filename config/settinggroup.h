#pragma once

#include "blockview.h"

#include <QString>

// A group of settings as the device tree shows them: one editor window's block (an IP channel, the
// recorder, ...), or the identity and the identifiers that the information window shows. Its key is
// the prefix of its settings' keys; its name is the tree's.
struct SettingGroup
{
    enum Section { Identity, Identifiers, Block };

    QString key;
    QString name;
    Section section = Block;
    // The editor's block kind and instance, for a block.
    BlockView::Kind kind = BlockView::Link;
    int index = 0;
};
