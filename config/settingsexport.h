#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

struct SettingField;
struct TDev;

// A configuration image written out setting by setting, as `t530ctl get`, `export` and `dump` show it.
// What the settings alone would not give back on import (the device check word, bits no setting shows,
// a stored value beyond its window's range) follows as words, so that importing an export gives the
// same bytes.
class SettingsExport
{
public:
    struct Word
    {
        int offset;
        quint16 value;
    };

    // "key = value" of each of fields that is part of dev, in the description's order.
    static QStringList lines(const TDev &dev, const QList<const SettingField *> &fields);
    // Every setting, grouped under "# name [key]" comment lines with a blank line between groups, then the
    // words as "word.OFFSET = 0xHHHH" lines. A value its field would refuse (a file's address beyond the
    // window's limit) is a comment: its words carry it.
    static QString text(const TDev &dev);
    // The same as one JSON object: an object of settings per group, "words" by image offset.
    static QJsonObject json(const TDev &dev);
    // Labelled, with units, group by group, for a person reading it.
    static QStringList dumpLines(const TDev &dev);

    // The words of dev (from offset 2 on) that importing its settings does not give.
    static QList<Word> words(const TDev &dev);
    static QString wordKey(int offset);
    static QString wordText(quint16 value);

private:
    // The fields that are part of dev, each with its value and whether the field takes it back.
    struct Entry
    {
        const SettingField *field;
        QString text;
        bool writable;
    };
    static QList<Entry> entries(const TDev &dev);
    static QList<Word> words(const TDev &dev, const QList<Entry> &entries);
};
