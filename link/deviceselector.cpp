/*
 * Picks which attached controller the link opens, by port, by processor serial or as the only one,
 * and describes controllers for a listing. probe opens a controller through its own UsbLink with
 * events that drop every message, asks its identity and serial number and closes it; glance only
 * asks the backend. pick remembers the port list it last reported so that the same several are
 * reported once.
 */
#include "deviceselector.h"

#include "linkevents.h"
#include "usbbackend.h"
#include "usblink.h"

#include <cerrno>

namespace {
// A probe keeps quiet: what it finds goes into the controller's description, not into the log.
class QuietEvents : public LinkEvents
{
public:
    void linkMessage(const QString &) override {}
    void linkConnected(bool) override {}
    void linkReadCount(quint32) override {}
};
} // namespace

DeviceSelector::DeviceSelector(UsbBackend &usb, Clock &clock, LinkEvents &events)
    : usb(usb), clock(clock), events(events)
{}

int DeviceSelector::pick()
{
    const int count = usb.scan();
    // With nothing attached the reported list is forgotten, so the same several attaching again
    // are reported anew.
    if (count <= 0) {
        told.clear();
        return -1;
    }
    const DeviceChoice choice = usb.deviceChoice();
    switch (choice.kind()) {
    case DeviceChoice::Kind::Port:
        // A port choice compares paths only; no controller is opened.
        for (int n = 0; n < count; ++n) {
            if (usb.portPath(n) == choice.value())
                return n;
        }
        // A chosen controller that is absent gives -1 with no message.
        return -1;
    case DeviceChoice::Kind::ProcessorSerial:
        // A serial choice opens each controller in turn until one identifies with that serial;
        // those that do not identify are passed over.
        for (int n = 0; n < count; ++n) {
            const ControllerInfo info = probe(n);
            if (info.identified && choice.matches(info.port, info.processorSerial()))
                return n;
        }
        return -1;
    case DeviceChoice::Kind::Any:
        break;
    }
    if (count == 1) {
        told.clear();
        return 0;
    }
    QStringList ports;
    for (int n = 0; n < count; ++n)
        ports << usb.portPath(n);
    // The message repeats only when the set or order of ports differs from the one last reported.
    if (ports != told) {
        told = ports;
        events.linkMessage(QStringLiteral("Подключено несколько контроллеров KORA T-530A (порты USB %1), "
                                          "ни один не выбран")
                               .arg(ports.join(QStringLiteral(", "))));
    }
    return -1;
}

ControllerInfo DeviceSelector::glance(int n)
{
    ControllerInfo info;
    info.port = usb.portPath(n);
    info.state = usb.heldElsewhere(n) ? ControllerInfo::State::Busy : ControllerInfo::State::Unasked;
    return info;
}

ControllerInfo DeviceSelector::probe(int n)
{
    ControllerInfo info;
    info.port = usb.portPath(n);
    QuietEvents quiet;
    UsbLink link(usb, clock, quiet);
    const int opened = link.openAt(n, UsbLink::NormalConfiguration);
    // The open's negative errno decides the state; any other failure to open or to answer leaves
    // the default state, Silent.
    if (opened == -EBUSY) {
        info.state = ControllerInfo::State::Busy;
        return info;
    }
    if (opened == -EACCES) {
        info.state = ControllerInfo::State::NoAccess;
        return info;
    }
    quint16 identity[7];
    if (opened == 0 && link.startUp() && link.identity(identity)) {
        info.state = ControllerInfo::State::Ready;
        info.identified = true;
        std::copy(std::begin(identity), std::end(identity), info.identity.begin());
        info.serialNumber = link.serialNumber();
    }
    // The link is closed on every path past the open, whether it answered or not.
    link.close();
    return info;
}
