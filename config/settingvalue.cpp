/*
 * Converts one field of a 1024-byte controller image between its stored bits and the text its
 * window shows, and back. text() reads a field by its kind, write() checks a text and sends it to
 * the matching write method, and allowed() builds the reason a refusal gives. Number fields are a
 * linear scale (base plus scale times code) or a table indexed from min, and their upper end can
 * be lowered by another word of the image. bits, stored and sameStored tell two images apart by
 * the bits a field owns, and json, fromJson, quoted and unquoted carry values to and from JSON and
 * quoted text.
 */
#include "settingvalue.h"

#include "identifiers.h"
#include "tdev.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QStringList>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {
// Values a window shows with two decimals at most; grids are coarser than this.
constexpr double Tolerance = 0.004;
// Tables longer than this are named by their ends in a refusal.
constexpr int ListedValues = 12;
// An address is stored as two words, and each word holds two octets.
constexpr int Octets = 4;
// A processor serial is this many consecutive words, two bytes apart.
constexpr int SerialWords = 4;

// Every refusal ends with this prefix and the list of values the field takes.
QString allowedText(const QString &what)
{
    return QStringLiteral("allowed: ") + what;
}
} // namespace

const QString SettingValue::OffText = QStringLiteral("Откл.");
const QString SettingValue::OnText = QStringLiteral("on");
const QString SettingValue::OffFlagText = QStringLiteral("off");

// Picks the field's bits out of the word and shifts them down to bit 0. For example, mask 0x0F00
// on word 0x1234 gives (0x0200) >> 8 = 2.
int SettingValue::raw(const TDev &dev, int offset, quint16 mask)
{
    return (dev.word(offset) & mask) >> std::countr_zero(mask);
}

// The code is shifted up to the mask and cut to it, so bits of a code too wide for the mask are
// dropped. The bits outside the mask keep their value.
void SettingValue::setRaw(TDev &dev, int offset, quint16 mask, int code)
{
    const quint16 bits = quint16((code << std::countr_zero(mask)) & mask);
    dev.setWord(offset, quint16((dev.word(offset) & ~mask) | bits));
}

// A field with boundBy set takes its upper end from the word at that offset, read with the same
// mask. With min 0, max 10 and a bounding code of 4, the upper end is 4.
int SettingValue::effectiveMax(const TDev &dev, const SettingField &field)
{
    if (field.boundBy < 0)
        return field.max;
    // The bounding word is shown clamped to the same range as this one.
    const int bound = qBound(field.min, raw(dev, field.boundBy, field.mask), field.max);
    return qMin(field.max, bound);
}

// The off code is shown as it is stored. Any other code is clamped to min..effectiveMax, so a
// stored 15 on a 0..10 field shows as 10.
int SettingValue::shownCode(const TDev &dev, const SettingField &field)
{
    const int code = raw(dev, field.offset, field.mask);
    if (code == field.offCode)
        return code;
    return qBound(field.min, code, effectiveMax(dev, field));
}

// A table holds one value per code, starting at min. QList::value gives 0.0 for a code outside the
// table.
double SettingValue::numberOf(const SettingField &field, int code)
{
    if (!field.table.isEmpty())
        return field.table.value(code - field.min);
    // Added to 0.0 so that code 0 of a falling scale is 0, not -0.
    return 0.0 + (field.base + field.scale * code);
}

// The text has six significant digits and always a dot, because QString::number ignores the
// locale. For example, 0.1 * 3 prints as 0.3.
QString SettingValue::number(double value)
{
    return QString::number(value, 'g', 6);
}

QString SettingValue::numberText(const SettingField &field, int code)
{
    return code == field.offCode ? OffText : number(numberOf(field, code));
}

// With padded false the digits are not padded at all. For example, hex(10, 4, true) gives 0x000A
// and hex(10, 4, false) gives 0xA.
QString SettingValue::hex(int value, int digits, bool padded)
{
    return QStringLiteral("0x") + QString::number(value, 16).toUpper().rightJustified(padded ? digits : 0, u'0');
}

