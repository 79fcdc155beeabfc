#pragma once

#include "virtualoptions.h"

#include <QString>
#include <QStringList>
#include <memory>

class Clock;
class QCommandLineParser;
class UsbBackend;

// Which controller a program talks to: the real one over libusb, or the
// virtual controller. Chosen by --virtual[=STATE], --virtual-model=LT|NT,
// --virtual-version=0xNNNN, or the environment variable T530_DEVICE=virtual.
// The virtual controller can be made busy: --virtual-monitor-rate,
// --virtual-monitor-wave, --virtual-trace-rate, --virtual-trace-burst and
// --virtual-trace-odd.
// Uses QtCore only, so every program of the terminal can share it.
class DeviceOptions
{
public:
    // Adds the device options to a program's parser.
    static void addOptions(QCommandLineParser &parser);
    // QCommandLineParser knows no optional values; "--virtual=STATE" is
    // rewritten into "--virtual" and "--virtual-state=STATE" before parsing.
    static QStringList normalizedArguments(const QStringList &arguments);

    // Takes the choice from a parser that has parsed normalized arguments and
    // from the value of T530_DEVICE. On a bad value returns false and says why.
    bool read(const QCommandLineParser &parser, const QString &deviceVariable, QString *error);

    bool isVirtual() const { return virtualDevice; }
    const VirtualOptions &virtualOptions() const { return options; }
    // A virtual controller that starts in DSP boot mode.
    void setBootMode();

    // A virtual controller on the given clock, or the libusb backend. None when the virtual
    // controller's state file cannot be used (in use by another program, not a state file): error says why.
    std::unique_ptr<UsbBackend> createBackend(Clock &clock, QString *error) const;

private:
    bool virtualDevice = false;
    VirtualOptions options;
};
