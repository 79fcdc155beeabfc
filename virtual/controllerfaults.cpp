/*
 * Plays at most one fault per command on the reply the controller already built. It draws one
 * uniform number, walks a table of fault kinds whose chances add up to thresholds, and plays the
 * first kind whose threshold the draw falls under. Both packet headers are decoded so flash
 * pass-through commands can be recognised and the reply header rewritten. It counts each fault it
 * plays by kind.
 */
#include "controllerfaults.h"

#include "commandtable.h"
#include "pkt.h"
#include "spiflash.h"

#include <numeric>

ControllerFaults::ControllerFaults() = default;

ControllerFaults::ControllerFaults(quint32 seed, const Rates &rates) : random(seed), rates(rates) {}

void ControllerFaults::apply(const QByteArray &command, QByteArray &reply, qint64 &readyAtUs, int timeoutMs,
                             SpiFlash &flash)
{
    // Both draws happen for every command, so one fault never shifts the ones after it.
    const double draw = random.generateDouble();
    const quint32 amount = random.generate();
    // The draws above are already taken, so skipping here keeps the random sequence aligned for
    // later commands.
    if (command.size() < Pkt::HeaderSize || reply.size() < Pkt::HeaderSize)
        return;
    Pkt request;
    request.decode(reinterpret_cast<const quint8 *>(command.constData()));
    Pkt answer;
    answer.decode(reinterpret_cast<const quint8 *>(reply.constData()));
    const bool flashCommand = request.Id == CommandTable::General && request.Op == CommandTable::Op::FlashPassThrough &&
                              command.size() > Pkt::HeaderSize;
    const int dataBytes = int(reply.size()) - Pkt::HeaderSize;
    // Only a page erase sent while the flash still reports write-in-progress qualifies for a
    // longer busy time.
    const bool erasing = flashCommand && quint8(command.at(Pkt::HeaderSize)) == SpiFlash::PageErase &&
                         (flash.status() & SpiFlash::StatusWip);

    const struct
    {
        Kind kind;
        double chance;
        bool applies;
    } table[] = {{Kind::LateReply, rates.lateReply, true},
                 {Kind::ShortFlashReply, rates.shortFlashReply, flashCommand && dataBytes > 1},
                 {Kind::EmptyFlashReply, rates.emptyFlashReply, flashCommand && dataBytes > 0},
                 {Kind::BusyAfterErase, rates.busyAfterErase, erasing}};
    // Thresholds are cumulative, e.g. lateReply 0.1 and shortFlashReply 0.05: a draw of 0.12 skips
    // the first row and lands in the second (below 0.15).
    double threshold = 0;
    for (const auto &row : table) {
        threshold += row.chance;
        if (draw >= threshold)
            continue;
        // A drawn kind that does not fit this command plays no fault; its chance is not handed on
        // to later rows.
        if (!row.applies)
            return;
        switch (row.kind) {
        case Kind::LateReply:
            // At least one microsecond past the whole time-out, plus up to mostLateUs; qMax keeps
            // the modulus at least 1. With timeoutMs 500 the reply is ready no sooner than 500001
            // µs later.
            readyAtUs += qint64(timeoutMs) * 1000 + 1 + qint64(amount % quint32(qMax<qint64>(rates.mostLateUs, 1)));
            break;
        case Kind::ShortFlashReply:
        case Kind::EmptyFlashReply: {
            // A short reply keeps 1 to dataBytes-1 bytes (4 data bytes give amount % 3 + 1, so
            // 1..3); it is only chosen when dataBytes > 1, so the modulus is never zero.
            const int kept = row.kind == Kind::EmptyFlashReply ? 0 : 1 + int(amount % quint32(dataBytes - 1));
            // RdS is rewritten and the header re-encoded so the header's length matches the
            // truncated reply.
            answer.RdS = quint16(kept);
            reply.truncate(Pkt::HeaderSize + kept);
            answer.encode(reinterpret_cast<quint8 *>(reply.data()));
            break;
        }
        case Kind::BusyAfterErase:
            flash.keepBusy(rates.busyAfterEraseUs);
            break;
        }
        ++counts[int(row.kind)];
        return;
    }
}

int ControllerFaults::playedTotal() const
{
    return std::accumulate(counts.begin(), counts.end(), 0);
}