// Every kind returns here. The empty string at the end only covers a kind outside the enum.
QString SettingValue::text(const TDev &dev, const SettingField &field)
{
    switch (field.kind) {
    case SettingField::Kind::Number:
        return numberText(field, shownCode(dev, field));
    // A choice is matched on its raw code without clamping. A code that no item has shows as the
    // first or last item, so items must not be empty.
    case SettingField::Kind::Choice: {
        const int code = raw(dev, field.offset, field.mask);
        for (const auto &[itemCode, itemText] : field.items) {
            if (itemCode == code)
                return itemText;
        }
        return field.fallbackLast ? field.items.constLast().second : field.items.constFirst().second;
    }
    // A flag is on when any bit of its mask is set, and inverted turns this around.
    case SettingField::Kind::Flag: {
        const bool set = (dev.word(field.offset) & field.mask) != 0;
        return set != field.inverted ? OnText : OffFlagText;
    }
    // Each word is stored little-endian, so its high byte, at offset + 1, is the first octet of
    // the pair. The word 0x0A00 at offset shows as 10.0 for the first two octets.
    case SettingField::Kind::Address:
        return QStringLiteral("%1.%2.%3.%4")
            .arg(dev.bytes[field.offset + 1])
            .arg(dev.bytes[field.offset])
            .arg(dev.bytes[field.offset + 3])
            .arg(dev.bytes[field.offset + 2]);
    case SettingField::Kind::Hex:
        return hex(raw(dev, field.offset, field.mask), field.digits, field.padded);
    case SettingField::Kind::Version:
        // The high byte is the major number and the low byte the minor one, so 0x0104 shows as
        // 1.4.
        return QStringLiteral("%1.%2").arg(dev.word(field.offset) >> 8).arg(dev.word(field.offset) & 0xFF);
    case SettingField::Kind::ProcessorSerial: {
        QStringList words;
        for (int n = 0; n < SerialWords; ++n)
            words << hex(dev.word(field.offset + 2 * n), 4, true).mid(2);
        return words.join(u'-');
    }
    case SettingField::Kind::Date: {
        const quint8 *block = dev.identifiers();
        return QString::asprintf("%02u.%02u.%04u", unsigned(Identifiers::day(block)),
                                 unsigned(Identifiers::month(block)), unsigned(Identifiers::year(block)));
    }
    case SettingField::Kind::Mac: {
        QStringList bytes;
        for (const quint8 byte : Identifiers::mac(dev.identifiers()))
            bytes << hex(byte, 2, true).mid(2);
        return bytes.join(u':');
    }
    case SettingField::Kind::Text:
        return quoted(Identifiers::description(dev.identifiers()));
    }
    return {};
}

// The text is trimmed once here, so no write method sees leading or trailing spaces. The refusal
// at the end only covers a kind outside the enum.
QString SettingValue::write(TDev &dev, const SettingField &field, const QString &text)
{
    const QString value = text.trimmed();
    switch (field.kind) {
    case SettingField::Kind::Number:
        return writeNumber(dev, field, value);
    case SettingField::Kind::Choice:
        return writeChoice(dev, field, value);
    case SettingField::Kind::Flag:
        return writeFlag(dev, field, value);
    case SettingField::Kind::Address:
        return writeAddress(dev, field, value);
    case SettingField::Kind::Hex:
        return writeHex(dev, field, value);
    case SettingField::Kind::Version:
        return writeVersion(dev, field, value);
    case SettingField::Kind::ProcessorSerial:
        return writeProcessorSerial(dev, field, value);
    case SettingField::Kind::Date:
        return writeDate(dev, field, value);
    case SettingField::Kind::Mac:
        return writeMac(dev, field, value);
    case SettingField::Kind::Text:
        return writeText(dev, field, value);
    }
    return refusal(dev, field, text);
}

// The refusal quotes the text as given, before trimming, and the allowed list follows the current
// image, so a bounded field names its current upper end.
QString SettingValue::refusal(const TDev &dev, const SettingField &field, const QString &text)
{
    return QStringLiteral("\"%1\" is not allowed (%2)").arg(text, allowed(dev, field));
}

