/*
 * Creates configuration images and keeps their check word. create() zeroes the image, sets the
 * model and version words, passes each block in creationOrder() to the caller's defaults, and sets
 * the identifiers last. The check word covers every byte after its own two, so it must be stamped
 * after the last change to the image.
 */
#include "devimage.h"

#include "blockkinds.h"
#include "crc16usb.h"
#include "identifiers.h"

#include <QtEndian>
#include <cstring>
#include <utility>

namespace {
constexpr int ModelWordOffset = TDev::IdentityOffset;
constexpr int VersionWordOffset = TDev::IdentityOffset + 2;
constexpr int CheckedOffset = 2;
} // namespace

TDev DevImage::create(quint16 model, QDate today, const BlockDefaults &blockDefaults)
{
    TDev dev;
    // Starts from all zeros, so any byte no default writes stays 0.
    std::memset(dev.bytes, 0, TDev::Size);
    dev.setWord(ModelWordOffset, model);
    dev.setWord(VersionWordOffset, TDev::SupportedVersion);
    if (blockDefaults) {
        for (const auto &[kind, index] : creationOrder())
            blockDefaults(dev, kind, index);
    }
    // The identifiers get their defaults after every block default has run.
    Identifiers::setDefaults(dev.identifiers(), today);
    return dev;
}

QList<std::pair<BlockView::Kind, int>> DevImage::creationOrder()
{
    // The kinds' order, which puts the recorder after output selector 4, whose bytes it shares.
    QList<std::pair<BlockView::Kind, int>> order;
    for (const BlockKinds::Row &row : BlockKinds::rows()) {
        // One entry per instance in the rows' order: a kind with count 2 adds index 0, then index
        // 1.
        for (int index = 0; index < row.count; ++index)
            order.append({row.kind, index});
    }
    return order;
}

QString DevImage::modelName(quint16 model)
{
    switch (model) {
    case TDev::ModelLT:
        return QStringLiteral("T-530LT");
    case TDev::ModelNT:
        return QStringLiteral("T-530NT");
    default:
        // Any word other than the two models gets the placeholder name.
        return QStringLiteral("xxxxxxx");
    }
}

quint16 DevImage::fileCheck(const TDev &dev)
{
    // Starts at byte 2, so the check word in bytes 0..1 is not part of its own CRC.
    return Crc16Usb::shared().compute(dev.bytes + CheckedOffset, TDev::Size - CheckedOffset);
}

void DevImage::stampFileCheck(TDev &dev)
{
    // Stored high byte first, as hasValidFileCheck reads it back.
    qToBigEndian(fileCheck(dev), dev.bytes + TDev::FileCheckOffset);
}

bool DevImage::hasValidFileCheck(const TDev &dev)
{
    return qFromBigEndian<quint16>(dev.bytes + TDev::FileCheckOffset) == fileCheck(dev);
}
