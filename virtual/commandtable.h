#pragma once

#include <QtGlobal>

// The controller's command table as its firmware knows it: the Id of each part and the Op of each
// command. It is written down here apart from the link's operations on purpose: the virtual controller
// stands for the device, so a wrong number on the link's side shows as a command the controller does
// not understand instead of both sides agreeing on it.
namespace CommandTable {
enum Id : quint16 {
    General = 0,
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

namespace Op {
// Op 0 of every part but the MCU, the trace and the monitor: settings taken at once.
constexpr quint8 LiveWrite = 0;

// General (the DSP).
constexpr quint8 FlashPassThrough = 1;
constexpr quint8 BufferSize = 2;
constexpr quint8 Identity = 3;
constexpr quint8 ResetDspCounters = 4;
constexpr quint8 DspCounters = 5;
constexpr quint8 McuLines = 6;
constexpr quint8 McuSerial = 7;

constexpr quint8 ResetEthernetCounters = 2;
constexpr quint8 EthernetCounters = 3;
constexpr quint8 ResetMcuCounters = 0;
constexpr quint8 McuCounters = 1;
// An IP channel's, a decoder's and a radio interface's counters.
constexpr quint8 ResetCounters = 1;
constexpr quint8 Counters = 2;

constexpr quint8 TraceSwitch = 0;
constexpr quint8 TraceFetch = 1;
constexpr quint8 MonitorOff = 0;
constexpr quint8 MonitorOn = 1;
} // namespace Op

// What the channel of a live write says its data are.
namespace LiveChannel {
constexpr quint8 CodecRegister = 0;
constexpr quint8 CodecAmplifier = 1;
constexpr quint8 RecorderLevels = 0;
constexpr quint8 RecorderSelector = 1;
} // namespace LiveChannel
} // namespace CommandTable
