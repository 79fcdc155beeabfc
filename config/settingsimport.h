#pragma once

#include "settingschange.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

struct TDev;

// A configuration built from its settings as `t530ctl export` writes them: "key = value" lines (blank
// lines and "#" comments ignored) or the JSON object. Settings it does not give keep the model's
// defaults; unknown keys, bad values and words that would change a setting given beside them are
// refused with their line.
class SettingsImport
{
public:
    // Reads the input: JSON when its first character that is not blank is "{".
    explicit SettingsImport(const QByteArray &input);

    // The configuration of model (0: the model the input's identity.model names), built on a new
    // configuration of today. False, dev unchanged, when anything was refused.
    bool build(quint16 model, QDate today, TDev &dev);
    const QList<SettingsChange::Refusal> &refusals() const { return refused; }
    bool isJson() const { return json; }
    // How many settings and words the input gives.
    qsizetype count() const { return assignments.size() + words.size(); }

private:
    struct Word
    {
        int offset;
        quint16 value;
        int line;
    };

    void readText(const QString &text);
    void readJson(const QByteArray &input);
    void readWord(const QString &key, const QString &value, int line);
    void refuse(int line, const QString &text);
    quint16 modelOf(quint16 option);
    // Words that change a setting the input gives beside them are refused: the setting would be lost.
    void checkWords(const TDev &withoutWords, const TDev &withWords);

    bool json = false;
    QList<SettingsChange::Assignment> assignments;
    QList<Word> words;
    QList<SettingsChange::Refusal> refused;
};
