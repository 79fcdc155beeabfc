#include "ethernetmode.h"

#include "controllermodel.h"
#include "devicesettings.h"

namespace {
// T-530LT: port control register P1CR.
constexpr int P1cr = 12;
constexpr quint16 P1crAutoNegotiation = 1 << 7;
constexpr quint16 P1crForce100 = 1 << 6;
constexpr quint16 P1crForceFullDuplex = 1 << 5;
// Advertised modes: 10 half, 10 full, 100 half, 100 full.
constexpr quint16 P1crAdvertised = 0x000F;

// T-530NT: switch control register SWSCR1.
constexpr int Swscr1 = 2;
constexpr quint16 Swscr1AutoNegotiation = 1 << 13;
constexpr int Swscr1ModeShift = 11;

EthernetMode mode(bool fast, bool fullDuplex)
{
    return {true, fast, fullDuplex};
}

// The best mode both ends offer.
EthernetMode bestAdvertised(quint16 advertised)
{
    if (advertised & 8)
        return mode(true, true);
    if (advertised & 4)
        return mode(true, false);
    if (advertised & 2)
        return mode(false, true);
    if (advertised & 1)
        return mode(false, false);
    return {};
}

// Link mode 0..3: with auto-negotiation it names the modes offered, without it the forced mode.
EthernetMode fromModeId(int id, bool autoNegotiation)
{
    static constexpr quint16 Offered[4] = {0x3, 0xC, 0x5, 0xF};
    if (autoNegotiation)
        return bestAdvertised(Offered[id & 3]);
    return mode(id & 2, id & 1);
}
} // namespace

EthernetMode EthernetMode::negotiated(const DeviceSettings &settings, quint16 model)
{
    if (ControllerModel::isNT(model)) {
        const quint16 swscr1 = settings.phyRegister(Swscr1);
        return fromModeId(swscr1 >> Swscr1ModeShift & 3, swscr1 & Swscr1AutoNegotiation);
    }
    const quint16 p1cr = settings.phyRegister(P1cr);
    if (p1cr & P1crAutoNegotiation)
        return bestAdvertised(p1cr & P1crAdvertised);
    return mode(p1cr & P1crForce100, p1cr & P1crForceFullDuplex);
}

quint32 EthernetMode::flags() const
{
    if (!up)
        return 0;
    return 1u | (fast ? 2u : 0u) | (fullDuplex ? 4u : 0u);
}
