#include "devicesession.h"

#include "console.h"
#include "deviceoptions.h"
#include "tthread.h"
#include "usbbackend.h"
#include "virtualcontroller.h"

#include <QCoreApplication>
#include <QEventLoop>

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

Outcome DeviceSession::connectController()
{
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
