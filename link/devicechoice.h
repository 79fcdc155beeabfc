#pragma once

#include <QString>

// Which of the attached controllers a program works with: any (the only one), the one on a USB port
// path, or the one whose processor serial this is. The port path (BUS-PORT[.PORT...]) names the place on
// a fixture and stays when a unit is swapped; the bus address changes at every plug, so it never names one.
class DeviceChoice
{
public:
    enum class Kind { Any, Port, ProcessorSerial };

    DeviceChoice() = default;
    static DeviceChoice port(const QString &path);
    // "BUS-PORT[.PORT...]" or "serial:HEX" (with or without 0x, any case). False with the reason otherwise.
    static bool parse(const QString &text, DeviceChoice *choice, QString *error);
    static bool isPortPath(const QString &text);

    Kind kind() const { return what; }
    bool isAny() const { return what == Kind::Any; }
    // The port path, or the processor serial as the identity shows it ("0x" and upper-case digits).
    QString value() const { return name; }
    // As it is written on a command line: "1-2" or "serial:0x3A7F1C205301"; empty for any.
    QString text() const;
    bool matches(const QString &portPath, const QString &processorSerial) const;

    friend bool operator==(const DeviceChoice &, const DeviceChoice &) = default;

private:
    DeviceChoice(Kind kind, const QString &value) : what(kind), name(value) {}

    Kind what = Kind::Any;
    QString name;
};
