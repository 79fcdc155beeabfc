#pragma once

#include "blockview.h"

#include <QJsonObject>
#include <QString>

// One field that differs between two configuration images, named and shown as `t530ctl dump` shows it.
struct ConfigDifference
{
    enum Section { Identity, Identifiers, Block };

    Section section = Block;
    // "identity", "identifiers" or the block's name ("IP channel 3").
    QString block;
    // Image offset and size of the block; of the whole record for identity and identifiers.
    int blockOffset = 0;
    int blockSize = 0;
    // The field's label ("Serial number") or its word in the block ("word 4 (offset 330)").
    QString field;
    QString oldText;
    QString newText;
    // The members the field gives the dump's JSON object, before and after.
    QJsonObject oldJson;
    QJsonObject newJson;
    // For a block: the editor's block kind and instance, and the image offset of the word.
    BlockView::Kind kind = BlockView::Link;
    int index = 0;
    int offset = -1;
};
