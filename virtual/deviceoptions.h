#pragma once

#include "devicechoice.h"
#include "virtualoptions.h"

#include <QString>
#include <QStringList>
#include <memory>

class Clock;
class QCommandLineParser;
class UsbBackend;
class VirtualController;

// Which controller a program talks to: the real one over libusb, or the
// virtual controller. Chosen by --virtual[=STATE], --virtual-model=LT|NT,
// --virtual-version=0xNNNN, or the environment variable T530_DEVICE=virtual.
// With several attached, --device=PATH|serial:SERIAL (or T530_DEVICE=PATH|serial:SERIAL
// for the real ones) names the one; --virtual-controllers=N puts N virtual ones on bus 0.
// --faults=SEED[,RATE] puts seeded transport faults between the program and
// either of them. The virtual controller can be made busy: --virtual-monitor-rate,
// --virtual-monitor-wave, --virtual-trace-rate, --virtual-trace-burst and
// --virtual-trace-odd.
// Uses QtCore only, so every program of the terminal can share it.
class DeviceOptions
{
public:
    // Share of transfers that go wrong with --faults=SEED and no rate.
    static constexpr double DefaultFaultRate = 0.02;
    static constexpr int MostVirtualControllers = 8;

    enum class HelpLanguage { English, Russian };
    // Adds the device options to a program's parser, described in that language.
    static void addOptions(QCommandLineParser &parser, HelpLanguage language = HelpLanguage::English);
    // QCommandLineParser knows no optional values; "--virtual=STATE" is
    // rewritten into "--virtual" and "--virtual-state=STATE" before parsing.
    static QStringList normalizedArguments(const QStringList &arguments);

    // Takes the choice from a parser that has parsed normalized arguments and
    // from the value of T530_DEVICE. On a bad value returns false and says why.
    bool read(const QCommandLineParser &parser, const QString &deviceVariable, QString *error);

    bool isVirtual() const { return virtualDevice; }
    // The controller named on the command line or in T530_DEVICE; any when none was named.
    const DeviceChoice &choice() const { return chosen; }
    int virtualControllers() const { return controllers; }
    const VirtualOptions &virtualOptions() const { return options; }
    // A virtual controller that starts in DSP boot mode.
    void setBootMode();
    bool hasFaults() const { return faulty; }
    quint32 faultSeed() const { return seed; }
    double faultRate() const { return rate; }

    // A virtual controller on the given clock (several on a virtual bus), or the libusb backend; behind
    // the fault wrapper with --faults; its device choice is the one named. None when the virtual
    // controller's state file cannot be used (in use by another program, not a state file): error says why.
    std::unique_ptr<UsbBackend> createBackend(Clock &clock, QString *error) const;
    // The virtual controller of a backend createBackend made, behind the fault wrapper or not; else none
    // (also for several on a bus: none of them keeps a state file).
    static VirtualController *virtualController(UsbBackend *backend);

private:
    bool readFaults(const QString &value, QString *error);
    bool readDevice(const QCommandLineParser &parser, const QString &deviceVariable, QString *error);

    bool virtualDevice = false;
    DeviceChoice chosen;
    int controllers = 1;
    VirtualOptions options;
    bool faulty = false;
    quint32 seed = 0;
    double rate = DefaultFaultRate;
};
