/*
 * Registers the device options on a program's QCommandLineParser, reads them back into one
 * DeviceOptions value, and builds the matching USB backend from that value. The calls go in order:
 * addOptions on the parser, normalizedArguments on the raw arguments before parsing, read with the
 * parsed result and the T530_DEVICE value, then createBackend, with setBootMode before it if
 * wanted. read fills the private fields: virtual or real, device choice, controller count, virtual
 * options, and fault seed and rate. createBackend reads only those fields.
 */
#include "deviceoptions.h"

#include "controllermodel.h"
#include "faultybackend.h"
#include "libusbbackend.h"
#include "tdev.h"
#include "virtualbus.h"
#include "virtualcontroller.h"

#include <QCommandLineParser>

namespace {
// Option names without the leading dashes; error texts and the --virtual= rewrite add them.
const QString VirtualName = QStringLiteral("virtual");
const QString StateName = QStringLiteral("virtual-state");
const QString ModelName = QStringLiteral("virtual-model");
const QString VersionName = QStringLiteral("virtual-version");
const QString FaultsName = QStringLiteral("faults");
const QString MonitorRateName = QStringLiteral("virtual-monitor-rate");
const QString MonitorWaveName = QStringLiteral("virtual-monitor-wave");
const QString TraceRateName = QStringLiteral("virtual-trace-rate");
const QString TraceBurstName = QStringLiteral("virtual-trace-burst");
const QString TraceOddName = QStringLiteral("virtual-trace-odd");
const QString DeviceName = QStringLiteral("device");
const QString ControllersName = QStringLiteral("virtual-controllers");
// Bounds of the monitor and trace frame rates; HighestRate also caps the odd-frame period of
// --virtual-trace-odd.
constexpr int LowestRate = 50;
constexpr int HighestRate = 10000;
constexpr int LongestBurst = 1000;

// A whole number in [low, high] from an option, or false with the reason.
bool readNumber(const QCommandLineParser &parser, const QString &name, int low, int high, int *value, QString *error)
{
    // An option that was not given leaves *value untouched, so whatever default the caller put
    // there stands.
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    // toInt in base 10 fails on "", "2.5" or "1e3", leaving ok false.
    const int number = parser.value(name).toInt(&ok);
    // Unparsable and out-of-range values get the same message; e.g. --virtual-trace-burst=0 with
    // bounds 1 to 1000 reports "must be a whole number from 1 to 1000, not "0"".
    if (!ok || number < low || number > high) {
        *error = QStringLiteral("--%1 must be a whole number from %2 to %3, not \"%4\"")
                     .arg(name)
                     .arg(low)
                     .arg(high)
                     .arg(parser.value(name));
        return false;
    }
    *value = number;
    return true;
}
} // namespace

