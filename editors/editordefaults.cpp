/*
 * Fills one block of a device image with its defaults by building that kind's editor on the block
 * in defaults mode. The editor's frame writes the defaults and closes the window while the editor
 * is being constructed, and the editor is destroyed when write returns.
 */
#include "editordefaults.h"

#include "wamp.h"
#include "wcodec.h"
#include "wdecoder.h"
#include "wencoder.h"
#include "winput.h"
#include "woutput.h"
#include "wrecord.h"

#include <memory>

namespace {
constexpr quint8 DefaultsMode = 0;
} // namespace

void EditorDefaults::write(TDev &dev, BlockView::Kind kind, int index)
{
    const int offset = BlockView::blockOffset(kind, index);
    // A kind and index with no block in the image write nothing.
    if (offset < 0)
        return;
    quint8 *block = dev.bytes + offset;
    const quint8 *model = dev.bytes + TDev::IdentityOffset;
    const auto i = quint8(index);
    std::unique_ptr<QWidget> editor;
    switch (kind) {
    case BlockView::Codec:
        editor.reset(new WCodec(block, DefaultsMode));
        break;
    case BlockView::Input:
        // The input, output and recorder editors also read the image's identity bytes. They get no
        // thread and are not connected, since nothing is sent.
        editor.reset(new WInput(nullptr, model, block, i, DefaultsMode, false));
        break;
    case BlockView::Output:
        editor.reset(new WOutput(nullptr, model, block, i, DefaultsMode, false));
        break;
    case BlockView::Encoder:
        editor.reset(new WEncoder(nullptr, block, DefaultsMode, false));
        break;
    case BlockView::Decoder:
        editor.reset(new WDecoder(nullptr, block, i, DefaultsMode, false));
        break;
    case BlockView::Record:
        // The recorder's block is its selector; its level block is output selector 4's bytes.
        editor.reset(new WRecord(nullptr, model, block, dev.bytes + BlockView::RecordLevelOffset, DefaultsMode, false));
        break;
    case BlockView::Amp:
        editor.reset(new WAmp(nullptr, block, DefaultsMode, false));
        break;
    default:
        break;
    }
}
