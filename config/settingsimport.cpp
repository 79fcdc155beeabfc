/*
 * Reads settings text or JSON into assignments and raw word overrides, noting each refusal with
 * its line. build then chooses the model from the option and any identity.model assignment, and
 * writes the assignments by Import into a new image. It lays the words over the result and refuses
 * any word that would change a setting that was given. dev is assigned only when parsing, the
 * change and the word check all pass, and refusals are reported sorted by line.
 */
#include "settingsimport.h"

#include "devimage.h"
#include "settingsdescription.h"
#include "settingsexport.h"
#include "settingvalue.h"
#include "tdev.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>

namespace {
const QString ModelKey = QStringLiteral("identity.model");
const QString WordPrefix = QStringLiteral("word.");
const QString WordsGroup = QStringLiteral("words");
constexpr int FirstWord = TDev::DeviceCheckOffset;
// The last even offset whose word lies inside the image.
constexpr int LastWord = TDev::Size - 2;

// The 1-based line of a position in the input.
int lineAt(const QByteArray &input, qsizetype position)
{
    return int(input.left(position).count('\n')) + 1;
}

// The line of each key of a JSON object of objects, as "group" and "group.member", found in one pass:
// QJsonDocument keeps no positions. A key written with escapes is not found (its line is then 0).
QHash<QString, int> keyLines(const QByteArray &input)
{
    QHash<QString, int> lines;
    int line = 1;
    int depth = 0;
    QByteArray group;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const char c = input[i];
        if (c == '\n') {
            ++line;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == '"') {
            qsizetype end = i + 1;
            // A backslash skips the character after it, so an escaped quote does not end the
            // string.
            while (end < input.size() && input[end] != '"')
                end += input[end] == '\\' ? 2 : 1;
            const QByteArray name = input.mid(i + 1, end - i - 1);
            i = end;
            qsizetype next = end + 1;
            while (next < input.size() &&
                   (input[next] == ' ' || input[next] == '\t' || input[next] == '\r' || input[next] == '\n'))
                ++next;
            // A string not followed by a colon is a value and is skipped.
            if (next >= input.size() || input[next] != ':')
                continue;
            if (depth == 1) {
                group = name;
                // A key given twice keeps the later line, since QHash::insert replaces.
                lines.insert(QString::fromUtf8(group), line);
            } else if (depth == 2) {
                lines.insert(QString::fromUtf8(group + '.' + name), line);
            }
        }
    }
    return lines;
}
} // namespace

SettingsImport::SettingsImport(const QByteArray &input)
{
    // Input whose first non-blank character is '{' is read as JSON, anything else as text lines.
    json = input.trimmed().startsWith('{');
    if (json)
        readJson(input);
    else
        readText(QString::fromUtf8(input));
}

void SettingsImport::refuse(int line, const QString &text)
{
    refused.append({line, text});
}

void SettingsImport::readText(const QString &text)
{
    const QStringList lines = text.split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const int line = int(n + 1);
        const QString content = lines[n].trimmed();
        // Blank and comment lines are skipped, so an export's group comments and its commented
        // unwritable values are not read.
        if (content.isEmpty() || content.startsWith(u'#'))
            continue;
        const qsizetype equals = content.indexOf(u'=');
        // The key ends at the first '=', so a value may hold '='; a line with no '=', or with
        // nothing before it, is refused.
        const QString key = equals < 0 ? QString() : content.left(equals).trimmed();
        if (key.isEmpty()) {
            refuse(line, QStringLiteral("not a \"key = value\" line"));
            continue;
        }
        const QString value = content.mid(equals + 1).trimmed();
        // Word lines go to words, not to the assignments the change applies.
        if (key.startsWith(WordPrefix))
            readWord(key, value, line);
        else
            assignments.append({key, value, line});
    }
}

void SettingsImport::readJson(const QByteArray &input)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(input, &error);
    if (error.error != QJsonParseError::NoError) {
        // The parser's byte offset is turned into a line for the refusal.
        refuse(lineAt(input, error.offset), QStringLiteral("not JSON: ") + error.errorString());
        return;
    }
    if (!document.isObject()) {
        refuse(1, QStringLiteral("not a JSON object of settings"));
        return;
    }
    const QJsonObject root = document.object();
    const QHash<QString, int> lines = keyLines(input);
    for (auto group = root.begin(); group != root.end(); ++group) {
        if (!group.value().isObject()) {
            refuse(lines.value(group.key()), QStringLiteral("\"%1\" is not an object of settings").arg(group.key()));
            continue;
        }
        const QJsonObject members = group.value().toObject();
        for (auto member = members.begin(); member != members.end(); ++member) {
            const int line = lines.value(group.key() + u'.' + member.key());
            if (group.key() == WordsGroup) {
                // Members of "words" are offsets; a value that is not a JSON string reads as empty
                // and readWord refuses it.
                readWord(WordPrefix + member.key(), member.value().toString(), line);
                continue;
            }
            const QString key = group.key() + u'.' + member.key();
            // A key no model has is refused by the change; its value is then only shown.
            const SettingField *field = SettingsDescription::of(TDev::ModelLT).find(key);
            if (!field)
                field = SettingsDescription::of(TDev::ModelNT).find(key);
            // The model is not known yet, so the key is looked up in LT and then NT only to read
            // the JSON value; an unknown key gets a default field.
            const QString value = SettingValue::fromJson(field ? *field : SettingField(), member.value());
            assignments.append({key, value, line});
        }
    }
}

