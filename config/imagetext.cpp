/*
 * Turns a TDev configuration image into aligned text lines and a matching JSON object. The
 * identity and identifier helpers build Field lists, and each list feeds both lines() and json(),
 * so both views show the same values. dumpLines and dumpJson each begin with the two check words,
 * then add the identity and identifiers, then every block in ConfigBlocks::all() read word by word
 * through dev.word. The file check is judged by DevImage, while the device check is recomputed
 * here as a CRC and compared with the word stored in the image.
 */
#include "imagetext.h"

#include "configblocks.h"
#include "crc16usb.h"
#include "devimage.h"
#include "identifiers.h"
#include "tdev.h"

#include <QJsonArray>
#include <QtEndian>
#include <iterator>

// Fills all seven words through dev.identityWord. The helpers below read index 0 as the model, 1
// as the software version, 2..5 as the processor serial and 6 as the processor id.
ImageText::Identity ImageText::identityOf(const TDev &dev)
{
    Identity identity;
    for (int n = 0; n < int(identity.size()); ++n)
        identity[n] = dev.identityWord(n);
    return identity;
}

QString ImageText::line(const QString &label, const QString &value)
{
    // The negative field width pads the label and its colon on the right to 19 characters. With
    // the space from the format, every value starts after 20 characters: "Model:" gets 13 padding
    // spaces. A longer label is not cut and pushes its value right.
    return QStringLiteral("%1 %2").arg(label + u':', -19).arg(value);
}

QString ImageText::hexWord(quint16 value)
{
    // Built in place: a dump has some four hundred of them.
    static constexpr char16_t Digits[] = u"0123456789ABCDEF";
    // Always four digits, taken from the high nibble down, so 0xAB gives "0x00AB".
    const char16_t text[] = {
        u'0', u'x', Digits[value >> 12], Digits[(value >> 8) & 15], Digits[(value >> 4) & 15], Digits[value & 15]};
    return QString(reinterpret_cast<const QChar *>(text), std::size(text));
}

QString ImageText::version(quint16 word)
{
    // Both parts are decimal, so 0x020A gives "2.10".
    return QStringLiteral("%1.%2").arg(word >> 8).arg(word & 0xFF);
}

QString ImageText::processorSerial(const Identity &identity)
{
    QString text = QStringLiteral("0x");
    // The words have no padding, so 0x0012 followed by 0x3400 gives "0x123400". The words cannot
    // be read back out of the text.
    for (int n = 2; n <= 5; ++n)
        text += QString::number(identity[n], 16).toUpper();
    return text;
}

QString ImageText::processorId(const Identity &identity)
{
    return QStringLiteral("0x") + QString::number(identity[6], 16).toUpper();
}

QString ImageText::mac(const quint8 *block)
{
    QStringList parts;
    // Each byte becomes two upper-case digits with a leading zero, so 0x0A becomes "0A".
    for (const quint8 byte : Identifiers::mac(block))
        parts << QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(u':');
}

QString ImageText::date(const quint8 *block)
{
    return QString::asprintf("%04u-%02u-%02u", unsigned(Identifiers::year(block)), unsigned(Identifiers::month(block)),
                             unsigned(Identifiers::day(block)));
}

quint16 ImageText::storedDeviceCheck(const TDev &dev)
{
    // Stored big-endian, as two bytes at DeviceCheckOffset.
    return qFromBigEndian<quint16>(dev.bytes + TDev::DeviceCheckOffset);
}

quint16 ImageText::deviceCheck(const TDev &dev)
{
    // Swaps the two bytes of each pair in a copy, so image bytes 0x12 0x34 enter the CRC as 0x34
    // 0x12. The image itself is left unchanged.
    quint8 controllerOrder[TDev::ConfigSize];
    for (int i = 0; i < TDev::ConfigSize; i += 2) {
        controllerOrder[i] = dev.bytes[TDev::ConfigOffset + i + 1];
        controllerOrder[i + 1] = dev.bytes[TDev::ConfigOffset + i];
    }
    return Crc16Usb::shared().compute(controllerOrder, TDev::ConfigSize);
}

QString ImageText::validity(bool valid)
{
    return valid ? QStringLiteral("valid") : QStringLiteral("not valid");
}

QList<ImageText::Field> ImageText::identityFields(const Identity &identity)
{
    // The model text shows the name and the raw word in hex. The JSON keeps the word as a number
    // beside the name.
    return {
        {QStringLiteral("Model"), DevImage::modelName(identity[0]) + QStringLiteral(" (") + hexWord(identity[0]) + u')',
         QJsonObject{{"model", DevImage::modelName(identity[0])}, {"modelWord", identity[0]}}},
        {QStringLiteral("Software version"), version(identity[1]),
         QJsonObject{{"version", version(identity[1])}, {"versionWord", identity[1]}}},
        {QStringLiteral("Processor serial"), processorSerial(identity),
         QJsonObject{{"processorSerial", processorSerial(identity)}}},
        {QStringLiteral("Processor id"), processorId(identity), QJsonObject{{"processorId", processorId(identity)}}},
    };
}

