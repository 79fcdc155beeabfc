#pragma once

#include "devimage.h"
#include "settingfield.h"
#include "settinggroup.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

struct TDev;

// Every setting of one model's configuration image, in the order of the device tree: the identity and
// identifiers the information window shows, then each editor window's block. Each field is one row:
// key, label, where its bits lie, kind, unit, range; and each block's defaults are the words its
// editor writes for a new configuration. dump, diff, the compare window, get/set/export/import and
// new all read it, and a test holds it and the editors together.
class SettingsDescription
{
public:
    // The description of a model's image (ControllerModel tells the two apart).
    static const SettingsDescription &of(quint16 model);

    quint16 model() const { return modelWord; }
    const QList<SettingField> &fields() const { return list; }
    const QList<SettingGroup> &groups() const { return groupList; }
    const SettingGroup &group(const SettingField &field) const { return groupList.at(field.group); }

    const SettingField *find(const QString &key) const;
    // The fields a key names: the field of that key, or every field under a group prefix
    // ("ip_channel.3", "ip_channel"). Empty when the key names none.
    QList<const SettingField *> named(const QString &key) const;
    // Whether the field is part of this image: the radio interface settings depend on its type.
    // why says what the field depends on when it is not.
    bool applies(const SettingField &field, const TDev &dev, QString *why = nullptr) const;
    // What changing a field's value (before is the image as it was) changes besides, as its window does
    // on saving; nothing when the value stayed.
    void follow(TDev &dev, const SettingField &field, const TDev &before) const;

    // Writes an editor block's defaults (SettingDefaults) for the image's model; DevImage::create takes it.
    static DevImage::BlockDefaults blockDefaults();
    // A new configuration of a model, as "Создать" makes it.
    static TDev newImage(quint16 model, QDate today);

private:
    explicit SettingsDescription(quint16 model);

    quint16 modelWord;
    QList<SettingField> list;
    QList<SettingGroup> groupList;
    // Each key's position in list.
    QHash<QString, qsizetype> byKey;
};
