#include "configblocks.h"

namespace {
struct Row
{
    BlockView::Kind kind;
    const char *name;
    int size;
};

// Numbered from 1 as the device tree shows them; a kind with one block has no number.
const Row Rows[] = {
    {BlockView::Radio, "radio interface", 26}, {BlockView::Codec, "audio codec", 40},
    {BlockView::Input, "audio input", 18},     {BlockView::Output, "output selector", 10},
    {BlockView::Amp, "amplifier", 4},          {BlockView::Record, "recorder", 6},
    {BlockView::Encoder, "encoder", 10},       {BlockView::Decoder, "decoder of IP channel", 6},
    {BlockView::Link, "IP channel", 54},       {BlockView::Gpio, "GPIO port", 4},
    {BlockView::Mac, "Ethernet MAC", 24},      {BlockView::Phy, "Ethernet PHY", 64},
};
} // namespace

const QList<ConfigBlocks::Block> &ConfigBlocks::all()
{
    static const QList<Block> blocks = [] {
        QList<Block> list;
        for (const Row &row : Rows) {
            const int count = BlockView::count(row.kind);
            for (int index = 0; index < count; ++index) {
                QString name = QString::fromLatin1(row.name);
                if (count > 1)
                    name += u' ' + QString::number(index + 1);
                list.append({name, row.kind, index, BlockView::blockOffset(row.kind, index), row.size});
            }
        }
        return list;
    }();
    return blocks;
}
