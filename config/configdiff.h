#pragma once

#include "configdifference.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>

struct TDev;

// Compares two configuration images field by field: identity, identifiers and every word of every
// configuration block. The check words are left out: they follow from what is compared.
class ConfigDiff
{
public:
    // In the order dump shows them; empty when the images hold the same settings.
    static QList<ConfigDifference> compare(const TDev &before, const TDev &after);

    // Block by block: the block's line as dump opens it, then "field: old -> new".
    static QStringList lines(const QList<ConfigDifference> &differences);
    // Shaped as dump's JSON: "identity" and "identifiers" with {"old", "new"} per differing member,
    // "blocks" with the differing words of each block by image offset.
    static QJsonObject json(const QList<ConfigDifference> &differences);
};
