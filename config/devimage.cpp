#include "devimage.h"

#include "crc16usb.h"
#include "identifiers.h"

#include <QtEndian>
#include <cstring>
#include <iterator>
#include <utility>

namespace {
constexpr int ModelWordOffset = TDev::IdentityOffset;
constexpr int VersionWordOffset = TDev::IdentityOffset + 2;
constexpr int CheckedOffset = 2;

// The recorder comes after output selector 4: bytes 172..181 are both, and hold the recorder's defaults.
const std::pair<BlockView::Kind, int> CreationOrder[] = {
    {BlockView::Codec, 0},   {BlockView::Radio, 0},   {BlockView::Radio, 1},   {BlockView::Input, 0},
    {BlockView::Input, 1},   {BlockView::Output, 0},  {BlockView::Output, 1},  {BlockView::Output, 2},
    {BlockView::Output, 3},  {BlockView::Output, 4},  {BlockView::Output, 5},  {BlockView::Encoder, 0},
    {BlockView::Encoder, 1}, {BlockView::Gpio, 0},    {BlockView::Gpio, 1},    {BlockView::Decoder, 0},
    {BlockView::Decoder, 1}, {BlockView::Decoder, 2}, {BlockView::Decoder, 3}, {BlockView::Decoder, 4},
    {BlockView::Decoder, 5}, {BlockView::Decoder, 6}, {BlockView::Decoder, 7}, {BlockView::Link, 0},
    {BlockView::Link, 1},    {BlockView::Link, 2},    {BlockView::Link, 3},    {BlockView::Link, 4},
    {BlockView::Link, 5},    {BlockView::Link, 6},    {BlockView::Link, 7},    {BlockView::Mux, 0},
    {BlockView::Mac, 0},     {BlockView::Phy, 0},     {BlockView::Record, 0},  {BlockView::Amp, 0},
};
} // namespace

TDev DevImage::create(quint16 model, QDate today, const BlockDefaults &blockDefaults)
{
    TDev dev;
    std::memset(dev.bytes, 0, TDev::Size);
    dev.setWord(ModelWordOffset, model);
    dev.setWord(VersionWordOffset, TDev::SupportedVersion);
    if (blockDefaults) {
        for (const auto &[kind, index] : CreationOrder)
            blockDefaults(dev, kind, index);
    }
    Identifiers::setDefaults(dev.identifiers(), today);
    return dev;
}

QList<std::pair<BlockView::Kind, int>> DevImage::creationOrder()
{
    return {std::begin(CreationOrder), std::end(CreationOrder)};
}

QString DevImage::modelName(quint16 model)
{
    switch (model) {
    case TDev::ModelLT:
        return QStringLiteral("T-530LT");
    case TDev::ModelNT:
        return QStringLiteral("T-530NT");
    default:
        return QStringLiteral("xxxxxxx");
    }
}

quint16 DevImage::fileCheck(const TDev &dev)
{
    return Crc16Usb::shared().compute(dev.bytes + CheckedOffset, TDev::Size - CheckedOffset);
}

void DevImage::stampFileCheck(TDev &dev)
{
    qToBigEndian(fileCheck(dev), dev.bytes + TDev::FileCheckOffset);
}

bool DevImage::hasValidFileCheck(const TDev &dev)
{
    return qFromBigEndian<quint16>(dev.bytes + TDev::FileCheckOffset) == fileCheck(dev);
}
