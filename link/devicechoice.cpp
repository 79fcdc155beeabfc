/*
 * Parses, prints and matches controller choices: a port path is kept as written, and a processor
 * serial as "0x" plus upper-case digits, so that it prints and compares in one form.
 */
#include "devicechoice.h"

#include <QRegularExpression>

namespace {
const QString SerialPrefix = QStringLiteral("serial:");
} // namespace

DeviceChoice DeviceChoice::port(const QString &path)
{
    return DeviceChoice(Kind::Port, path);
}

bool DeviceChoice::isPortPath(const QString &text)
{
    // Bus and port take one to three digits each, with at most six further ".PORT" levels: "3-1.4"
    // matches, "3-1." does not.
    static const QRegularExpression path(QStringLiteral("^[0-9]{1,3}-[0-9]{1,3}(\\.[0-9]{1,3}){0,6}$"));
    return path.match(text).hasMatch();
}

bool DeviceChoice::parse(const QString &text, DeviceChoice *choice, QString *error)
{
    const QString trimmed = text.trimmed();
    if (isPortPath(trimmed)) {
        *choice = port(trimmed);
        return true;
    }
    if (trimmed.startsWith(SerialPrefix, Qt::CaseInsensitive)) {
        // For example, "serial:0X3a" leaves "0X3a", then "3a", and is stored as "0x3A".
        QString digits = trimmed.mid(SerialPrefix.size());
        if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            digits = digits.mid(2);
        static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{1,16}$"));
        if (hex.match(digits).hasMatch()) {
            *choice = DeviceChoice(Kind::ProcessorSerial, QStringLiteral("0x") + digits.toUpper());
            return true;
        }
    }
    *error = QStringLiteral("a controller is named by its USB port path (BUS-PORT[.PORT...], e.g. 1-2 or 3-1.4, "
                            "as 't530ctl list' shows it) or by serial:PROCESSOR_SERIAL, not \"%1\"")
                 .arg(text);
    // On failure the choice is left as it was; the error quotes the untrimmed text.
    return false;
}

QString DeviceChoice::text() const
{
    switch (what) {
    case Kind::Port:
        return name;
    case Kind::ProcessorSerial:
        return SerialPrefix + name;
    case Kind::Any:
        break;
    }
    return {};
}

bool DeviceChoice::matches(const QString &portPath, const QString &processorSerial) const
{
    switch (what) {
    case Kind::Port:
        return portPath == name;
    case Kind::ProcessorSerial:
        // Case is ignored, so an identity text in either case matches.
        return processorSerial.compare(name, Qt::CaseInsensitive) == 0;
    case Kind::Any:
        break;
    }
    // A choice of any controller matches every one.
    return true;
}
