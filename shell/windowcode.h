#pragma once

#include <QtGlobal>

// A child window's code in the window table: type << 24 | id << 8 | index. The type selects the kind
// of window, the id the variant inside the type, the index the instance.
class WindowCode
{
public:
    enum Type : quint8 {
        Task = 0,
        Net = 1,
        Radio = 2,
        Gpio = 3,
        Amp = 4,
        Record = 5,
        Report = 6,
        Monitor = 7,
        Info = 8,
        About = 9,
        Compare = 10,
    };

    static constexpr quint32 make(quint8 type, quint8 id, quint8 index)
    {
        return quint32(type) << 24 | quint32(id) << 8 | index;
    }
    static constexpr quint8 type(quint32 code) { return quint8(code >> 24); }
    static constexpr quint8 id(quint32 code) { return quint8(code >> 8); }
    static constexpr quint8 index(quint32 code) { return quint8(code); }
};

// The ids inside each type.
namespace TaskId {
enum : quint8 { Read = 0, Write = 1, LoadDsp = 2, LoadMcu = 3, LoadIdentifiers = 4 };
}
namespace NetId {
enum : quint8 { Link = 0, Mux = 1, Mac = 2, Phy = 3 };
}
namespace RadioId {
enum : quint8 {
    Codec = 0,
    Settings = 1,
    MicrophoneInput = 2,
    ReceiverOutput = 3,
    HeadsetOutput = 4,
    ReceiverInput = 5,
    MicrophoneOutput = 6,
    Encoder = 7,
    Decoder = 8,
};
}
namespace ReportId {
enum : quint8 { Controller = 0, Channel = 1, Radio = 2 };
}
namespace CompareId {
enum : quint8 { File = 0, Controller = 1 };
}
namespace MonitorId {
enum : quint8 { Input = 0, Output = 1, Trace = 2 };
}
