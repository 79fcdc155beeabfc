/*
 * Maps a window code to the block view its editor edits. The type picks the family, the id picks
 * the block inside it, and the index picks the instance. Blocks that exist only once take index 0.
 * Each result is checked against BlockView::isValid before it is returned.
 */
#include "windowcode.h"

namespace {
// Ids 2 and 5 both give the input block of the code's index, and ids 3 and 6 both give the output
// block.
std::optional<WindowCode::View> radioView(quint8 id, int index)
{
    switch (id) {
    case 0:
        return WindowCode::View{BlockView::Codec, 0};
    case 1:
        return WindowCode::View{BlockView::Radio, index};
    case 2:
    case 5:
        return WindowCode::View{BlockView::Input, index};
    case 3:
    case 6:
        return WindowCode::View{BlockView::Output, index};
    case 4:
        // The headset outputs of the two radio interfaces are output selectors 2 and 4.
        return WindowCode::View{BlockView::Output, 2 + 2 * index};
    case 7:
        return WindowCode::View{BlockView::Encoder, index};
    case 8:
        return WindowCode::View{BlockView::Decoder, index};
    default:
        return std::nullopt;
    }
}

// Only Link follows the code's index: Mux, Mac and Phy always map to index 0.
std::optional<WindowCode::View> netView(quint8 id, int index)
{
    switch (id) {
    case 0:
        return WindowCode::View{BlockView::Link, index};
    case 1:
        return WindowCode::View{BlockView::Mux, 0};
    case 2:
        return WindowCode::View{BlockView::Mac, 0};
    case 3:
        return WindowCode::View{BlockView::Phy, 0};
    default:
        return std::nullopt;
    }
}
} // namespace

std::optional<WindowCode::View> WindowCode::blockView(quint32 code)
{
    // The low byte is the index: make(2, 4, 1) gives 0x02000401, which is type 2, id 4, index 1,
    // and radioView turns that into Output 4.
    const int index = WindowCode::index(code);
    std::optional<View> view;
    switch (type(code)) {
    case 1:
        view = netView(id(code), index);
        break;
    case 2:
        view = radioView(id(code), index);
        break;
    case 3:
        view = View{BlockView::Gpio, index};
        break;
    case 4:
        view = View{BlockView::Amp, 0};
        break;
    case 5:
        view = View{BlockView::Record, 0};
        break;
    // Task, Report, Monitor, Info, About, Compare and any undefined type have no block view.
    default:
        break;
    }
    // An index outside the kind's range gives no view rather than a bad one, so callers only test
    // for empty.
    if (view && !BlockView::isValid(view->kind, view->index)) {
        return std::nullopt;
    }
    return view;
}