QString SettingValue::writeNumber(TDev &dev, const SettingField &field, const QString &text)
{
    if (field.offCode >= 0 && text == OffText) {
        setRaw(dev, field.offset, field.mask, field.offCode);
        return {};
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return refusal(dev, field, text);
    const int last = effectiveMax(dev, field);
    int code = -1;
    if (field.table.isEmpty()) {
        // A linear scale rounds to the nearest step, and the check below then refuses any value
        // more than Tolerance away from that step. With base 0 and scale 0.5, 2.5 gives code 5,
        // while 2.3 rounds to code 5 (2.5), which is 0.2 away and so refused.
        const double steps = std::round((value - field.base) / field.scale);
        if (steps >= field.min && steps <= last)
            code = int(steps);
    } else {
        // A table is searched from min up to the current upper end, and the first entry within
        // Tolerance wins.
        for (int each = field.min; each <= last; ++each) {
            if (std::abs(numberOf(field, each) - value) < Tolerance) {
                code = each;
                break;
            }
        }
    }
    // A table's end can be the off code: it is named by its text only.
    if (code < 0 || code == field.offCode || std::abs(numberOf(field, code) - value) >= Tolerance)
        return refusal(dev, field, text);
    setRaw(dev, field.offset, field.mask, code);
    return {};
}

QString SettingValue::writeChoice(TDev &dev, const SettingField &field, const QString &text)
{
    // Item texts must match exactly and are case-sensitive. If two items have the same text, the
    // first one wins.
    for (const auto &[code, itemText] : field.items) {
        if (itemText == text) {
            setRaw(dev, field.offset, field.mask, code);
            return {};
        }
    }
    return refusal(dev, field, text);
}

QString SettingValue::writeFlag(TDev &dev, const SettingField &field, const QString &text)
{
    if (text != OnText && text != OffFlagText)
        return refusal(dev, field, text);
    // A flag that is on already stays as stored: of two bits that both switch it on, one may be set.
    if (SettingValue::text(dev, field) == text)
        return {};
    // Switching on sets every bit of the mask and switching off clears them all. The inverted flag
    // swaps the two.
    const bool set = (text == OnText) != field.inverted;
    dev.setWord(field.offset,
                quint16(set ? dev.word(field.offset) | field.mask : dev.word(field.offset) & ~field.mask));
    return {};
}

QString SettingValue::writeAddress(TDev &dev, const SettingField &field, const QString &text)
{
    // At most three digits per octet, so each octet is at most 999 before the limit check and
    // never negative.
    static const QRegularExpression Dotted(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const QRegularExpressionMatch match = Dotted.match(text);
    if (!match.hasMatch())
        return refusal(dev, field, text);
    int octets[Octets];
    for (int i = 0; i < Octets; ++i) {
        octets[i] = match.captured(i + 1).toInt();
        // Only the first octet has its own limit from the field. The other three octets stop at
        // 255.
        if (octets[i] > (i == 0 ? field.firstOctetLimit : 255))
            return refusal(dev, field, text);
    }
    // The words are packed the same way text() reads them, with the first octet of each pair in
    // the high byte.
    dev.setWord(field.offset, quint16(octets[0] << 8 | octets[1]));
    dev.setWord(field.offset + 2, quint16(octets[2] << 8 | octets[3]));
    return {};
}

QString SettingValue::writeHex(TDev &dev, const SettingField &field, const QString &text)
{
    // One to four hexadecimal digits, with or without 0x.
    const QStringView digits =
        text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? QStringView(text).mid(2) : QStringView(text);
    // The largest code the mask can hold. For example, mask 0x0FF0 gives 0xFF.
    const int limit = field.mask >> std::countr_zero(field.mask);
    // A bare 0x has no digits left and is refused. Four digits at most keep the value within 16
    // bits before the mask limit is checked.
    bool ok = digits.size() >= 1 && digits.size() <= 4 && std::all_of(digits.begin(), digits.end(), [](QChar c) {
                  return c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f');
              });
    const int value = ok ? digits.toInt(&ok, 16) : -1;
    if (!ok || value > limit)
        return refusal(dev, field, text);
    setRaw(dev, field.offset, field.mask, value);
    return {};
}

QString SettingValue::writeVersion(TDev &dev, const SettingField &field, const QString &text)
{
    static const QRegularExpression Version(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})$"));
    const QRegularExpressionMatch match = Version.match(text);
    // A text that does not match gets 256 for both numbers, so the range check below refuses it.
    const int major = match.hasMatch() ? match.captured(1).toInt() : 256;
    const int minor = match.hasMatch() ? match.captured(2).toInt() : 256;
    if (major > 255 || minor > 255)
        return refusal(dev, field, text);
    dev.setWord(field.offset, quint16(major << 8 | minor));
    return {};
}

QString SettingValue::writeProcessorSerial(TDev &dev, const SettingField &field, const QString &text)
{
    static const QRegularExpression Serial(
        QStringLiteral("^([0-9A-Fa-f]{4})-([0-9A-Fa-f]{4})-([0-9A-Fa-f]{4})-([0-9A-Fa-f]{4})$"));
    const QRegularExpressionMatch match = Serial.match(text);
    if (!match.hasMatch())
        return refusal(dev, field, text);
    for (int n = 0; n < SerialWords; ++n)
        dev.setWord(field.offset + 2 * n, quint16(match.captured(n + 1).toUInt(nullptr, 16)));
    return {};
}

QString SettingValue::writeDate(TDev &dev, const SettingField &field, const QString &text)
{
    // The format needs two-digit day and month, and an impossible date such as 31.02.2024 gives an
    // invalid QDate.
    const QDate date = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    if (!date.isValid())
        return refusal(dev, field, text);
    Identifiers::setDate(dev.identifiers(), date);
    return {};
}

QString SettingValue::writeMac(TDev &dev, const SettingField &field, const QString &text)
{
    // The pattern ensures the text has six colon-separated pairs, so splitting it at the colons
    // gives one string per byte.
    static const QRegularExpression Mac(QStringLiteral("^([0-9A-Fa-f]{2})(:[0-9A-Fa-f]{2}){5}$"));
    if (!Mac.match(text).hasMatch())
        return refusal(dev, field, text);
    Identifiers::Mac mac;
    const QStringList bytes = text.split(u':');
    for (int i = 0; i < int(mac.size()); ++i)
        mac[i] = quint8(bytes[i].toUInt(nullptr, 16));
    Identifiers::setMac(dev.identifiers(), mac);
    return {};
}

QString SettingValue::writeText(TDev &dev, const SettingField &field, const QString &text)
{
    QString description;
    // The text may be bare or in double quotes with the escapes quoted() writes. A quoted text
    // with a bad escape or text after the closing quote is refused.
    if (!unquoted(text, &description))
        return refusal(dev, field, text);
    // The byte count is measured in Windows-1251, so a character that this code page lacks sets
    // hasError. The limit applies to encoded bytes, not to QString length.
    QStringEncoder encode("windows-1251");
    const QByteArray bytes = encode(description);
    if (encode.hasError() || bytes.size() > Identifiers::DescriptionCapacity)
        return refusal(dev, field, text);
    Identifiers::setDescription(dev.identifiers(), description);
    return {};
}

bool SettingValue::takesBack(const TDev &dev, const SettingField &field, const QString &text)
{
    switch (field.kind) {
    case SettingField::Kind::Address:
    case SettingField::Kind::Date:
    case SettingField::Kind::Text: {
        // A file's address beyond the window's limit, a date that is none, a byte Windows-1251 lacks.
        TDev scratch = dev;
        return write(scratch, field, text).isEmpty();
    }
    default:
        // Shown as the window holds it, so always taken back.
        return true;
    }
}

QString SettingValue::allowed(const TDev &dev, const SettingField &field)
{
    const QString unit = field.unit.isEmpty() ? QString() : u' ' + field.unit;
    switch (field.kind) {
    case SettingField::Kind::Number: {
        const int last = effectiveMax(dev, field);
        QStringList values;
        QString range;
        if (field.table.isEmpty()) {
            // A linear field is named by its two ends and its step. The step is shown without its
            // sign because a falling scale has a negative scale.
            range = numberText(field, field.min) + QStringLiteral("..") + numberText(field, last) + unit;
            if (field.scale != 1)
                range += QStringLiteral(" in steps of ") + number(std::abs(field.scale));
        } else {
            // Table values are listed in code order, without the off code, which is named by its
            // text below.
            for (int code = field.min; code <= last; ++code) {
                if (code != field.offCode)
                    values << number(numberOf(field, code));
            }
            if (values.size() > ListedValues)
                values = {values[0], values[1], values[2], QStringLiteral("..."), values.constLast()};
            range = QStringLiteral("one of ") + values.join(QStringLiteral(", ")) + unit;
        }
        if (field.offCode >= 0)
            range += QStringLiteral(", or ") + OffText;
        return allowedText(range);
    }
    case SettingField::Kind::Choice: {
        QStringList items;
        for (const auto &item : field.items)
            items << u'"' + item.second + u'"';
        return allowedText(items.join(QStringLiteral(", ")));
    }
    case SettingField::Kind::Flag:
        return allowedText(OnText + QStringLiteral(" or ") + OffFlagText);
    case SettingField::Kind::Address:
        return allowedText(
            QStringLiteral("an IPv4 address a.b.c.d, the first number at most %1, the others at most 255")
                .arg(field.firstOctetLimit));
    case SettingField::Kind::Hex:
        return allowedText(QStringLiteral("0x0..") + hex(field.mask >> std::countr_zero(field.mask), 0, false));
    case SettingField::Kind::Version:
        return allowedText(QStringLiteral("major.minor, each 0..255"));
    case SettingField::Kind::ProcessorSerial:
        return allowedText(QStringLiteral("four words of four hexadecimal digits, as 0001-2345-6789-ABCD"));
    case SettingField::Kind::Date:
        return allowedText(QStringLiteral("a date as DD.MM.YYYY"));
    case SettingField::Kind::Mac:
        return allowedText(QStringLiteral("six hexadecimal bytes, as 02:A7:3C:D1:00:00"));
    case SettingField::Kind::Text:
        return allowedText(QStringLiteral("a text of at most %1 characters of Windows-1251, in double quotes")
                               .arg(Identifiers::DescriptionCapacity));
    }
    return {};
}

SettingValue::Bits SettingValue::bits(const SettingField &field)
{
    // Builds a list of count full words starting at the field's offset, each two bytes after the
    // one before.
    const auto words = [&field](int count) {
        Bits list;
        for (int n = 0; n < count; ++n)
            list.append({field.offset + 2 * n, quint16(0xFFFF)});
        return list;
    };
    switch (field.kind) {
    case SettingField::Kind::Address:
    case SettingField::Kind::Date:
        return words(2);
    case SettingField::Kind::Mac:
        return words(3);
    case SettingField::Kind::ProcessorSerial:
        return words(SerialWords);
    case SettingField::Kind::Text:
        // The length byte and the whole text field: a write clears what lies past the text.
        return words((1 + Identifiers::DescriptionCapacity) / 2);
    default:
        return {{field.offset, field.mask}};
    }
}

QByteArray SettingValue::stored(const TDev &dev, const SettingField &field)
{
    if (field.kind == SettingField::Kind::Text) {
        // What lies past the text is not part of it.
        const int length = Identifiers::descriptionLength(dev.identifiers());
        // Only the length byte and the length bytes of text that follow it are copied, so stale
        // bytes past the text do not count as a difference.
        return QByteArray(reinterpret_cast<const char *>(dev.identifiers() + Identifiers::DescriptionLengthOffset),
                          1 + length);
    }
    QByteArray bytes;
    for (const auto &[offset, mask] : bits(field)) {
        const quint16 value = dev.word(offset) & mask;
        // Each masked word is added high byte first.
        bytes.append(char(value >> 8)).append(char(value & 0xFF));
    }
    return bytes;
}

bool SettingValue::sameStored(const TDev &a, const TDev &b, const SettingField &field)
{
    if (field.kind == SettingField::Kind::Text) {
        const int length = Identifiers::descriptionLength(a.identifiers());
        const int offset = TDev::IdentifiersOffset + Identifiers::DescriptionLengthOffset;
        // The length bytes are compared first, so memcmp runs only when both texts have a's
        // length.
        return a.bytes[offset] == b.bytes[offset] &&
               std::memcmp(a.bytes + offset + 1, b.bytes + offset + 1, length) == 0;
    }
    for (const auto &[offset, mask] : bits(field)) {
        // Two words differ only if one of their differing bits falls inside the mask.
        if ((a.word(offset) ^ b.word(offset)) & mask)
            return false;
    }
    return true;
}

QJsonValue SettingValue::json(const SettingField &field, const QString &text)
{
    switch (field.kind) {
    case SettingField::Kind::Number:
        // The off text stays a string in JSON. Any other number text becomes a double, and a text
        // that does not parse becomes 0.
        if (text == OffText)
            return text;
        return text.toDouble();
    case SettingField::Kind::Flag:
        return text == OnText;
    case SettingField::Kind::Text: {
        QString description;
        // The quotes and escapes are removed, so JSON holds the bare text.
        unquoted(text, &description);
        return description;
    }
    default:
        return text;
    }
}

QString SettingValue::fromJson(const SettingField &field, const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? OnText : OffFlagText;
    case QJsonValue::Double:
        // FloatingPointShortest gives the shortest text that reads back as the same double, always
        // with a dot. For example, 0.1 gives "0.1" instead of 0.100000000000000006.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::String:
        // A string for a text field is quoted again, so a description that starts with a double
        // quote is not taken for a quoted text when it is written.
        return field.kind == SettingField::Kind::Text ? quoted(value.toString()) : value.toString();
    default:
        // Null, arrays and objects are no value: shown as JSON, they are refused as such.
        return value.isNull() ? QStringLiteral("null") : QStringLiteral("(JSON array or object)");
    }
}

