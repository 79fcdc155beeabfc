#pragma once

#include <QList>

// Which access level may do what. The device tree, the windows, the worker and t530ctl all ask
// here, so a level's rights are written down once.
class AccessLevel
{
public:
    // The levels in use: the user level after start, the service levels a service code selects, and
    // the editors' defaults mode, which is never a level the terminal runs at.
    enum Level : quint8 {
        Defaults = 0,
        User = 1,
        Firmware = 2,
        Plate = 3,
        Network = 4,
        Sniffer = 5,
        Gains = 6,
        Root = 10,
    };

    enum Right {
        // The DSP and MCU firmware loads (tree tasks, the load action).
        LoadFirmware,
        // The identifiers load, and editing serial number, date and MAC address.
        WriteIdentifiers,
        // The trace window.
        Trace,
        // The encoder's noise gains.
        TuneEncoder,
        // The Ethernet driver's additional settings.
        TunePhy,
        // The register-level windows and choices: MAC, codec registers, the radio interface types
        // without a page of their own, every column of the channel matrix.
        EditHardware,
        // The worker's packet-by-packet log.
        LogPackets,
        // A configuration written to a controller running another software version.
        WriteOtherVersion,
    };

    // The levels the terminal runs at, in ascending order.
    static const QList<int> &levels();
    static bool may(int level, Right right);
    // The levels of levels() that have a right.
    static QList<int> levelsWith(Right right);
};
