#pragma once

#include "blockview.h"
#include "tdev.h"

// The defaults of a new configuration come from the editors themselves: each block's editor is
// constructed in defaults mode on the image's own block, writes its defaults there and is gone.
class EditorDefaults
{
public:
    // Fits DevImage::create. Blocks whose kind has no editor here keep their bytes.
    static void write(TDev &dev, BlockView::Kind kind, int index);
};
