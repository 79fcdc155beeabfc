#include "devicesession.h"

#include "console.h"
#include "controllertable.h"
#include "deviceoptions.h"
#include "tthread.h"
#include "usbbackend.h"
#include "virtualcontroller.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>

namespace {
const QString LinkLost = QStringLiteral("the link to the controller was lost");
} // namespace

DeviceSession::DeviceSession(Console &console) : console(console)
{
    timer.setSingleShot(true);
}

DeviceSession::~DeviceSession()
{
    close();
}

Outcome DeviceSession::open(const DeviceOptions &options, bool bootMode, int level)
{
    DeviceOptions device = options;
    if (bootMode)
        device.setBootMode();
    QString error;
    usb = device.createBackend(clock, &error);
    if (!usb)
        return Outcome::usageError(error);
    if (device.hasFaults())
        console.note(QStringLiteral("Transport faults on: seed %1, rate %2")
                         .arg(device.faultSeed())
                         .arg(QString::number(device.faultRate())));
    statePath = device.virtualOptions().statePath;
    chosen = device.choice();
    worker = std::make_unique<TThread>(usb.get(), &clock);
    connect(worker.get(), &TThread::mes, this, [this](const QString &text) { this->console.log(text); });
    connect(worker.get(), &TThread::conn, this, &DeviceSession::linkChanged);
    worker->setLevel(quint8(level));
    // Served at once; waiting keeps the end of this run apart from the end of the presence check.
    worker->wait();
    return Outcome::success();
}

Outcome DeviceSession::close()
{
    if (!worker)
        return Outcome::success();
    worker->stopDev();
    worker->wait();
    QCoreApplication::sendPostedEvents(this);
    console.endProgress();
    worker.reset();
    VirtualController *controller = DeviceOptions::virtualController(usb.get());
    if (controller && !controller->saveState()) {
        return Outcome::usageError(
            QStringLiteral("the virtual controller's state could not be written to %1; the changes of this run "
                           "are lost")
                .arg(statePath));
    }
    return Outcome::success();
}

Outcome DeviceSession::listControllers(QList<ControllerInfo> *found, bool ask)
{
    QObject scope;
    connect(worker.get(), &TThread::devListed, &scope, [this, found](const QList<ControllerInfo> &controllers) {
        *found = controllers;
        finish(Outcome::success());
    });
    worker->listDev(ask);
    const Outcome outcome = wait();
    // The list was the worker's only request: once it has ended, a later wait on its end is not met
    // by this one.
    worker->wait();
    return outcome;
}

Outcome DeviceSession::selectController(bool bootMode)
{
    // Only a processor serial needs the controllers to be asked; the others are named by their ports.
    QList<ControllerInfo> found;
    Outcome outcome = listControllers(&found, chosen.kind() == DeviceChoice::Kind::ProcessorSerial);
    if (!outcome.ok())
        return outcome;
    const ControllerInfo *target = nullptr;
    if (chosen.isAny()) {
        if (found.isEmpty()) {
            return Outcome::noController(bootMode ? QStringLiteral("no controller in boot mode found")
                                                  : QStringLiteral("no controller found"));
        }
        if (found.size() > 1) {
            // Which one is for the user to say; the list, with what each controller is, helps to say it.
            outcome = listControllers(&found);
            if (!outcome.ok())
                return outcome;
            for (const QString &line : ControllerTable::lines(found))
                console.note(line);
            return Outcome::usageError(
                QStringLiteral("%1 controllers are attached and none is chosen; name one with --device=PATH (a port "
                               "path above) or --device=serial:PROCESSOR_SERIAL")
                    .arg(found.size()));
        }
        target = &found.constFirst();
    } else {
        for (const ControllerInfo &info : std::as_const(found)) {
            if (chosen.matches(info.port, info.processorSerial()))
                target = &info;
        }
        if (!target && chosen.kind() == DeviceChoice::Kind::Port)
            return Outcome::noController(QStringLiteral("no controller at USB port %1").arg(chosen.value()));
        if (!target) {
            // A controller another program holds cannot be asked for its serial.
            const auto busy = std::count_if(found.cbegin(), found.cend(), [](const ControllerInfo &info) {
                return info.state == ControllerInfo::State::Busy;
            });
            const QString unasked =
                busy == 0 ? QString() : QStringLiteral(" (%1 in use by another program could not be asked)").arg(busy);
            return Outcome::noController(
                QStringLiteral("no controller with processor serial %1%2").arg(chosen.value(), unasked));
        }
    }
    if (!target->choosable()) {
        return Outcome::noController(QStringLiteral("the controller at USB port %1: %2")
                                         .arg(target->port, ControllerTable::stateText(target->state)));
    }
    // The port found, not the name given: a controller plugged in meanwhile cannot take its place.
    usb->setDeviceChoice(DeviceChoice::port(target->port));
    return Outcome::success();
}

Outcome DeviceSession::connectController()
{
    const Outcome selected = selectController();
    if (!selected.ok())
        return selected;
    // The presence check is the worker's only request now, so the worker ends right after it:
    // by then it has announced the controller and read its identity, or found none.
    const QMetaObject::Connection done = connect(worker.get(), &QThread::finished, this, [this] {
        finish(connected ? Outcome::success() : Outcome::noController(QStringLiteral("no controller found")));
    });
    worker->checkDev();
    const Outcome outcome =
        wait(ConnectTimeoutMs, Outcome::noController(QStringLiteral("no controller answered in time")));
    disconnect(done);
    return outcome;
}

Outcome DeviceSession::wait(int timeoutMs, const Outcome &onTimeout)
{
    if (linkLost)
        return Outcome::noController(LinkLost);
    QEventLoop events;
    loop = &events;
    result.reset();
    QMetaObject::Connection expiry;
    if (timeoutMs > 0) {
        expiry = connect(&timer, &QTimer::timeout, this, [this, onTimeout] { finish(onTimeout); });
        timer.start(timeoutMs);
    }
    events.exec();
    timer.stop();
    disconnect(expiry);
    loop = nullptr;
    return *result;
}

void DeviceSession::finish(const Outcome &outcome)
{
    if (!loop || result)
        return;
    result = outcome;
    loop->quit();
}

void DeviceSession::pause(int ms)
{
    QEventLoop events;
    QTimer::singleShot(ms, &events, &QEventLoop::quit);
    events.exec();
}

void DeviceSession::linkChanged(bool on)
{
    if (on) {
        connected = true;
        return;
    }
    if (connected)
        linkLost = true;
    connected = false;
    finish(Outcome::noController(LinkLost));
}