void SettingsImport::readWord(const QString &key, const QString &value, int line)
{
    // Offsets of one to four decimal digits; values of 0x followed by one to four hexadecimal
    // digits.
    static const QRegularExpression Offset(QStringLiteral("^word\\.(\\d{1,4})$"));
    static const QRegularExpression Value(QStringLiteral("^0[xX]([0-9A-Fa-f]{1,4})$"));
    const QRegularExpressionMatch offset = Offset.match(key);
    const QRegularExpressionMatch word = Value.match(value);
    const int at = offset.hasMatch() ? offset.captured(1).toInt() : -1;
    // A key that does not match gives -1 and is refused with the range, as is an odd offset such
    // as word.3.
    if (at < FirstWord || at > LastWord || at % 2 != 0) {
        refuse(line, QStringLiteral("unknown key \"%1\" (words are word.OFFSET, OFFSET even, %2..%3)")
                         .arg(key)
                         .arg(FirstWord)
                         .arg(LastWord));
        return;
    }
    if (!word.hasMatch()) {
        refuse(line, QStringLiteral("%1: \"%2\" is not allowed (allowed: 0x0..0xFFFF)").arg(key, value));
        return;
    }
    // A repeated offset is refused and the first one kept.
    const auto earlier = std::find_if(words.cbegin(), words.cend(), [at](const Word &w) { return w.offset == at; });
    if (earlier != words.cend()) {
        refuse(line, QStringLiteral("%1: given twice (first on line %2)").arg(key).arg(earlier->line));
        return;
    }
    words.append({at, quint16(word.captured(1).toUInt(nullptr, 16)), line});
}

quint16 SettingsImport::modelOf(quint16 option)
{
    // The first identity.model assignment names the model; it stays among the assignments and is
    // written too.
    const auto given = std::find_if(assignments.cbegin(), assignments.cend(),
                                    [](const SettingsChange::Assignment &a) { return a.key == ModelKey; });
    if (given == assignments.cend()) {
        // With neither an option nor a model line the model is unknown; option is returned as it
        // is, 0 in that case.
        if (option == 0)
            refuse(0, QStringLiteral("the model is not given: add --model LT|NT or an identity.model line"));
        return option;
    }
    quint16 named = 0;
    for (const quint16 model : {TDev::ModelLT, TDev::ModelNT}) {
        if (given->value == DevImage::modelName(model))
            named = model;
    }
    if (named == 0) {
        refuse(given->line, QStringLiteral("%1: \"%2\" is not allowed (allowed: \"T-530LT\", \"T-530NT\")")
                                .arg(ModelKey, given->value));
        return 0;
    }
    // An option and the file's model must agree; when only one is given, that one decides.
    if (option != 0 && option != named) {
        refuse(given->line, QStringLiteral("%1 is %2, but the model asked for is %3")
                                .arg(ModelKey, given->value, DevImage::modelName(option)));
        return 0;
    }
    return named;
}

bool SettingsImport::build(quint16 model, QDate today, TDev &dev)
{
    const quint16 chosen = modelOf(model);
    // Parse refusals or an unknown model stop the build before any image is made.
    if (chosen == 0 || !refused.isEmpty()) {
        std::stable_sort(
            refused.begin(), refused.end(),
            [](const SettingsChange::Refusal &a, const SettingsChange::Refusal &b) { return a.line < b.line; });
        return false;
    }
    TDev built = SettingsDescription::newImage(chosen, today);
    SettingsChange change(assignments, SettingsChange::Mode::Import);
    // The change's refusals join the parse ones, so all are reported together, sorted by line.
    if (!change.apply(built))
        refused << change.refusals();
    // Words are laid over the image only once the settings went in; checkWords may still refuse
    // them.
    if (refused.isEmpty()) {
        TDev withWords = built;
        for (const Word &word : words)
            withWords.setWord(word.offset, word.value);
        checkWords(built, withWords);
        // built takes the words even after checkWords refused; dev is assigned only when nothing
        // was refused.
        built = withWords;
    }
    std::stable_sort(
        refused.begin(), refused.end(),
        [](const SettingsChange::Refusal &a, const SettingsChange::Refusal &b) { return a.line < b.line; });
    if (!refused.isEmpty())
        return false;
    dev = built;
    return true;
}

void SettingsImport::checkWords(const TDev &withoutWords, const TDev &withWords)
{
    const SettingsDescription &description = SettingsDescription::of(withoutWords.modelWord());
    for (const SettingsChange::Assignment &assignment : assignments) {
        // Runs only after apply succeeded, so every assignment's key has a field in the
        // description.
        const SettingField *field = description.find(assignment.key);
        const QString before = SettingValue::text(withoutWords, *field);
        const QString after = SettingValue::text(withWords, *field);
        // A word that leaves the setting's shown text as it was is let through.
        if (before == after)
            continue;
        // The first word that lies on the setting's bits.
        const SettingValue::Bits bits = SettingValue::bits(*field);
        for (const Word &word : words) {
            const bool covers = std::any_of(bits.cbegin(), bits.cend(), [&word, &withoutWords](const auto &b) {
                // A word covers the setting when it lies at one of its offsets and differs from
                // the built word inside the mask. With mask 0x00FF and built word 0x1234, word
                // 0x12FF gives 0x00CB & 0x00FF and is refused; 0x5634 gives 0x4400 & 0x00FF = 0
                // and is not.
                return b.first == word.offset && (withoutWords.word(word.offset) ^ word.value) & b.second;
            });
            if (covers) {
                refuse(word.line,
                       QStringLiteral("%1 = %2 changes %3 (line %4) from %5 to %6")
                           .arg(SettingsExport::wordKey(word.offset), SettingsExport::wordText(word.value), field->key)
                           .arg(assignment.line)
                           .arg(before, after));
                // Only the first covering word is refused for each setting.
                break;
            }
        }
    }
}
