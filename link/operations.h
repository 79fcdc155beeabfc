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
// from the caller: LiveWrites names it and their channels.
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

// The live writes: settings the controller takes at once while an editor tests them, sent to the part's
// Id with Op Set; the channel says what the data are.
namespace LiveWrites {
constexpr quint8 Set = 0;

// The codec: one register write (a word, the register in its high byte) or the output amplifier's byte
// (a gain code or a modulation).
enum CodecChannel : quint8 { CodecRegister = 0, CodecAmplifier = 1 };
// The recorder: its level block (output selector 4's words) or its selector words.
enum RecorderChannel : quint8 { RecorderLevels = 0, RecorderSelector = 1 };
// The PHY's registers go as one block; a decoder's words go on the channel of its IP channel.
constexpr quint8 PhyRegisters = 0;
} // namespace LiveWrites