void DeviceOptions::addOptions(QCommandLineParser &parser, HelpLanguage language)
{
    // Each option's description in English (t530ctl, its manual page) and in Russian (the terminal).
    const bool russian = language == HelpLanguage::Russian;
    // Both texts are UTF-8 literals; only the one for the chosen language is turned into a
    // QString.
    const auto text = [russian](const char *english, const char *inRussian) {
        return QString::fromUtf8(russian ? inRussian : english);
    };
    parser.addOption(QCommandLineOption(
        VirtualName, text("Use the virtual controller instead of USB (also T530_DEVICE=virtual). "
                          "--virtual=STATE keeps its flash memories in the file STATE between runs.",
                          "Работать с виртуальным контроллером вместо USB (также T530_DEVICE=virtual). "
                          "--virtual=STATE хранит его флеш-память в файле STATE между запусками.")));
    parser.addOption(QCommandLineOption(
        DeviceName,
        text("The controller to work with when several are attached: its USB port path BUS-PORT[.PORT...] "
             "(stable for a place on a fixture; 't530ctl list' shows them) or serial:PROCESSOR_SERIAL. "
             "T530_DEVICE=PATH does the same.",
             "Контроллер, с которым работать, когда подключено несколько: путь его порта USB "
             "ШИНА-ПОРТ[.ПОРТ...] (постоянный для места на стенде; их показывает 't530ctl list') или "
             "serial:СЕРИЙНЫЙ_НОМЕР_ПРОЦЕССОРА. То же делает T530_DEVICE=ПУТЬ."),
        QStringLiteral("PATH|serial:SERIAL")));
    // The bound in the text comes from MostVirtualControllers, so the help in both languages
    // follows that constant.
    parser.addOption(QCommandLineOption(
        ControllersName,
        text("Put N virtual controllers on the virtual bus 0, at ports 0-1 to 0-N, with serial numbers 1 "
             "to N (implies --virtual; 1 to %1, default 1; not with --virtual=STATE).",
             "N виртуальных контроллеров на виртуальной шине 0, на портах от 0-1 до 0-N, с серийными "
             "номерами от 1 до N (включает --virtual; от 1 до %1, по умолчанию 1; не вместе с --virtual=STATE).")
            .arg(MostVirtualControllers),
        QStringLiteral("N")));
    // The state file's own option, hidden from help: users write --virtual=STATE, and
    // normalizedArguments turns that into this option.
    QCommandLineOption state(StateName,
                             text("File that keeps the virtual controller's state.",
                                  "Файл, в котором хранится состояние виртуального контроллера."),
                             QStringLiteral("STATE"));
    state.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(state);
    parser.addOption(QCommandLineOption(ModelName,
                                        text("Model of the virtual controller: LT or NT (default LT).",
                                             "Модель виртуального контроллера: LT или NT (по умолчанию LT)."),
                                        QStringLiteral("LT|NT")));
    parser.addOption(
        QCommandLineOption(VersionName,
                           text("Software version the virtual controller reports (default 0x0104).",
                                "Версия ПО, которую сообщает виртуальный контроллер (по умолчанию 0x0104)."),
                           QStringLiteral("0xNNNN")));
    parser.addOption(QCommandLineOption(
        FaultsName,
        text("Seeded transport faults between the program and the controller, real or virtual: failed, "
             "short, empty, timed-out and slow transfers, RATE of them (default 0.02). The same SEED "
             "and the same traffic give the same faults.",
             "Сбои передачи между программой и контроллером, настоящим или виртуальным, от зерна SEED: "
             "неудачные, короткие, пустые, просроченные и медленные передачи, доля RATE из них (по "
             "умолчанию 0.02). Одно и то же зерно при одном и том же обмене дает те же сбои."),
        QStringLiteral("SEED[,RATE]")));
    parser.addOption(QCommandLineOption(
        MonitorRateName,
        text("Monitor frames a second on each channel of the virtual controller, 50 to 10000 (default: 8000 "
             "samples a second).",
             "Кадров монитора в секунду на каждом канале виртуального контроллера, от 50 до 10000 (по "
             "умолчанию 8000 отсчетов в секунду)."),
        QStringLiteral("N")));
    parser.addOption(QCommandLineOption(
        MonitorWaveName,
        text("Monitor signals of the virtual controller: tone (test tones through the levels set, default), "
             "full (full-scale square waves down to -2^31), sine (a plain 1000 Hz sine at half scale) or count "
             "(each sample's high half counts the samples, to find gaps).",
             "Сигналы монитора виртуального контроллера: tone (испытательные тона через заданные уровни, по "
             "умолчанию), full (меандр во всю шкалу, до -2^31), sine (синус 1000 Гц в половину шкалы) или count "
             "(старшая половина каждого отсчета считает отсчеты, чтобы найти пропуски)."),
        QStringLiteral("tone|full|sine|count")));
    parser.addOption(QCommandLineOption(
        TraceRateName,
        text("Trace frames a second of the virtual controller, 50 to 10000 (default 50).",
             "Кадров трассировки в секунду у виртуального контроллера, от 50 до 10000 (по умолчанию 50)."),
        QStringLiteral("N")));
    parser.addOption(QCommandLineOption(
        TraceBurstName,
        text("Trace frames the virtual controller captures together, 1 to 1000 (default 1).",
             "Кадров трассировки, которые виртуальный контроллер захватывает вместе, от 1 до 1000 (по "
             "умолчанию 1)."),
        QStringLiteral("N")));
    parser.addOption(QCommandLineOption(
        TraceOddName,
        text("Every N-th trace frame of the virtual controller is odd: its channel number only, an unknown "
             "channel, or longer than 1024 bytes (default 0: none).",
             "Каждый N-й кадр трассировки виртуального контроллера необычен: только номер канала, "
             "неизвестный канал или длиннее 1024 байт (по умолчанию 0: ни один)."),
        QStringLiteral("N")));
}

// Example: "--virtual=flash.bin" becomes "--virtual" and "--virtual-state=flash.bin"; a bare
// "--virtual" and every other argument pass through unchanged and in order. "--virtual=" becomes
// an empty state value, which read later refuses.
QStringList DeviceOptions::normalizedArguments(const QStringList &arguments)
{
    const QString prefix = "--" + VirtualName + "=";
    QStringList result;
    for (const QString &argument : arguments) {
        if (argument.startsWith(prefix)) {
            result << "--" + VirtualName << "--" + StateName + "=" + argument.mid(prefix.size());
        } else {
            result << argument;
        }
    }
    return result;
}

