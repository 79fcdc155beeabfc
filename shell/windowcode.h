#pragma once

#include "blockview.h"

#include <QtGlobal>
#include <optional>

// A child window's code in the window table: type << 24 | id << 8 | index. The type selects the kind
// of window, the id the variant inside the type, the index the instance.
class WindowCode
{
public:
    struct View
    {
        BlockView::Kind kind;
        int index;
        friend bool operator==(const View &, const View &) = default;
    };

    static constexpr quint32 make(quint8 type, quint8 id, quint8 index)
    {
        return quint32(type) << 24 | quint32(id) << 8 | index;
    }
    static constexpr quint8 type(quint32 code) { return quint8(code >> 24); }
    static constexpr quint8 id(quint32 code) { return quint8(code >> 8); }
    static constexpr quint8 index(quint32 code) { return quint8(code); }

    // The block view an editor window works on; none for the other windows.
    static std::optional<View> blockView(quint32 code);
};
