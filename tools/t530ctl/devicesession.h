#pragma once

#include "controllerinfo.h"
#include "devicechoice.h"
#include "outcome.h"
#include "realclock.h"

#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>

class Console;
class DeviceOptions;
class QEventLoop;
class TThread;
class UsbBackend;

// One run's link to the controller: the backend, the worker thread on it, and an event loop that
// waits for the worker's answers. Every log line of the worker goes to the console. When the link
// is lost, any wait ends with NoController.
class DeviceSession : public QObject
{
    Q_OBJECT

public:
    explicit DeviceSession(Console &console);
    ~DeviceSession() override;

    // Creates the backend and the worker on it; bootMode starts a virtual controller in DSP boot mode
    // (and implies the virtual controller). Fails when the virtual controller's state file cannot be used.
    Outcome open(const DeviceOptions &device, bool bootMode, int level);
    // Stops the worker after its current request, prints the log lines still on their way and keeps
    // the virtual controller's state; fails when that state could not be written.
    Outcome close();

    TThread &thread() { return *worker; }

    // Every attached controller; ask: each is opened in turn, asked for its identity and identifiers and
    // let go (else none is opened).
    Outcome listControllers(QList<ControllerInfo> *found, bool ask = true);
    // Settles which controller the run works with: the one named by --device (or T530_DEVICE), else the
    // only one attached. Several with none named, a named one that is absent, or one another program
    // holds, end the run here, before anything is sent to a controller (bootMode: the messages speak of
    // a controller in boot mode).
    Outcome selectController(bool bootMode = false);
    // Selects the controller and waits until the worker has opened the link and read its identity.
    Outcome connectController();
    // Runs the event loop until finish() is called, the link is lost, or timeoutMs passes (0: no limit).
    Outcome wait(int timeoutMs = 0, const Outcome &onTimeout = {});
    // Ends the current wait with this outcome; later calls until the next wait are ignored.
    void finish(const Outcome &outcome);
    // Lets the worker's signals in for a while without waiting for anything.
    void pause(int ms);

private:
    static constexpr int ConnectTimeoutMs = 5000;

    void linkChanged(bool on);

    Console &console;
    RealClock clock;
    DeviceChoice chosen;
    QString statePath;
    std::unique_ptr<UsbBackend> usb;
    std::unique_ptr<TThread> worker;
    QEventLoop *loop = nullptr;
    std::optional<Outcome> result;
    QTimer timer;
    bool connected = false;
    bool linkLost = false;
};
