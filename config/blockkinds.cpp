/*
 * Holds the one static table of configuration block kinds and a lookup from kind to row. rows()
 * builds the table on its first call. of() builds an index from BlockView::Kind to each row's
 * address, also only once, and those addresses stay valid because the static list is never
 * changed. The view functions split each IP channel record between the Link and Mux rows.
 */
#include "blockkinds.h"

namespace {
using Words = SettingDefaults::Words;
using Ranges = QList<BlockView::Range>;

constexpr int ChannelCount = 8;
constexpr int ChannelOffset = 270;
constexpr int ChannelSize = 54;
// Each IP channel record is shared: its window owns words 0..22, the matrix words 23..26.
constexpr int LinkOwnSize = 46;
constexpr int MuxSize = ChannelSize - LinkOwnSize;
constexpr int RecorderSelectorOffset = 196;
} // namespace

const QList<BlockKinds::Row> &BlockKinds::rows()
{
    using Block = BlockView;
    using Defaults = SettingDefaults;
    static const QList<Row> all{
        {Block::Codec, "audio codec", 1, 56, 40, [](bool, int) { return Defaults::codec(); }},
        {Block::Radio, "radio interface", 2, 4, 26,
         [](bool lt, int index) { return Defaults::radio(lt, index, Defaults::radioType(index)); }},
        {Block::Input, "audio input", 2, 96, 18, Defaults::input},
        {Block::Output, "output selector", 6, 132, 10, Defaults::output},
        {Block::Encoder, "encoder", 2, 202, 10, [](bool, int index) { return Defaults::encoder(index); }},
        {Block::Gpio, "GPIO port", 2, 702, 4, Defaults::gpio},
        {Block::Decoder, "decoder of IP channel", ChannelCount, 222, 6,
         [](bool, int index) { return Defaults::decoder(index); }},
        {Block::Link, "IP channel", ChannelCount, ChannelOffset, ChannelSize, Defaults::link,
         [](int index) {
             // Channel 2's window, for example, owns bytes 270 + 108 = 378 through 423, the first
             // 46 of its record.
             return Ranges{{ChannelOffset + ChannelSize * index, LinkOwnSize}};
         }},
        {Block::Mux, nullptr, 1, ChannelOffset, ChannelSize * ChannelCount, [](bool, int) { return Defaults::mux(); },
         [](int) {
             // The matrix's single block spans all eight records, bytes 270..701, but its window
             // owns only the last 8 bytes of each record: for channel 0, bytes 316..323.
             Ranges pieces;
             for (int c = 0; c < ChannelCount; ++c)
                 pieces.append({ChannelOffset + ChannelSize * c + LinkOwnSize, MuxSize});
             return pieces;
         }},
        {Block::Mac, "Ethernet MAC", 1, 710, 24, [](bool, int) { return Defaults::mac(); }},
        {Block::Phy, "Ethernet PHY", 1, 734, 64, [](bool lt, int) { return Defaults::phy(lt); }},
        // After output selector 4: bytes 172..181 are both, and a new configuration holds the recorder's defaults.
        {Block::Record, "recorder", 1, RecorderSelectorOffset, 6,
         [](bool lt, int) { return Defaults::recorderLevels(lt) + Defaults::recorderSelector(); },
         [](int) {
             // The three selector words travel as a 4-byte and a 2-byte piece.
             return Ranges{
                 {Block::RecordLevelOffset, 10}, {RecorderSelectorOffset, 4}, {RecorderSelectorOffset + 4, 2}};
         }},
        {Block::Amp, "amplifier", 1, 192, 4, [](bool, int) { return Defaults::amplifier(); }},
    };
    return all;
}

const BlockKinds::Row &BlockKinds::of(BlockView::Kind kind)
{
    // The table is sized by the row count and indexed by kind value, so every Kind value must be
    // below that count. If a kind were listed twice, its later row would win.
    static const QList<const Row *> byKind = [] {
        QList<const Row *> table(rows().size());
        for (const Row &row : rows())
            table[row.kind] = &row;
        return table;
    }();
    return *byKind.at(kind);
}
