#pragma once

#include <QtGlobal>

class DeviceSettings;

// The Ethernet link the controller's PHY settles on with its register settings,
// against a partner that offers every mode.
struct EthernetMode
{
    bool up = false;
    bool fast = false;
    bool fullDuplex = false;

    static EthernetMode negotiated(const DeviceSettings &settings, quint16 model);
    // The flags word of the Ethernet counters block.
    quint32 flags() const;
};
