#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

struct TDev;

// What the program shows of a configuration image and of a controller's identity: as aligned text
// lines, and as JSON for scripts.
class ImageText
{
public:
    using Identity = std::array<quint16, 7>;

    // One named field as the text shows it (label: text) and the members it gives the JSON object.
    struct Field
    {
        QString label;
        QString text;
        QJsonObject json;
    };

    static Identity identityOf(const TDev &dev);
    static QList<Field> identityFields(const Identity &identity);
    static QList<Field> identifierFields(const quint8 *block);
    static QStringList identityLines(const Identity &identity);
    static QStringList identifierLines(const quint8 *block);
    // The file and device check words, each with whether it holds.
    static QStringList checkLines(const TDev &dev);
    // The same as the members "fileCheck" and "deviceCheck" of the dump's JSON.
    static QJsonObject checkJson(const TDev &dev);
    // Check words, identity, identifiers and the words of every configuration block.
    static QStringList dumpLines(const TDev &dev);
    static QJsonObject dumpJson(const TDev &dev);

    static QString hexWord(quint16 value);
    // "1.4" for 0x0104.
    static QString version(quint16 word);
    // "0x" and the four serial words in upper-case hexadecimal, each without leading zeros.
    static QString processorSerial(const Identity &identity);
    // The line that opens a block's words: its name, image offset and size.
    static QString blockHeader(const QString &name, int offset, int size);

private:
    static constexpr int WordsPerLine = 8;

    static QString line(const QString &label, const QString &value);
    static QStringList lines(const QList<Field> &fields);
    static QJsonObject json(const QList<Field> &fields);
    static QString processorId(const Identity &identity);
    static QString mac(const quint8 *block);
    static QString date(const quint8 *block);
    static quint16 storedDeviceCheck(const TDev &dev);
    // The CRC the controller keeps with the configuration: over its words high byte first.
    static quint16 deviceCheck(const TDev &dev);
    static QString validity(bool valid);
};