// Fills the fields from the environment value first, then from the parser; it stops at the first
// bad value with *error set, and options after that one are not read.
bool DeviceOptions::read(const QCommandLineParser &parser, const QString &deviceVariable, QString *error)
{
    // Runs first because it sets virtualDevice from T530_DEVICE; the loop below can only turn it
    // on, never off.
    if (!readDevice(parser, deviceVariable, error))
        return false;
    // Any virtual-only option implies the virtual controller; --faults and --device are not in the
    // list, since they apply to real controllers too.
    for (const QString &name : {VirtualName, StateName, ModelName, VersionName, MonitorRateName, MonitorWaveName,
                                TraceRateName, TraceBurstName, TraceOddName, ControllersName})
        virtualDevice = virtualDevice || parser.isSet(name);
    // Defaults are restored on each call, so a second read on the same object does not keep the
    // first one's virtual options or count.
    options = VirtualOptions();
    controllers = 1;
    if (!readNumber(parser, ControllersName, 1, MostVirtualControllers, &controllers, error))
        return false;
    // The state file holds one controller's flash, so it is refused with more than one;
    // --virtual-controllers=1 with a state file passes.
    if (controllers > 1 && parser.isSet(StateName)) {
        *error = QStringLiteral("--virtual=STATE keeps the flash of one virtual controller; it does not go with "
                                "--virtual-controllers");
        return false;
    }
    // The fault seed and rate are parsed, and later used by createBackend, only when --faults is
    // given.
    faulty = parser.isSet(FaultsName);
    if (faulty && !readFaults(parser.value(FaultsName), error))
        return false;
    if (parser.isSet(StateName)) {
        options.statePath = parser.value(StateName);
        // An empty name comes from "--virtual=" after normalizedArguments.
        if (options.statePath.isEmpty()) {
            *error = QStringLiteral("--virtual=STATE needs a file name");
            return false;
        }
    }
    if (parser.isSet(ModelName)) {
        // A zero from fromName is taken as an unknown model name.
        const quint16 model = ControllerModel::fromName(parser.value(ModelName));
        if (model) {
            options.model = model;
        } else {
            *error = QStringLiteral("--virtual-model must be LT or NT, not \"%1\"").arg(parser.value(ModelName));
            return false;
        }
    }
    if (parser.isSet(VersionName)) {
        // Hexadecimal only: a leading zero must not silently turn into octal.
        const QString text = parser.value(VersionName);
        // Example: "0x0104" gives 0x104 and "0X1ff" gives 0x1FF; "0104" fails the prefix test and
        // "0x10000" fails the range test.
        bool ok = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
        const uint version = ok ? text.mid(2).toUInt(&ok, 16) : 0;
        if (!ok || version > 0xFFFF) {
            *error = QStringLiteral("--virtual-version must be hexadecimal with 0x, up to 0xFFFF, not \"%1\"")
                         .arg(parser.value(VersionName));
            return false;
        }
        options.version = quint16(version);
    }
    if (parser.isSet(MonitorWaveName)) {
        // Lower-cased first, so "Sine" or "COUNT" are accepted.
        const QString wave = parser.value(MonitorWaveName).toLower();
        if (wave == QLatin1String("tone")) {
            options.monitorWave = MonitorSource::Wave::Tone;
        } else if (wave == QLatin1String("full")) {
            options.monitorWave = MonitorSource::Wave::FullScale;
        } else if (wave == QLatin1String("sine")) {
            options.monitorWave = MonitorSource::Wave::Sine;
        } else if (wave == QLatin1String("count")) {
            options.monitorWave = MonitorSource::Wave::Count;
        } else {
            *error = QStringLiteral("--virtual-monitor-wave must be tone, full, sine or count, not \"%1\"")
                         .arg(parser.value(MonitorWaveName));
            return false;
        }
    }
    // Evaluated left to right with &&, so the first bad number sets *error and the rest are not
    // read; options not given keep the VirtualOptions defaults.
    return readNumber(parser, MonitorRateName, LowestRate, HighestRate, &options.monitorFrameRate, error) &&
           readNumber(parser, TraceRateName, LowestRate, HighestRate, &options.traceFrameRate, error) &&
           readNumber(parser, TraceBurstName, 1, LongestBurst, &options.traceBurst, error) &&
           readNumber(parser, TraceOddName, 0, HighestRate, &options.traceOddEvery, error);
}

