#include "configdiff.h"

#include "configblocks.h"
#include "imagetext.h"
#include "tdev.h"

#include <QJsonArray>
#include <algorithm>

namespace {
const QString IdentityName = QStringLiteral("identity");
const QString IdentifiersName = QStringLiteral("identifiers");

void compareFields(ConfigDifference::Section section, const QString &name, int offset, int size,
                   const QList<ImageText::Field> &before, const QList<ImageText::Field> &after,
                   QList<ConfigDifference> &differences)
{
    for (qsizetype n = 0; n < before.size() && n < after.size(); ++n) {
        if (before[n].text == after[n].text)
            continue;
        ConfigDifference difference;
        difference.section = section;
        difference.block = name;
        difference.blockOffset = offset;
        difference.blockSize = size;
        difference.field = before[n].label;
        difference.oldText = before[n].text;
        difference.newText = after[n].text;
        difference.oldJson = before[n].json;
        difference.newJson = after[n].json;
        differences << difference;
    }
}

QJsonObject pairs(const QList<ConfigDifference> &differences, ConfigDifference::Section section)
{
    QJsonObject result;
    for (const ConfigDifference &difference : differences) {
        if (difference.section != section)
            continue;
        for (auto member = difference.oldJson.begin(); member != difference.oldJson.end(); ++member) {
            const QJsonValue after = difference.newJson.value(member.key());
            if (member.value() != after)
                result.insert(member.key(), QJsonObject{{"old", member.value()}, {"new", after}});
        }
    }
    return result;
}
} // namespace

QList<ConfigDifference> ConfigDiff::compare(const TDev &before, const TDev &after)
{
    QList<ConfigDifference> differences;
    compareFields(ConfigDifference::Identity, IdentityName, TDev::IdentityOffset, TDev::IdentitySize,
                  ImageText::identityFields(ImageText::identityOf(before)),
                  ImageText::identityFields(ImageText::identityOf(after)), differences);
    compareFields(ConfigDifference::Identifiers, IdentifiersName, TDev::IdentifiersOffset, TDev::IdentifiersSize,
                  ImageText::identifierFields(before.identifiers()), ImageText::identifierFields(after.identifiers()),
                  differences);
    for (const ConfigBlocks::Block &block : ConfigBlocks::all()) {
        for (int offset = block.offset; offset < block.offset + block.size; offset += 2) {
            const quint16 old = before.word(offset);
            const quint16 now = after.word(offset);
            if (old == now)
                continue;
            ConfigDifference difference;
            difference.block = block.name;
            difference.blockOffset = block.offset;
            difference.blockSize = block.size;
            // Words are numbered from 1, as the blocks are.
            difference.field = QStringLiteral("word %1 (offset %2)").arg((offset - block.offset) / 2 + 1).arg(offset);
            difference.oldText = ImageText::hexWord(old);
            difference.newText = ImageText::hexWord(now);
            difference.oldJson = QJsonObject{{"offset", offset}, {"value", old}};
            difference.newJson = QJsonObject{{"offset", offset}, {"value", now}};
            difference.kind = block.kind;
            difference.index = block.index;
            difference.offset = offset;
            differences << difference;
        }
    }
    return differences;
}

QStringList ConfigDiff::lines(const QList<ConfigDifference> &differences)
{
    // The values line up across the whole listing, as in dump.
    qsizetype width = 0;
    for (const ConfigDifference &difference : differences)
        width = std::max(width, difference.field.size());
    QStringList result;
    QString block;
    for (const ConfigDifference &difference : differences) {
        if (difference.block != block) {
            block = difference.block;
            result << (difference.section == ConfigDifference::Block
                           ? ImageText::blockHeader(block, difference.blockOffset, difference.blockSize)
                           : block + u':');
        }
        result << QStringLiteral("  %1 %2 -> %3")
                      .arg(difference.field + u':', -int(width + 1))
                      .arg(difference.oldText, difference.newText);
    }
    return result;
}

QJsonObject ConfigDiff::json(const QList<ConfigDifference> &differences)
{
    QJsonArray blocks;
    QJsonArray words;
    for (qsizetype n = 0; n < differences.size(); ++n) {
        const ConfigDifference &difference = differences[n];
        if (difference.section != ConfigDifference::Block)
            continue;
        words.append(QJsonObject{{"offset", difference.offset},
                                 {"old", difference.oldJson.value("value")},
                                 {"new", difference.newJson.value("value")}});
        if (n + 1 == differences.size() || differences[n + 1].block != difference.block) {
            blocks.append(
                QJsonObject{{"name", difference.block}, {"offset", difference.blockOffset}, {"words", words}});
            words = QJsonArray();
        }
    }
    return QJsonObject{
        {"equal", differences.isEmpty()},
        {"identity", pairs(differences, ConfigDifference::Identity)},
        {"identifiers", pairs(differences, ConfigDifference::Identifiers)},
        {"blocks", blocks},
    };
}
