#pragma once

#include <QtGlobal>

// A child window's code in the window table: type << 24 | id << 8 | index. The type selects the kind
// of window, the id the variant inside the type (named beside the catalog's rows, WindowCatalog), the index
// the instance.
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
