#pragma once

#include "blockview.h"

#include <QString>

struct SettingField;

// One setting that differs between two configuration images, named by its key and its window's label,
// its values in the window's unit; or a word whose bits no setting shows.
struct ConfigDifference
{
    enum Section { Identity, Identifiers, Block };

    Section section = Block;
    // "ip_channel.3.remote_port", or "word.384" for a word's bits no setting shows.
    QString key;
    // The tree's name of the setting's group ("IP Канал 3").
    QString block;
    // The window's label ("Порт удалённый"), or the word ("Слово 4 (смещение 384)").
    QString field;
    // The values with their unit ("5000", "7.5 дБ"); "—" where the setting is not part of an image.
    QString oldText;
    QString newText;
    // The values as get prints them, without unit; empty where the setting is not part of an image.
    QString oldValue;
    QString newValue;
    // The window's unit of the values, empty for none.
    QString unit;
    // The setting's row in the description; null for a word.
    const SettingField *setting = nullptr;
    // For a block: the editor's block kind and instance.
    BlockView::Kind kind = BlockView::Link;
    int index = 0;
    // Image offset of the setting's (first) word.
    int offset = -1;

    // "IP Канал 3 · Порт удалённый: 5000 → 5001"
    QString line() const;
};
