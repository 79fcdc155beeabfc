#pragma once

#include <QByteArray>
#include <QString>
#include <deque>
#include <memory>

class TraceFilter;

// The lines of the trace pane as compact records: a frame's bytes and its
// time of arrival, formatted only when a line is shown. Held in chunks of
// bytes, so lines come and go without moving the others. Bounded: once
// maxLines lines are held, or the chunks reach maxBytes, the oldest lines
// leave. Every line has a serial number that stays with it.
class TraceLines
{
public:
    static constexpr int DefaultMaxLines = 1000000;
    static constexpr qsizetype DefaultMaxBytes = qsizetype(256) << 20;
    static constexpr int ChunkSize = 1 << 20;

    explicit TraceLines(int maxLines = DefaultMaxLines, qsizetype maxBytes = DefaultMaxBytes);

    // A trace record (channel number and frame) that arrived at msecsOfDay.
    void addFrame(quint32 msecsOfDay, const quint8 *record, int count);
    // A line of text shown as it is.
    void addText(const QString &text);
    void clear();

    int size() const { return int(records.size()); }
    bool isEmpty() const { return records.empty(); }
    // Serial number of the newest line; lines before it count down from it. -1 before the first line.
    qint64 newestSerial() const { return added - 1; }
    qint64 oldestSerial() const { return added - qint64(records.size()); }
    // Lines that left to make room since the last clear().
    qint64 linesLetGo() const { return oldestSerial() - clearedAt; }
    // Line by serial number, which must be held.
    QString line(qint64 serial) const;
    // Whether a held line is a frame's, which is plain ASCII, rather than a line of text.
    bool isFrame(qint64 serial) const { return records[size_t(serial - oldestSerial())].kind == Frame; }
    // The same line in UTF-8, appended to out without a line end.
    void appendLine(qint64 serial, QByteArray &out) const;
    // Appends the serial numbers of the lines held that pass the filter, oldest first. Text lines pass any filter.
    void collect(const TraceFilter &filter, std::deque<qint64> &serials) const;
    // Most characters a line held since the last clear() had.
    int widest() const { return widestLine; }
    // Bytes the records and chunks take.
    qsizetype memoryBytes() const;

private:
    enum Kind : quint8 { Frame, Text };
    struct Record
    {
        quint32 chunk;
        quint32 offset;
        quint32 msecsOfDay;
        quint16 length;
        Kind kind;
    };

    quint8 *reserve(int length, quint32 &chunk, quint32 &offset);
    void add(Kind kind, quint32 msecsOfDay, const void *bytes, int length, int characters);
    void dropOldest();
    const quint8 *bytesOf(const Record &record) const;

    const int maxLines;
    const int maxChunks;
    std::deque<Record> records;
    std::deque<std::unique_ptr<quint8[]>> chunks;
    // Number of the first chunk held; chunks are numbered as they are made.
    quint32 firstChunk = 0;
    int lastChunkUsed = 0;
    qint64 added = 0;
    // Serial of the first line after the last clear().
    qint64 clearedAt = 0;
    int widestLine = 0;
};
