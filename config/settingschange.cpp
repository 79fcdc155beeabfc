/*
 * Writes key/value assignments into a TDev image, all of them or none. apply refuses repeated and
 * unknown keys and orders the rest by their field's position in the model's description. Each
 * field that applies to the image, as the earlier writes leave it, goes to write on a working
 * copy, and the copy replaces dev only when nothing was refused. In Import write stores every
 * value with its follow-on words. In Set it skips values already shown, refuses read-only fields
 * and records each changed text of the field's group.
 */
#include "settingschange.h"

#include "controllermodel.h"
#include "devimage.h"
#include "settingsdescription.h"
#include "settingvalue.h"
#include "tdev.h"

#include <QHash>
#include <algorithm>
#include <utility>

QString SettingsChange::Refusal::message() const
{
    return line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(text) : text;
}

SettingsChange::SettingsChange(QList<Assignment> assignments, Mode mode) : given(std::move(assignments)), mode(mode) {}

QString SettingsChange::unknownKey(const QString &key, quint16 model)
{
    // A key the other model's description knows is refused as not applying to this image's model,
    // rather than as unknown.
    const quint16 other = ControllerModel::isNT(model) ? TDev::ModelLT : TDev::ModelNT;
    if (SettingsDescription::of(other).find(key))
        return QStringLiteral("%1 does not apply to the %2").arg(key, DevImage::modelName(model));
    return QStringLiteral("unknown key \"%1\"").arg(key);
}

void SettingsChange::refuse(const Assignment &assignment, const QString &text)
{
    refused.append({assignment.line, text});
}

bool SettingsChange::apply(TDev &dev)
{
    // Both lists are reset so that each call reports only its own outcome.
    refused.clear();
    changed.clear();
    const SettingsDescription &description = SettingsDescription::of(dev.modelWord());
    QList<std::pair<qsizetype, const Assignment *>> ordered;
    QHash<QString, const Assignment *> seen;
    for (const Assignment &assignment : given) {
        // The first assignment of a key goes on; each repeat is refused, with the first one's line
        // when that came from a file. The pointers point into given, which the object keeps.
        if (const Assignment *first = seen.value(assignment.key)) {
            refuse(assignment,
                   first->line > 0
                       ? QStringLiteral("%1: given twice (first on line %2)").arg(assignment.key).arg(first->line)
                       : QStringLiteral("%1: given twice").arg(assignment.key));
            continue;
        }
        seen.insert(assignment.key, &assignment);
        const SettingField *field = description.find(assignment.key);
        if (!field) {
            refuse(assignment, unknownKey(assignment.key, dev.modelWord()));
            continue;
        }
        // The field's index is its distance from the start of fields(), since find returns a
        // pointer into that same list.
        ordered.append({field - description.fields().constData(), &assignment});
    }
    // Sorting by field index writes a radio interface's type before its dependent settings and T1
    // before T2.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) { return a.first < b.first; });

    // A copy lets applies see the earlier writes, such as a type given in the same change, and
    // leaves dev untouched when anything is refused.
    TDev work = dev;
    for (const auto &[index, assignment] : ordered) {
        const SettingField &field = description.fields().at(index);
        QString why;
        if (!description.applies(field, work, &why)) {
            refuse(*assignment, field.key + QStringLiteral(": ") + why);
            continue;
        }
        write(work, field, *assignment);
    }
    std::stable_sort(refused.begin(), refused.end(),
                     [](const Refusal &a, const Refusal &b) { return a.line < b.line; });
    if (!refused.isEmpty()) {
        changed.clear();
        return false;
    }
    dev = work;
    return true;
}

void SettingsChange::write(TDev &dev, const SettingField &field, const Assignment &assignment)
{
    const SettingsDescription &description = SettingsDescription::of(dev.modelWord());
    // follow runs even after a refusal; since dev is then unchanged, follow finds the stored value
    // the same as was and does nothing.
    if (mode == Mode::Import) {
        const TDev was = dev;
        // A refused value leaves dev as it was.
        const QString error = SettingValue::write(dev, field, assignment.value);
        if (!error.isEmpty())
            refuse(assignment, field.key + QStringLiteral(": ") + error);
        description.follow(dev, field, was);
        return;
    }
    // What get shows is taken back as it stands, even where the window would not take it (an address
    // a file gave beyond the window's limit): set with the values get printed changes nothing.
    if (assignment.value.trimmed() == SettingValue::text(dev, field))
        return;
    TDev written = dev;
    const QString error = SettingValue::write(written, field, assignment.value);
    if (!error.isEmpty()) {
        refuse(assignment, field.key + QStringLiteral(": ") + error);
        return;
    }
    const QString before = SettingValue::text(dev, field);
    // A value that stores to the same shown text is no change: it is neither recorded nor checked
    // against readOnly.
    if (SettingValue::text(written, field) == before)
        return;
    // Read-only is checked only once the value would differ, so a read-only field given its shown
    // value passes.
    if (field.readOnly) {
        refuse(assignment, field.key + QStringLiteral(": the controller's own, which set does not change"));
        return;
    }
    description.follow(written, field, dev);
    // The field first, then what its window changes with it (T2 with T1, the MAC with the serial number).
    changed.append({field.key, before, SettingValue::text(written, field)});
    const int group = field.group;
    // Other fields of the same group are compared before and after, listing what follow changed;
    // changes outside the group are not listed.
    for (const SettingField &other : description.fields()) {
        if (other.group != group || &other == &field)
            continue;
        const QString was = SettingValue::text(dev, other);
        const QString now = SettingValue::text(written, other);
        if (was != now)
            changed.append({other.key, was, now});
    }
    dev = written;
}
