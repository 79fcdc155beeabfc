#include "deviceoptions.h"

#include "faultybackend.h"
#include "libusbbackend.h"
#include "tdev.h"
#include "virtualcontroller.h"

#include <QCommandLineParser>

namespace {
const QString VirtualName = QStringLiteral("virtual");
const QString StateName = QStringLiteral("virtual-state");
const QString ModelName = QStringLiteral("virtual-model");
const QString VersionName = QStringLiteral("virtual-version");
const QString FaultsName = QStringLiteral("faults");
} // namespace

void DeviceOptions::addOptions(QCommandLineParser &parser)
{
    parser.addOption(QCommandLineOption(
        VirtualName, QStringLiteral("Use the virtual controller instead of USB (also T530_DEVICE=virtual). "
                                    "--virtual=STATE keeps its flash memories in the file STATE between runs.")));
    QCommandLineOption state(StateName, QStringLiteral("File that keeps the virtual controller's state."),
                             QStringLiteral("STATE"));
    state.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(state);
    parser.addOption(QCommandLineOption(
        ModelName, QStringLiteral("Model of the virtual controller: LT or NT (default LT)."), QStringLiteral("LT|NT")));
    parser.addOption(QCommandLineOption(
        VersionName, QStringLiteral("Software version the virtual controller reports (default 0x0104)."),
        QStringLiteral("0xNNNN")));
    parser.addOption(QCommandLineOption(
        FaultsName,
        QStringLiteral("Seeded transport faults between the program and the controller, real or virtual: failed, "
                       "short, empty, timed-out and slow transfers, RATE of them (default 0.02). The same SEED "
                       "and the same traffic give the same faults."),
        QStringLiteral("SEED[,RATE]")));
}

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

bool DeviceOptions::read(const QCommandLineParser &parser, const QString &deviceVariable, QString *error)
{
    const QString device = deviceVariable.trimmed().toLower();
    if (!device.isEmpty() && device != VirtualName && device != QLatin1String("usb")) {
        *error = QStringLiteral("T530_DEVICE must be \"virtual\" or \"usb\", not \"%1\"").arg(deviceVariable);
        return false;
    }
    virtualDevice = device == VirtualName || parser.isSet(VirtualName) || parser.isSet(StateName) ||
                    parser.isSet(ModelName) || parser.isSet(VersionName);
    options = VirtualOptions();
    faulty = parser.isSet(FaultsName);
    if (faulty && !readFaults(parser.value(FaultsName), error))
        return false;
    if (parser.isSet(StateName)) {
        options.statePath = parser.value(StateName);
        if (options.statePath.isEmpty()) {
            *error = QStringLiteral("--virtual=STATE needs a file name");
            return false;
        }
    }
    if (parser.isSet(ModelName)) {
        const QString model = parser.value(ModelName).toUpper();
        if (model == QLatin1String("LT")) {
            options.model = TDev::ModelLT;
        } else if (model == QLatin1String("NT")) {
            options.model = TDev::ModelNT;
        } else {
            *error = QStringLiteral("--virtual-model must be LT or NT, not \"%1\"").arg(parser.value(ModelName));
            return false;
        }
    }
    if (parser.isSet(VersionName)) {
        // Hexadecimal only: a leading zero must not silently turn into octal.
        const QString text = parser.value(VersionName);
        bool ok = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
        const uint version = ok ? text.mid(2).toUInt(&ok, 16) : 0;
        if (!ok || version > 0xFFFF) {
            *error = QStringLiteral("--virtual-version must be hexadecimal with 0x, up to 0xFFFF, not \"%1\"")
                         .arg(parser.value(VersionName));
            return false;
        }
        options.version = quint16(version);
    }
    return true;
}

bool DeviceOptions::readFaults(const QString &value, QString *error)
{
    const QStringList parts = value.split(u',');
    bool ok = parts.size() <= 2;
    if (ok)
        seed = parts[0].toUInt(&ok);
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

void DeviceOptions::setBootMode()
{
    virtualDevice = true;
    options.bootMode = true;
}

VirtualController *DeviceOptions::virtualController(UsbBackend *backend)
{
    if (auto *faulty = qobject_cast<FaultyBackend *>(backend))
        backend = &faulty->wrapped();
    return qobject_cast<VirtualController *>(backend);
}

std::unique_ptr<UsbBackend> DeviceOptions::createBackend(Clock &clock, QString *error) const
{
    std::unique_ptr<UsbBackend> backend;
    if (virtualDevice) {
        auto controller = std::make_unique<VirtualController>(clock, options);
        if (!controller->stateError().isEmpty()) {
            *error = controller->stateError();
            return nullptr;
        }
        backend = std::move(controller);
    } else {
        backend = std::make_unique<LibusbBackend>();
    }
    if (!faulty)
        return backend;
    auto wrapped = std::make_unique<FaultyBackend>(std::move(backend), clock, seed);
    wrapped->setRates(FaultyBackend::evenRates(rate));
    return wrapped;
}