QList<ImageText::Field> ImageText::identifierFields(const quint8 *block)
{
    // The serial is read once. The date, MAC and description are each built twice, once for the
    // text and once for the JSON.
    const quint16 serial = Identifiers::serial(block);
    return {
        {QStringLiteral("Serial number"), QString::number(serial), QJsonObject{{"serialNumber", serial}}},
        {QStringLiteral("Production date"), date(block), QJsonObject{{"productionDate", date(block)}}},
        {QStringLiteral("MAC address"), mac(block), QJsonObject{{"mac", mac(block)}}},
        {QStringLiteral("Description"), Identifiers::description(block),
         QJsonObject{{"description", Identifiers::description(block)}}},
    };
}

QStringList ImageText::lines(const QList<Field> &fields)
{
    QStringList result;
    for (const Field &field : fields)
        result << line(field.label, field.text);
    return result;
}

QJsonObject ImageText::json(const QList<Field> &fields)
{
    QJsonObject result;
    // Flattens the members of all fields into one object. QJsonObject::insert replaces an existing
    // key, so a later field's member would win.
    for (const Field &field : fields) {
        for (auto member = field.json.begin(); member != field.json.end(); ++member)
            result.insert(member.key(), member.value());
    }
    return result;
}

QStringList ImageText::identityLines(const Identity &identity)
{
    return lines(identityFields(identity));
}

QStringList ImageText::identifierLines(const quint8 *block)
{
    return lines(identifierFields(block));
}

QString ImageText::blockHeader(const QString &name, int offset, int size)
{
    // The size arrives in bytes and is shown in words, so a size of 40 prints "20 words". The
    // offset is printed in decimal.
    return QStringLiteral("%1 (offset %2, %3 words):").arg(name).arg(offset).arg(size / 2);
}

QStringList ImageText::checkLines(const TDev &dev)
{
    const quint16 fileCheck = qFromBigEndian<quint16>(dev.bytes + TDev::FileCheckOffset);
    return {
        line(QStringLiteral("File check word"), hexWord(fileCheck) + u' ' + validity(DevImage::hasValidFileCheck(dev))),
        line(QStringLiteral("Device check word"),
             hexWord(storedDeviceCheck(dev)) + u' ' + validity(storedDeviceCheck(dev) == deviceCheck(dev))),
    };
}

QStringList ImageText::dumpLines(const TDev &dev)
{
    QStringList result = checkLines(dev);
    result << identityLines(identityOf(dev)) << identifierLines(dev.identifiers());
    for (const ConfigBlocks::Block &block : ConfigBlocks::all()) {
        result << blockHeader(block.name, block.offset, block.size);
        QStringList words;
        // Rows hold WordsPerLine (8) words, and the last word of a block flushes a shorter row. A
        // 20-byte block therefore prints a row of 8 words and a row of 2.
        for (int offset = block.offset; offset < block.offset + block.size; offset += 2) {
            words << hexWord(dev.word(offset));
            if (words.size() == WordsPerLine || offset + 2 == block.offset + block.size) {
                result << QStringLiteral("  ") + words.join(u' ');
                words.clear();
            }
        }
    }
    return result;
}

QJsonObject ImageText::checkJson(const TDev &dev)
{
    const quint16 fileCheck = qFromBigEndian<quint16>(dev.bytes + TDev::FileCheckOffset);
    return QJsonObject{
        {"fileCheck", QJsonObject{{"value", fileCheck}, {"valid", DevImage::hasValidFileCheck(dev)}}},
        {"deviceCheck",
         QJsonObject{{"value", storedDeviceCheck(dev)}, {"valid", storedDeviceCheck(dev) == deviceCheck(dev)}}},
    };
}

QJsonObject ImageText::dumpJson(const TDev &dev)
{
    // Words stay numbers here rather than hex text, and the block's size is given only by the
    // length of its words array.
    QJsonArray blocks;
    for (const ConfigBlocks::Block &each : ConfigBlocks::all()) {
        QJsonArray words;
        for (int offset = each.offset; offset < each.offset + each.size; offset += 2)
            words.append(dev.word(offset));
        blocks.append(QJsonObject{{"name", each.name}, {"offset", each.offset}, {"words", words}});
    }
    // Starts from the fileCheck and deviceCheck members, so the check words come out alike in both
    // views.
    QJsonObject result = checkJson(dev);
    result.insert("identity", json(identityFields(identityOf(dev))));
    result.insert("identifiers", json(identifierFields(dev.identifiers())));
    result.insert("blocks", blocks);
    return result;
}