QString SettingValue::quoted(const QString &text)
{
    QString result = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            result += QStringLiteral("\\\"");
            break;
        case '\\':
            result += QStringLiteral("\\\\");
            break;
        case '\n':
            result += QStringLiteral("\\n");
            break;
        case '\r':
            result += QStringLiteral("\\r");
            break;
        case '\t':
            result += QStringLiteral("\\t");
            break;
        default:
            // Other control characters and DEL become \x with two upper-case hex digits, so 0x01
            // is written as \x01.
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                result += QStringLiteral("\\x") + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
            else
                result += c;
        }
    }
    return result + u'"';
}

bool SettingValue::unquoted(const QString &text, QString *result)
{
    // Bare text is taken as it stands and always succeeds.
    if (!text.startsWith(u'"')) {
        *result = text;
        return true;
    }
    result->clear();
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // The closing quote must be the last character, so anything after it makes the text fail.
        if (c == u'"')
            return i + 1 == text.size();
        if (c != u'\\') {
            *result += c;
            continue;
        }
        // A backslash at the very end has nothing to escape, so the text fails.
        if (++i == text.size())
            return false;
        switch (text.at(i).unicode()) {
        case '"':
        case '\\':
            *result += text.at(i);
            break;
        case 'n':
            *result += u'\n';
            break;
        case 'r':
            *result += u'\r';
            break;
        case 't':
            *result += u'\t';
            break;
        case 'x': {
            bool ok = false;
            const uint code = text.mid(i + 1, 2).toUInt(&ok, 16);
            // \x needs two hex digits, and both must be inside the text. With only one digit left,
            // i + 2 reaches the size and the text fails.
            if (!ok || i + 2 >= text.size())
                return false;
            *result += QChar(char16_t(code));
            i += 2;
            break;
        }
        default:
            return false;
        }
    }
    // The loop ends here only when no closing quote was found.
    return false;
}
