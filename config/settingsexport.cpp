/*
 * Writes an image out as settings text, as JSON or as a labelled dump. entries lists each
 * applicable field with its shown text and whether the field takes that text back. words rebuilds
 * a new image from the writable entries by Import and lists every word that still differs from
 * dev, so the settings plus those words reproduce the image. text, json and dumpLines each walk
 * the entries, open a group whenever the group index changes, and end with the words.
 */
#include "settingsexport.h"

#include "imagetext.h"
#include "settingschange.h"
#include "settingsdescription.h"
#include "settingvalue.h"
#include "tdev.h"

#include <QDate>
#include <QJsonObject>
#include <algorithm>

namespace {
// Any date does: the production date is a setting of its own.
const QDate RebuildDate(2000, 1, 1);
const QString WordsGroup = QStringLiteral("words");
// Words before the device check word are neither compared nor written.
constexpr int FirstWord = TDev::DeviceCheckOffset;

QString assignment(const QString &key, const QString &text)
{
    return key + QStringLiteral(" = ") + text;
}

QString groupComment(const SettingGroup &group)
{
    return QStringLiteral("# %1 [%2]").arg(group.name, group.key);
}

// The key of a field inside its group's JSON object.
QString member(const SettingField &field, const SettingGroup &group)
{
    // Skips the group key and its dot: in group "ip_channel.3" a key "ip_channel.3.x" becomes "x".
    return field.key.mid(group.key.size() + 1);
}
} // namespace

QString SettingsExport::wordKey(int offset)
{
    return QStringLiteral("word.%1").arg(offset);
}

QString SettingsExport::wordText(quint16 value)
{
    return ImageText::hexWord(value);
}

QList<SettingsExport::Entry> SettingsExport::entries(const TDev &dev)
{
    const SettingsDescription &description = SettingsDescription::of(dev.modelWord());
    QList<Entry> list;
    for (const SettingField &field : description.fields()) {
        if (!description.applies(field, dev))
            continue;
        const QString text = SettingValue::text(dev, field);
        // takesBack tells whether importing this text would store it again; text and json write
        // only the writable ones.
        list.append({&field, text, SettingValue::takesBack(dev, field, text)});
    }
    return list;
}

QList<SettingsExport::Word> SettingsExport::words(const TDev &dev, const QList<Entry> &entries)
{
    QList<SettingsChange::Assignment> assignments;
    for (const Entry &entry : entries) {
        // An unwritable value is left out, so its field keeps the new image's default and its
        // differing word is listed.
        if (entry.writable)
            assignments.append({entry.field->key, entry.text});
    }
    // apply's result is not checked: as it writes all or none, a refusal leaves rebuilt the plain
    // new image, and every word differing from that is listed.
    TDev rebuilt = SettingsDescription::newImage(dev.modelWord(), RebuildDate);
    SettingsChange(assignments, SettingsChange::Mode::Import).apply(rebuilt);
    QList<Word> list;
    // Compares word by word through the end of the image.
    for (int offset = FirstWord; offset < TDev::Size; offset += 2) {
        if (rebuilt.word(offset) != dev.word(offset))
            list.append({offset, dev.word(offset)});
    }
    return list;
}

QList<SettingsExport::Word> SettingsExport::words(const TDev &dev)
{
    return words(dev, entries(dev));
}

QStringList SettingsExport::lines(const TDev &dev, const QList<const SettingField *> &fields)
{
    const SettingsDescription &description = SettingsDescription::of(dev.modelWord());
    QStringList result;
    for (const SettingField *field : fields) {
        if (description.applies(*field, dev))
            result << assignment(field->key, SettingValue::text(dev, *field));
    }
    return result;
}

QString SettingsExport::text(const TDev &dev)
{
    const SettingsDescription &description = SettingsDescription::of(dev.modelWord());
    const QList<Entry> list = entries(dev);
    QStringList result;
    // -1 matches no group, so the first entry opens one; a new comment starts whenever the group
    // index differs from the previous entry's.
    int group = -1;
    for (const Entry &entry : list) {
        if (entry.field->group != group) {
            group = entry.field->group;
            // The blank line goes only between groups, not before the first.
            if (!result.isEmpty())
                result << QString();
            result << groupComment(description.groups().at(group));
        }
        if (entry.writable)
            result << assignment(entry.field->key, entry.text);
        else
            result << QStringLiteral("# ") + assignment(entry.field->key, entry.text) +
                          QStringLiteral("  (beyond what the window takes; kept by the words below)");
    }
    const QList<Word> extra = words(dev, list);
    if (!extra.isEmpty()) {
        result << QString() << QStringLiteral("# Слова, которые настройки не описывают [word]");
        for (const Word &word : extra)
            result << assignment(wordKey(word.offset), wordText(word.value));
    }
    // The lines are joined with a final newline.
    return result.join(u'\n') + u'\n';
}

QJsonObject SettingsExport::json(const TDev &dev)
{
    const SettingsDescription &description = SettingsDescription::of(dev.modelWord());
    const QList<Entry> list = entries(dev);
    QJsonObject result;
    QJsonObject settings;
    int group = -1;
    // Stores the finished group's object under its key (nothing for the initial -1) and starts an
    // empty one; a group whose entries are all unwritable still appears, as an empty object.
    const auto flush = [&] {
        if (group >= 0)
            result.insert(description.groups().at(group).key, settings);
        settings = QJsonObject();
    };
    for (const Entry &entry : list) {
        if (entry.field->group != group) {
            flush();
            group = entry.field->group;
        }
        // Unwritable entries are left out of the JSON; the words group carries their bits.
        if (entry.writable) {
            settings.insert(member(*entry.field, description.groups().at(group)),
                            SettingValue::json(*entry.field, entry.text));
        }
    }
    flush();
    QJsonObject words;
    for (const Word &word : SettingsExport::words(dev, list))
        words.insert(QString::number(word.offset), wordText(word.value));
    if (!words.isEmpty())
        result.insert(WordsGroup, words);
    return result;
}

QStringList SettingsExport::dumpLines(const TDev &dev)
{
    const SettingsDescription &description = SettingsDescription::of(dev.modelWord());
    const QList<Entry> list = entries(dev);
    qsizetype width = 0;
    for (const Entry &entry : list)
        width = std::max(width, entry.field->key.size());
    // The dump opens with the image's check lines.
    QStringList result = ImageText::checkLines(dev);
    int group = -1;
    for (const Entry &entry : list) {
        if (entry.field->group != group) {
            group = entry.field->group;
            const SettingGroup &each = description.groups().at(group);
            result << QString() << QStringLiteral("%1 [%2]").arg(each.name, each.key);
        }
        // The unit follows after a space only when the field has one.
        const QString unit = entry.field->unit.isEmpty() ? QString() : u' ' + entry.field->unit;
        result << QStringLiteral("  %1 %2: %3%4")
                      .arg(entry.field->key, -int(width + 1))
                      .arg(entry.field->label, entry.text, unit);
    }
    const QList<Word> extra = words(dev, list);
    if (!extra.isEmpty()) {
        result << QString() << QStringLiteral("Слова, которые настройки не описывают [word]");
        for (const Word &word : extra)
            result << QStringLiteral("  %1 %2").arg(wordKey(word.offset), -int(width + 1)).arg(wordText(word.value));
    }
    return result;
}
