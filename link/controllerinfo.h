#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <array>
#include <optional>

// One attached controller as an enumeration found it: its USB port path and, when it was asked, its
// identity and the serial number from its identifiers block.
struct ControllerInfo
{
    enum class State {
        // Opened, answered and let go again: free to be chosen.
        Ready,
        // The controller this program's link is open on.
        Connected,
        // Another program holds it.
        Busy,
        // The device node may not be opened (the udev rule is missing).
        NoAccess,
        // Opened, but it did not answer as a T-530 controller (another product string, no identity).
        Silent,
        // Free as far as anyone knows, not asked for its identity: the enumeration was told not to ask,
        // or the link is open on another controller (one device is open at a time).
        Unasked,
    };

    QString port;
    State state = State::Silent;
    // Whether it told its identity: model, software version, processor serial (four words), processor id.
    bool identified = false;
    std::array<quint16, 7> identity{};
    // From the identifiers block, when it could be read.
    std::optional<quint16> serialNumber;

    // Whether a program may ask to open it.
    bool choosable() const { return state == State::Ready || state == State::Connected || state == State::Unasked; }
    // Empty when not identified.
    QString model() const;
    QString version() const;
    QString processorSerial() const;
    QString serialNumberText() const;
};

Q_DECLARE_METATYPE(ControllerInfo)
