#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

// Which trace lines the pane shows: frames of some trace channels, and of
// those only the ones holding a run of bytes. Tested on a record's bytes as
// they came, never on its text, so filtering a million lines stays quick.
// Lines of a channel outside 0..3 and the window's own notices pass any filter.
class TraceFilter
{
public:
    static constexpr quint8 AllChannels = 0x0F;

    TraceFilter() = default;
    TraceFilter(quint8 channels, const QByteArray &bytes);

    // Hex bytes as a user types them or copies them from a line: "01 A0", "01a0", "0x01; 0xA0;".
    // False for anything else; an empty text is an empty run.
    static bool parseBytes(const QString &text, QByteArray *bytes);

    // True when every line passes.
    bool isEmpty() const { return channels == AllChannels && bytes.isEmpty(); }
    quint8 channelMask() const { return channels; }
    QByteArray pattern() const { return bytes; }

    // A trace record: two bytes of channel number, then the frame.
    bool accepts(const quint8 *record, int count) const;

    bool operator==(const TraceFilter &other) const { return channels == other.channels && bytes == other.bytes; }

private:
    using Searcher = std::boyer_moore_horspool_searcher<const char *>;

    quint8 channels = AllChannels;
    QByteArray bytes;
    // Built once per filter: a filter is tested on every line held.
    std::shared_ptr<const Searcher> searcher;
};
