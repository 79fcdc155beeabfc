/*
 * Compares two images in two passes. First each setting of the first image's description is
 * matched by key to the second's, then the second's settings the first lacks are added, and
 * compareField records those that apply to only one image or are stored differently. Then each
 * word from the config offset up is checked for changed bits that no applying setting of either
 * image owns, and each such word is reported under the group groupAt finds for it. lines() and
 * json() only format the result.
 */
#include "configdiff.h"

#include "configblocks.h"
#include "settingsdescription.h"
#include "settingsexport.h"
#include "settingvalue.h"
#include "tdev.h"

#include <QJsonArray>
#include <array>

namespace {
// Where a setting is not part of an image (the other model's, or the other radio type's).
const QString Absent = QStringLiteral("—");
// One mask per 16-bit word, indexed by image offset / 2.
constexpr int Words = TDev::Size / 2;

using Masks = std::array<quint16, Words>;

// The bits the settings of an image own, word by word.
void addOwned(const SettingsDescription &description, const TDev &dev, Masks &owned)
{
    // Only fields that apply to this image mark bits, so bits of a setting the image does not use
    // can still be reported as a word.
    for (const SettingField &field : description.fields()) {
        if (!description.applies(field, dev))
            continue;
        for (const auto &[offset, mask] : SettingValue::bits(field))
            owned[offset / 2] |= mask;
    }
}

QString withUnit(const SettingField &field, const QString &text)
{
    // No unit goes after the text when the field has none or the text is the off text.
    return field.unit.isEmpty() || text == SettingValue::OffText ? text : text + u' ' + field.unit;
}

// The group a word lies in, as the description names it; the recorder's for output selector 4.
const SettingGroup *groupAt(const SettingsDescription &description, int offset, int *blockOffset)
{
    // Identity and identifiers groups match by section alone; block groups must also match kind
    // and index.
    const auto find = [&description](SettingGroup::Section section, BlockView::Kind kind, int index) {
        for (const SettingGroup &group : description.groups()) {
            if (group.section == section &&
                (section != SettingGroup::Block || (group.kind == kind && group.index == index)))
                return &group;
        }
        return static_cast<const SettingGroup *>(nullptr);
    };
    // Checked from the top down: an offset at or past the identity start is identity, else one at
    // or past the identifiers start is identifiers, else it is looked for among the blocks.
    if (offset >= TDev::IdentityOffset) {
        *blockOffset = TDev::IdentityOffset;
        return find(SettingGroup::Identity, BlockView::Link, 0);
    }
    if (offset >= TDev::IdentifiersOffset) {
        *blockOffset = TDev::IdentifiersOffset;
        return find(SettingGroup::Identifiers, BlockView::Link, 0);
    }
    for (const ConfigBlocks::Block &block : ConfigBlocks::all()) {
        if (offset < block.offset || offset >= block.offset + block.size)
            continue;
        *blockOffset = block.offset;
        if (const SettingGroup *group = find(SettingGroup::Block, block.kind, block.index))
            return group;
        // A block with no group of its own is reported under the recorder's group, so the words of
        // output selector 4 land there.
        return find(SettingGroup::Block, BlockView::Record, 0);
    }
    // A word outside every block and outside identity and identifiers has no group, and the caller
    // skips it.
    return nullptr;
}

ConfigDifference::Section sectionOf(const SettingGroup &group)
{
    switch (group.section) {
    case SettingGroup::Identity:
        return ConfigDifference::Identity;
    case SettingGroup::Identifiers:
        return ConfigDifference::Identifiers;
    case SettingGroup::Block:
        // Block falls through to the return after the switch, which also takes any value outside
        // the three.
        break;
    }
    return ConfigDifference::Block;
}

ConfigDifference named(const SettingGroup &group)
{
    ConfigDifference difference;
    difference.section = sectionOf(group);
    difference.block = group.name;
    difference.kind = group.kind;
    difference.index = group.index;
    return difference;
}

// The setting's difference, if the two images store it differently or only one has it: fa of the first
// image's description, fb of the second's, each null where its image has no such setting.
void compareField(const SettingsDescription &before, const TDev &a, const SettingField *fa,
                  const SettingsDescription &after, const TDev &b, const SettingField *fb,
                  QList<ConfigDifference> &differences)
{
    // A field that does not apply to its image is treated as missing, so that side shows as
    // absent.
    if (fa && !before.applies(*fa, a))
        fa = nullptr;
    if (fb && !after.applies(*fb, b))
        fb = nullptr;
    // Nothing is reported when neither side has the setting or both store the same bytes.
    if ((!fa && !fb) || (fa && fb && SettingValue::sameStored(a, b, *fa)))
        return;
    // Key, label and unit come from the first image's field when it has one, else from the
    // second's.
    const SettingField &field = fa ? *fa : *fb;
    ConfigDifference difference = named(fa ? before.group(*fa) : after.group(*fb));
    difference.key = field.key;
    difference.field = field.label;
    difference.unit = field.unit;
    difference.offset = field.offset;
    difference.setting = &field;
    // The value stays empty on an absent side while the shown text gets the Absent dash; jsonOf
    // uses that dash to give null.
    difference.oldValue = fa ? SettingValue::text(a, *fa) : QString();
    difference.newValue = fb ? SettingValue::text(b, *fb) : QString();
    difference.oldText = fa ? withUnit(*fa, difference.oldValue) : Absent;
    difference.newText = fb ? withUnit(*fb, difference.newValue) : Absent;
    // Different stored bytes can print as the same text, so the hex of each stored value is added
    // to show what changed.
    if (fa && fb && difference.oldValue == difference.newValue) {
        // Shown alike (a stored value beyond the window's range): what is stored tells them apart.
        difference.oldText += QStringLiteral(" [0x") + SettingValue::stored(a, *fa).toHex().toUpper() + u']';
        difference.newText += QStringLiteral(" [0x") + SettingValue::stored(b, *fb).toHex().toUpper() + u']';
    }
    differences << difference;
}

// A value as export writes it in JSON; null where the setting is not part of an image.
QJsonValue jsonOf(const ConfigDifference &difference, const QString &text, const QString &value)
{
    // A word difference has no setting, so its text goes out as a plain string.
    if (!difference.setting)
        return text;
    // An absent side becomes JSON null; any other value is converted by the setting's own rules.
    return text == Absent ? QJsonValue() : SettingValue::json(*difference.setting, value);
}
} // namespace

