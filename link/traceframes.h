#pragma once

#include <QtGlobal>
#include <span>
#include <vector>

// The trace frames taken from the worker's queue in one go, oldest first, with the count of those lost
// before them. The frames' bytes lie in one buffer and each frame has one entry, so a batch costs no
// allocation per frame, and a batch taken again into the same object none once it has grown to the
// traffic. Read as typed frames: for (const TraceFrames::Frame &frame : frames).
class TraceFrames
{
public:
    struct Frame
    {
        // When the worker received it: local time of day in milliseconds.
        quint32 msecsOfDay;
        // The trace channel the record names, TraceFormat::NoChannel when fewer than two bytes came.
        int channel;
        // As the controller sent it: the channel number (big-endian), then the frame's bytes.
        std::span<const quint8> record;
    };

    class Iterator
    {
    public:
        Frame operator*() const { return frames->at(index); }
        Iterator &operator++()
        {
            ++index;
            return *this;
        }
        bool operator==(const Iterator &other) const { return index == other.index; }

    private:
        friend class TraceFrames;
        Iterator(const TraceFrames *frames, qsizetype index) : frames(frames), index(index) {}

        const TraceFrames *frames;
        qsizetype index;
    };

    qsizetype size() const { return qsizetype(entries.size()); }
    bool isEmpty() const { return entries.empty(); }
    Frame at(qsizetype i) const;
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, size()); }
    // Frames refused by the full queue, or lost on their way, before these were taken.
    quint64 dropped() const { return lost; }

    // Empties the batch; the room it had stays for the next one.
    void clear();
    void reserve(qsizetype bytes, qsizetype frames);
    // Room for a frame of count bytes, to be written before the next call.
    quint8 *add(quint32 msecsOfDay, int count);
    void addDropped(quint64 count) { lost += count; }

private:
    struct Entry
    {
        quint32 msecsOfDay;
        quint16 count;
        qsizetype offset;
    };

    std::vector<quint8> bytes;
    std::vector<Entry> entries;
    quint64 lost = 0;
};
