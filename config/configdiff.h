#pragma once

#include "configdifference.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>

struct TDev;

// Compares two configuration images setting by setting, by what each stores rather than by how it
// shows: identity, identifiers and every block's settings, then the words whose bits no setting shows.
// The check words are left out: they follow from what is compared.
class ConfigDiff
{
public:
    // In the order of the settings description; empty when the images hold the same settings.
    static QList<ConfigDifference> compare(const TDev &before, const TDev &after);

    // One line per difference: "IP Канал 3 · Порт удалённый: 5000 → 5001  (ip_channel.3.remote_port)".
    static QStringList lines(const QList<ConfigDifference> &differences);
    // {"equal": ..., "differences": [{"key", "block", "label", "old", "new", "unit"}]}, each value as
    // export writes it in JSON, null where the setting is not part of an image.
    static QJsonObject json(const QList<ConfigDifference> &differences);
};