// T530_DEVICE is read first, then --device: when both name a controller, the second parse
// overwrites chosen, so the command line wins.
bool DeviceOptions::readDevice(const QCommandLineParser &parser, const QString &deviceVariable, QString *error)
{
    // Leading and trailing blanks are dropped, and "virtual" in any case selects the virtual
    // controller. An empty value or "usb" leaves chosen at its default, which choice() reports as
    // any controller.
    const QString device = deviceVariable.trimmed();
    virtualDevice = device.compare(VirtualName, Qt::CaseInsensitive) == 0;
    chosen = DeviceChoice();
    // Only values other than empty, "virtual" and "usb" are parsed as a port path or serial:. The
    // parser's own reason is dropped for a message that names T530_DEVICE and quotes the untrimmed
    // value.
    if (!device.isEmpty() && !virtualDevice && device.compare(QLatin1String("usb"), Qt::CaseInsensitive) != 0) {
        QString reason;
        if (!DeviceChoice::parse(device, &chosen, &reason)) {
            *error = QStringLiteral("T530_DEVICE must be \"virtual\", \"usb\", a USB port path or "
                                    "serial:PROCESSOR_SERIAL, not \"%1\"")
                         .arg(deviceVariable);
            return false;
        }
    }
    // Here the parser's reason is kept, with "--device: " put in front of what DeviceChoice::parse
    // wrote.
    if (parser.isSet(DeviceName) && !DeviceChoice::parse(parser.value(DeviceName), &chosen, error)) {
        *error = QStringLiteral("--device: ") + *error;
        return false;
    }
    return true;
}

// Examples: "42" gives seed 42 and rate 0.02, and "42,0.1" gives rate 0.1. "42,1.5" and "1,2,3"
// fail, and so do "-1" and "", because toUInt rejects them.
bool DeviceOptions::readFaults(const QString &value, QString *error)
{
    const QStringList parts = value.split(u',');
    bool ok = parts.size() <= 2;
    if (ok)
        seed = parts[0].toUInt(&ok);
    // The rate goes back to the default before each parse, so a rate from an earlier call does not
    // carry over when only SEED is given.
    rate = DefaultFaultRate;
    if (ok && parts.size() == 2) {
        // The C locale's dot, whatever the user's locale.
        rate = parts[1].toDouble(&ok);
        ok = ok && rate >= 0 && rate <= 1;
    }
    if (!ok)
        *error = QStringLiteral("--faults must be SEED[,RATE] with a whole SEED and a RATE from 0 to 1, not \"%1\"")
                     .arg(value);
    return ok;
}

// Takes effect only through createBackend, which copies options, so it must be called before the
// backend is created.
void DeviceOptions::setBootMode()
{
    virtualDevice = true;
    options.bootMode = true;
}

VirtualController *DeviceOptions::virtualController(UsbBackend *backend)
{
    // Unwraps one fault wrapper; qobject_cast yields null for a backend that is not of the
    // requested type, so a libusb backend gives null.
    if (auto *faulty = qobject_cast<FaultyBackend *>(backend))
        backend = &faulty->wrapped();
    return qobject_cast<VirtualController *>(backend);
}

// Chooses by the fields read set: several virtual controllers on a bus, one virtual controller, or
// libusb. The fault wrapper then goes around whichever was made.
std::unique_ptr<UsbBackend> DeviceOptions::createBackend(Clock &clock, QString *error) const
{
    std::unique_ptr<UsbBackend> backend;
    if (virtualDevice && controllers > 1) {
        auto bus = std::make_unique<VirtualBus>();
        // Each unit gets its own copy of the options, with serial n and port "0-n"; e.g. with 3
        // controllers, ports 0-1, 0-2 and 0-3 and serials 1 to 3. No state error is checked here,
        // as read refuses a state file with more than one controller.
        for (int n = 1; n <= controllers; ++n) {
            VirtualOptions unit = options;
            unit.serialNumber = quint16(n);
            unit.portPath = QStringLiteral("0-%1").arg(n);
            bus->attach(std::make_unique<VirtualController>(clock, unit));
        }
        backend = std::move(bus);
    } else if (virtualDevice) {
        auto controller = std::make_unique<VirtualController>(clock, options);
        // A state file that cannot be used makes the whole call fail, with a null result and the
        // controller's own message.
        if (!controller->stateError().isEmpty()) {
            *error = controller->stateError();
            return nullptr;
        }
        backend = std::move(controller);
    } else {
        backend = std::make_unique<LibusbBackend>();
    }
    if (faulty) {
        auto wrapped = std::make_unique<FaultyBackend>(std::move(backend), clock, seed);
        // evenRates builds the wrapper's per-kind rates from the single RATE.
        wrapped->setRates(FaultyBackend::evenRates(rate));
        backend = std::move(wrapped);
    }
    // Set on the outermost backend, which is the fault wrapper when --faults is on.
    backend->setDeviceChoice(chosen);
    return backend;
}
