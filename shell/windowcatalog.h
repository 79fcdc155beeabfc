#pragma once

#include "blockview.h"
#include "devimage.h"
#include "treeplace.h"
#include "windowcode.h"

#include <QList>
#include <optional>

// The ids inside each type, one per catalog row of the type.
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

class Configuration;
class Prompts;
class QWidget;
struct TDev;
class TThread;
class WindowHost;

// What a window's factory is given to build its window.
struct WindowContext
{
    // Receives the window's requests; parent and title of the dialogs a factory asks.
    WindowHost *host = nullptr;
    TThread *thread = nullptr;
    Configuration *config = nullptr;
    Prompts *prompts = nullptr;
    // The configuration image, nullptr without one. The information window edits it in place.
    TDev *image = nullptr;
    // The working copy (image bytes 2..797) and, for a row with a block view, that view's block in it.
    quint8 *working = nullptr;
    quint8 *block = nullptr;
    // The instance: IP channel, radio interface, port, output selector, monitor channel.
    quint8 index = 0;
    // The access level; 0 when the window only writes its block's defaults and closes.
    quint8 level = 0;
    bool connected = false;

    // The image's model word (the first word of its identity record), read-only.
    const quint8 *modelWord() const;
    // The working-copy bytes of an image offset: a second block, such as the recorder's levels.
    quint8 *workingAt(int imageOffset) const;
    // Connects the window's reqClose(QString,bool) to the shell's closeWin (when there is a host); every
    // factory hands its window back through here.
    template <class Window> QWidget *adopt(Window *window) const;
};

// Every child window the shell can open, one row per window type and id: its place in the device tree,
// the class that opens it (its factory), the block view it edits, what it needs, and how many instances
// there are. The tree is built from the rows, in their order; openWin, closeWin and the block-view
// copies read them too.
class WindowCatalog
{
public:
    enum Need { NeedsNothing = 0, NeedsConnection = 1, NeedsConfiguration = 2 };

    using Factory = QWidget *(*)(const WindowContext &context);

    struct Row
    {
        quint8 type;
        quint8 id;
        TreePlace tree;
        int needs;
        // Valid indices are 0..count-1.
        int count;
        Factory make;
        // The block view, for an editor.
        std::optional<BlockView::Kind> view = std::nullopt;
        // The instance a window and its view get for an index, when it is not the index itself.
        quint8 (*instance)(quint8 index) = nullptr;
    };

    struct View
    {
        BlockView::Kind kind;
        int index;
        friend bool operator==(const View &, const View &) = default;
    };

    static const QList<Row> &rows();
    // The row of a code with a valid index, nullptr when there is none.
    static const Row *find(quint32 code);
    // The block view an editor's code edits; none for the other windows.
    static std::optional<View> view(quint32 code);
    // Two views whose windows are never open together: each would overwrite the other's saved
    // change of the bytes they share (output selector 4 is the recorder's level block).
    static bool excludes(const View &a, const View &b);

    // Builds the window of a code, after checking what its row needs and copying its block view
    // into the working copy. base brings everything but the block and the index. nullptr when
    // nothing opens.
    static QWidget *open(quint32 code, WindowContext base);
};
