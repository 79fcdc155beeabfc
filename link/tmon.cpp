/*
 * Each channel keeps a fixed ring of entries. Push writes at slot first + used, modulo the
 * capacity. Take reads at first and then moves first forward. A block that is refused or lost adds
 * to the channel's missing count, and the next block accepted takes that count with it.
 */
#include "tmon.h"

#include <algorithm>
#include <utility>

// The capacity is clamped to at least 1, so the modulo in push and take never divides by zero;
// TMon(0) keeps one block per channel.
TMon::TMon(int capacityBlocks) : capacity(std::max(capacityBlocks, 1)) {}

bool TMon::push(int channel, const TMonChannel &block)
{
    if (!valid(channel))
        return false;
    Queue &queue = queues[channel];
    if (queue.used == capacity) {
        ++queue.missing;
        return false;
    }
    if (queue.ring.empty())
        queue.ring.resize(size_t(capacity));
    // With capacity 512, first 510 and used 3, the new block goes to slot (510 + 3) % 512 = 1.
    Entry &entry = queue.ring[size_t((queue.first + queue.used) % capacity)];
    // The gap moves onto this entry and the count starts again from zero, so each gap is told only
    // once, with the block that closes it.
    entry.missingBefore = std::exchange(queue.missing, 0);
    entry.block = block;
    ++queue.used;
    return true;
}

void TMon::noteMissing(int channel, quint64 blocks)
{
    if (valid(channel))
        queues[channel].missing += blocks;
}

void TMon::clear(int channel)
{
    // The ring's storage is kept; first, used, missing and announced go back to their defaults.
    if (valid(channel))
        queues[channel] = Queue{std::move(queues[channel].ring)};
}

bool TMon::announce(int channel)
{
    // Gives true only on the first call after announced was cleared, and take clears it when it
    // finds the queue empty.
    return valid(channel) && !std::exchange(queues[channel].announced, true);
}

bool TMon::take(int channel, TMonChannel &block, quint64 &missingBefore)
{
    if (!valid(channel))
        return false;
    Queue &queue = queues[channel];
    if (queue.used == 0) {
        // Clearing the flag here lets the next push announce again, so a reader that has drained
        // its queue gets another signal.
        queue.announced = false;
        return false;
    }
    const Entry &entry = queue.ring[size_t(queue.first)];
    block = entry.block;
    missingBefore = entry.missingBefore;
    queue.first = (queue.first + 1) % capacity;
    --queue.used;
    return true;
}

int TMon::size(int channel) const
{
    return valid(channel) ? queues[channel].used : 0;
}

quint64 TMon::missingAtEnd(int channel) const
{
    return valid(channel) ? queues[channel].missing : 0;
}