QList<ConfigDifference> ConfigDiff::compare(const TDev &before, const TDev &after)
{
    // Each image is read with the description of its own model word, so an LT image can be
    // compared with an NT one.
    const SettingsDescription &a = SettingsDescription::of(before.modelWord());
    const SettingsDescription &b = SettingsDescription::of(after.modelWord());
    QList<ConfigDifference> differences;
    for (const SettingField &field : a.fields())
        compareField(a, before, &field, b, after, &a == &b ? &field : b.find(field.key), differences);
    // Settings that only the second model has are missed by the loop above, so they are added here
    // with no first side.
    if (&a != &b) {
        for (const SettingField &field : b.fields()) {
            if (!a.find(field.key))
                compareField(a, before, nullptr, b, after, &field, differences);
        }
    }

    // Bits owned by either image's settings are masked out, so the word pass reports only bits no
    // setting covers.
    Masks owned{};
    addOwned(a, before, owned);
    addOwned(b, after, owned);
    for (int offset = TDev::ConfigOffset; offset < TDev::Size; offset += 2) {
        const quint16 old = before.word(offset);
        const quint16 now = after.word(offset);
        int blockOffset = 0;
        // groupAt is called only when some changed bit is unowned, and it takes the group names
        // from the first image's description.
        const SettingGroup *group = (old ^ now) & ~owned[offset / 2] ? groupAt(a, offset, &blockOffset) : nullptr;
        if (!group)
            continue;
        ConfigDifference difference = named(*group);
        difference.key = SettingsExport::wordKey(offset);
        // Words are numbered from 1 in their block, as the blocks are.
        difference.field = QStringLiteral("Слово %1 (смещение %2)").arg((offset - blockOffset) / 2 + 1).arg(offset);
        difference.offset = offset;
        difference.oldText = SettingsExport::wordText(old);
        difference.newText = SettingsExport::wordText(now);
        // A word has no separate raw value, so its text serves as both.
        difference.oldValue = difference.oldText;
        difference.newValue = difference.newText;
        differences << difference;
    }
    return differences;
}

QStringList ConfigDiff::lines(const QList<ConfigDifference> &differences)
{
    QStringList result;
    for (const ConfigDifference &difference : differences)
        result << difference.line() + QStringLiteral("  (") + difference.key + u')';
    return result;
}

QJsonObject ConfigDiff::json(const QList<ConfigDifference> &differences)
{
    QJsonArray list;
    for (const ConfigDifference &difference : differences) {
        QJsonObject each{{"key", difference.key},
                         {"block", difference.block},
                         {"label", difference.field},
                         {"old", jsonOf(difference, difference.oldText, difference.oldValue)},
                         {"new", jsonOf(difference, difference.newText, difference.newValue)}};
        if (!difference.unit.isEmpty())
            each.insert("unit", difference.unit);
        list.append(each);
    }
    // "equal" is true exactly when no difference was found.
    return QJsonObject{{"equal", differences.isEmpty()}, {"differences", list}};
}
