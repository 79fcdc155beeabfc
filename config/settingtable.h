#pragma once

#include "settingfield.h"
#include "settinggroup.h"

#include <QList>

// The rows of the settings description: every group and field of a model's image, in the order of the
// device tree, each field with the key, label, bits, kind, unit and range its window gives it.
class SettingTable
{
public:
    static void build(quint16 model, QList<SettingGroup> &groups, QList<SettingField> &fields);
};
