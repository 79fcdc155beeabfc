#pragma once

#include "blockview.h"
#include "tdev.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <utility>

// Operations on a whole configuration image: creation and the file check word.
class DevImage
{
public:
    // Writes the defaults of one editor block into the image; the editors provide them.
    using BlockDefaults = std::function<void(TDev &dev, BlockView::Kind kind, int index)>;

    // A new image for a model: identity words set, every editor block passed to blockDefaults in an
    // order where the recorder comes after output selector 4 (they share bytes 172..181), and the
    // identifiers block given its defaults with today's date. Without blockDefaults the blocks stay zero.
    static TDev create(quint16 model, QDate today, const BlockDefaults &blockDefaults = {});

    // The blocks in the order create() fills them.
    static QList<std::pair<BlockView::Kind, int>> creationOrder();

    static QString modelName(quint16 model);

    // CRC of bytes 2..1023, kept in bytes 0..1 high byte first.
    static quint16 fileCheck(const TDev &dev);
    static void stampFileCheck(TDev &dev);
    static bool hasValidFileCheck(const TDev &dev);
};
