#pragma once

#include <QtGlobal>

// One request of the controller's packet protocol: the packet's Id (which part of the controller
// answers) and Op (what it does).
struct PacketOp
{
    quint16 id;
    quint8 op;
};

// The packet Ids of the controller's parts.
namespace PacketId {
enum : quint16 {
    Dsp = 0,
    Ethernet = 1,
    Phy = 2,
    Channel = 3,
    Mcu = 5,
    Radio = 6,
    Decoder = 8,
    Trace = 9,
    Monitor = 10,
    Codec = 11,
    Recorder = 12,
};

// Counter blocks of these parts hold 32-bit values, high half first on the wire.
constexpr bool carries32Bit(quint16 id)
{
    return id == Dsp || id == Ethernet || id == Channel || id == Mcu || id == Decoder;
}
} // namespace PacketId

// Every operation the terminal sends. The live writes (Phy, Decoder, Codec, Recorder) take their Op
// from the caller.
namespace Operations {
constexpr PacketOp FlashPassThrough{PacketId::Dsp, 1};
constexpr PacketOp StartUp{PacketId::Dsp, 2};
constexpr PacketOp Identity{PacketId::Dsp, 3};
constexpr PacketOp McuLines{PacketId::Dsp, 6};
constexpr PacketOp McuPassThrough{PacketId::Dsp, 7};

// The general counters reset in three steps.
constexpr PacketOp ResetDspCounters{PacketId::Dsp, 4};
constexpr PacketOp ResetMcuCounters{PacketId::Mcu, 0};
constexpr PacketOp ResetEthernetCounters{PacketId::Ethernet, 2};
constexpr PacketOp ResetChannelCounters{PacketId::Channel, 1};
constexpr PacketOp ResetDecoderCounters{PacketId::Decoder, 1};
constexpr PacketOp ResetRadioCounters{PacketId::Radio, 1};

constexpr PacketOp DspCounters{PacketId::Dsp, 5};
constexpr PacketOp McuCounters{PacketId::Mcu, 1};
constexpr PacketOp EthernetCounters{PacketId::Ethernet, 3};
constexpr PacketOp ChannelCounters{PacketId::Channel, 2};
constexpr PacketOp DecoderCounters{PacketId::Decoder, 2};
constexpr PacketOp RadioState{PacketId::Radio, 2};

constexpr PacketOp TraceSwitch{PacketId::Trace, 0};
constexpr PacketOp TraceFetch{PacketId::Trace, 1};
constexpr PacketOp MonitorOn{PacketId::Monitor, 1};
constexpr PacketOp MonitorOff{PacketId::Monitor, 0};
} // namespace Operations
