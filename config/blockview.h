#pragma once

#include "tdev.h"

#include <QList>

// Which image bytes each editor window owns. The shell copies them from the image into the working
// copy when the window opens, back when it closes with keep, and from the image again over the edits
// of a window that closes without keep; nothing else of the working copy moves, so a window never
// changes bytes it does not show. The working copy mirrors image bytes 2..797, so image offset x sits
// at working offset x - 2.
class BlockView
{
public:
    enum Kind { Link, Mux, Mac, Phy, Codec, Radio, Input, Output, Encoder, Decoder, Gpio, Record, Amp };

    struct Range
    {
        int offset; // in the image
        int size;
        friend bool operator==(const Range &, const Range &) = default;
    };

    static constexpr int WorkingBase = TDev::RecordOffset;
    static constexpr int WorkingSize = TDev::RecordSize;
    // Output selector 4 doubles as the recorder's level block.
    static constexpr int RecordLevelOffset = 172;

    static constexpr int workingOffset(int imageOffset) { return imageOffset - WorkingBase; }

    // Number of blocks of a kind (the valid indices are 0..count-1).
    static int count(Kind kind);
    static bool isValid(Kind kind, int index) { return index >= 0 && index < count(kind); }

    // Image offset of the block an editor is given: the first IP channel record for the matrix,
    // the selector block (196) for the recorder. -1 for an invalid index.
    static int blockOffset(Kind kind, int index);
    // Pointer to that block inside the working copy, nullptr for an invalid index.
    static quint8 *block(Kind kind, int index, quint8 *working);

    // The bytes the window of a block owns; empty for an invalid index.
    static QList<Range> ranges(Kind kind, int index);
    // Two windows that own some of the same bytes: each would overwrite the other's kept change, so they
    // are never open together.
    static bool shareBytes(Kind kind, int index, Kind otherKind, int otherIndex);

    static void openView(Kind kind, int index, const TDev &dev, quint8 *working);
    static void storeView(Kind kind, int index, const quint8 *working, TDev &dev);
    // Puts the image's bytes back over the edits of a window that closed without keeping them.
    static void restoreView(Kind kind, int index, const TDev &dev, quint8 *working);
    static void copyToWorking(const TDev &dev, quint8 *working);
};
