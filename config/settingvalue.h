#pragma once

#include "settingfield.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVarLengthArray>
#include <utility>

struct TDev;

// A setting's value as text, in its window's unit and item texts: read from an image, checked and
// written into one. Numbers are printed with a dot whatever the locale, as the windows show them.
class SettingValue
{
public:
    // What the windows show for a line, a level or a cut-off that is switched off.
    static const QString OffText;
    static const QString OnText;
    static const QString OffFlagText;

    // The value as its window shows it: a stored value outside the window's range as the nearest value
    // the window holds, which is what the window saves.
    static QString text(const TDev &dev, const SettingField &field);
    // Writes the value into the field's own bits; nothing else of dev changes. The reason the value is
    // refused, naming what the field takes, or an empty string when it was written.
    static QString write(TDev &dev, const SettingField &field, const QString &text);
    // Whether write takes back the text that text() gave for the field; a stored value can be beyond
    // what writing takes (an address past the window's limit, a date that is none).
    static bool takesBack(const TDev &dev, const SettingField &field, const QString &text);
    // What the field takes, as a refusal names it.
    static QString allowed(const TDev &dev, const SettingField &field);

    using Bits = QVarLengthArray<std::pair<int, quint16>, 4>;
    // The bits the field owns, as (image offset of a word, mask) pairs.
    static Bits bits(const SettingField &field);
    // The field's stored contents, for telling two images apart by what they hold rather than by how
    // it shows; sameStored compares them without copying.
    static QByteArray stored(const TDev &dev, const SettingField &field);
    static bool sameStored(const TDev &a, const TDev &b, const SettingField &field);

    // The value in JSON: numbers as numbers, check boxes as booleans, the rest as strings.
    static QJsonValue json(const SettingField &field, const QString &text);
    static QString fromJson(const SettingField &field, const QJsonValue &value);

    // A text value in double quotes, with C escapes for quotes, backslashes and control characters.
    static QString quoted(const QString &text);

private:
    static int raw(const TDev &dev, int offset, quint16 mask);
    static void setRaw(TDev &dev, int offset, quint16 mask, int code);
    static int effectiveMax(const TDev &dev, const SettingField &field);
    static int shownCode(const TDev &dev, const SettingField &field);
    static double numberOf(const SettingField &field, int code);
    static QString number(double value);
    static QString numberText(const SettingField &field, int code);
    static QString hex(int value, int digits, bool padded);

    static QString writeNumber(TDev &dev, const SettingField &field, const QString &text);
    static QString writeChoice(TDev &dev, const SettingField &field, const QString &text);
    static QString writeFlag(TDev &dev, const SettingField &field, const QString &text);
    static QString writeAddress(TDev &dev, const SettingField &field, const QString &text);
    static QString writeHex(TDev &dev, const SettingField &field, const QString &text);
    static QString writeVersion(TDev &dev, const SettingField &field, const QString &text);
    static QString writeProcessorSerial(TDev &dev, const SettingField &field, const QString &text);
    static QString writeDate(TDev &dev, const SettingField &field, const QString &text);
    static QString writeMac(TDev &dev, const SettingField &field, const QString &text);
    static QString writeText(TDev &dev, const SettingField &field, const QString &text);

    static QString refusal(const TDev &dev, const SettingField &field, const QString &text);
    // The text between double quotes with its escapes undone; a bare text as it stands.
    static bool unquoted(const QString &text, QString *result);
};
