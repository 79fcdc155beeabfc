#pragma once

#include <QtGlobal>
#include <array>
#include <vector>

// One block of monitor samples: count bytes of samples (1020 for a whole frame of 255), each
// 16-bit half in host order, the two halves still high half first.
struct TMonChannel
{
    quint16 count;
    quint16 reserved;
    quint16 samples[510];
};

static_assert(sizeof(TMonChannel) == 1024);

// The monitor blocks on their way from the worker to the windows, a queue per channel, oldest
// first. A queue keeps every block until its reader takes it. A full queue refuses a block, and a
// block that never came whole is counted the same way: each block taken says how many went missing
// right before it, so a recording knows where it has a gap. The worker writes while it holds all
// permits of the monitor gate; a reader takes from its own channel while it holds one.
class TMon
{
public:
    static constexpr int Channels = 4;
    // Blocks a channel keeps: 16 s of samples at the controller's rate.
    static constexpr int DefaultCapacity = 512;

    explicit TMon(int capacityBlocks = DefaultCapacity);

    // Appends a block to a channel's queue; false, and counted as missing, when the queue is full.
    bool push(int channel, const TMonChannel &block);
    // Blocks of a channel lost before they reached the queue.
    void noteMissing(int channel, quint64 blocks = 1);
    // Forgets a channel's blocks and what went missing.
    void clear(int channel);
    // True once for the blocks of a channel pushed since its reader last found the queue empty:
    // the worker signals then, so one signal stands for every block waiting.
    bool announce(int channel);

    // Takes the oldest block of a channel and the number of blocks missing right before it; false
    // when there is none.
    bool take(int channel, TMonChannel &block, quint64 &missingBefore);
    int size(int channel) const;
    // Blocks missing after the newest one queued, not yet followed by another.
    quint64 missingAtEnd(int channel) const;

private:
    struct Entry
    {
        quint64 missingBefore;
        TMonChannel block;
    };
    struct Queue
    {
        // Made when the channel first sends: a program that never monitors does not pay for it.
        std::vector<Entry> ring;
        int first = 0;
        int used = 0;
        quint64 missing = 0;
        bool announced = false;
    };

    static bool valid(int channel) { return channel >= 0 && channel < Channels; }

    const int capacity;
    std::array<Queue, Channels> queues;
};
