/*
 * Holds each model's fields and groups, built once from SettingTable and indexed by key, and
 * answers lookups by key or by group prefix. It decides from the radio type word in the image
 * whether a radio interface's fields apply. It also makes the follow-on writes that a field's
 * window makes on saving, and supplies block defaults and new images through DevImage::create.
 */
#include "settingsdescription.h"

#include "controllermodel.h"
#include "identifiers.h"
#include "settingdefaults.h"
#include "settingtable.h"
#include "settingvalue.h"
#include "tdev.h"

namespace {
// Radio interface record i starts at 4 + 26 × i and its first word is the type code; the two codes
// follow.
constexpr int RadioOffset = 4;
constexpr int RadioSize = 26;
constexpr quint16 SimpleRadio = 0;
constexpr quint16 GmRadio = 1;
constexpr int ChannelOffset = 270;
constexpr int ChannelSize = 54;
constexpr int MaxTicks = 164;
constexpr int MaxSerial = 1000;
constexpr quint16 AdaptiveLimitCode = 7; // 160 ms

// Word n of channel c: channel 1, word 20 lies at 270 + 54 + 40 = 364.
int channelWord(int channel, int n)
{
    return ChannelOffset + ChannelSize * channel + 2 * n;
}
} // namespace

SettingsDescription::SettingsDescription(quint16 model) : modelWord(model)
{
    SettingTable::build(model, groupList, list);
    for (qsizetype n = 0; n < list.size(); ++n)
        byKey.insert(list[n].key, n);
}

const SettingsDescription &SettingsDescription::of(quint16 model)
{
    // Each description is built on the first call and kept; any model word that isNT does not
    // accept gets the LT description.
    static const SettingsDescription lt(TDev::ModelLT);
    static const SettingsDescription nt(TDev::ModelNT);
    return ControllerModel::isNT(model) ? nt : lt;
}

const SettingField *SettingsDescription::find(const QString &key) const
{
    const auto at = byKey.constFind(key);
    return at == byKey.cend() ? nullptr : &list[*at];
}

QList<const SettingField *> SettingsDescription::named(const QString &key) const
{
    // An exact key wins over a prefix; the prefix ends in a dot, so "ip_channel.1" does not take
    // the fields of "ip_channel.10".
    if (const SettingField *field = find(key))
        return {field};
    QList<const SettingField *> fields;
    const QString prefix = key + u'.';
    for (const SettingField &field : list) {
        if (field.key.startsWith(prefix))
            fields.append(&field);
    }
    return fields;
}

bool SettingsDescription::applies(const SettingField &field, const TDev &dev, QString *why) const
{
    // Only the two radio conditions depend on the image; every other condition applies here.
    if (field.condition != SettingField::Condition::GmRadio && field.condition != SettingField::Condition::SimpleRadio)
        return true;
    const SettingGroup &radio = group(field);
    const quint16 wanted = field.condition == SettingField::Condition::GmRadio ? GmRadio : SimpleRadio;
    // The type word of the group's record: for index 2 it lies at 4 + 52 = 56.
    if (dev.word(RadioOffset + RadioSize * radio.index) == wanted)
        return true;
    if (why) {
        const SettingField &type = *find(radio.key + QStringLiteral(".type"));
        *why = QStringLiteral("it applies only while %1 is \"%2\"").arg(type.key, type.items.at(wanted).second);
    }
    return false;
}

void SettingsDescription::follow(TDev &dev, const SettingField &field, const TDev &before) const
{
    // Only the field's stored bits are compared, so a refused Import write, or a value stored as
    // before, changes nothing else.
    if (SettingValue::sameStored(dev, before, field))
        return;
    switch (field.follow) {
    case SettingField::Follow::None:
        return;
    case SettingField::Follow::LimitsNext: {
        // T2 never exceeds T1: lowering T1 lowers T2 with it.
        const int next = field.offset + 2;
        if (dev.word(next) > dev.word(field.offset))
            dev.setWord(next, dev.word(field.offset));
        return;
    }
    case SettingField::Follow::LossTime: {
        const int channel = group(field).index;
        // T3 is kept in 1..164 and N3 in 1..255 before multiplying: T3 = 10 and N3 = 2 give 30,
        // and the largest, 164 × 256 = 41984, fits the word.
        const int t3 = qBound(1, int(dev.word(channelWord(channel, 20))), MaxTicks);
        const int n3 = qBound(1, int(dev.word(channelWord(channel, 15))), 255);
        dev.setWord(channelWord(channel, 21), quint16(t3 * (n3 + 1)));
        return;
    }
    case SettingField::Follow::TypeSettings: {
        // The GM volume (mode "Радиостанцией", level 0) or every pin "Отключен" at "0В / Z".
        const int record = RadioOffset + RadioSize * group(field).index;
        const quint16 type = dev.word(record);
        const bool lt = ControllerModel::isLT(modelWord);
        // Two words after the type are cleared for an LT's GM interface, six for an NT's simple
        // one, none otherwise.
        const int words = lt && type == GmRadio ? 2 : !lt && type == SimpleRadio ? 6 : 0;
        for (int n = 1; n <= words; ++n)
            dev.setWord(record + 2 * n, 0);
        return;
    }
    case SettingField::Follow::BufferLength:
        // An adaptive buffer's limit box loads at 160 ms when the buffer is fixed, a fixed one's at 20 ms.
        dev.setWord(field.offset + 2, dev.word(field.offset) & 1 ? AdaptiveLimitCode : 0);
        return;
    case SettingField::Follow::DerivedMac: {
        quint8 *block = dev.identifiers();
        // The serial is capped at 1000 before the MAC is derived from it and the model.
        const quint16 serial = quint16(qMin(int(Identifiers::serial(block)), MaxSerial));
        Identifiers::setMac(block, Identifiers::derivedMac(serial, modelWord));
        return;
    }
    }
}

DevImage::BlockDefaults SettingsDescription::blockDefaults()
{
    // Captures nothing, so one function serves both models: the model comes from dev's model word.
    return [](TDev &dev, BlockView::Kind kind, int index) {
        for (const auto &[offset, value] : SettingDefaults::words(dev.modelWord(), kind, index))
            dev.setWord(offset, value);
    };
}

TDev SettingsDescription::newImage(quint16 model, QDate today)
{
    return DevImage::create(model, today, blockDefaults());
}
