#pragma once

#include <QByteArray>
#include <QRandomGenerator>
#include <QtGlobal>
#include <array>

class SpiFlash;

// Faults the controller itself plays, as opposed to those of the cable: a reply
// ready only after the time-out its command was sent with, a flash reply
// carrying fewer bytes than asked or none, and a page erase that keeps the chip
// busy far longer than usual. One draw per command from the seed, so the same
// seed and the same commands give the same faults.
class ControllerFaults
{
public:
    enum class Kind { LateReply, ShortFlashReply, EmptyFlashReply, BusyAfterErase };
    static constexpr int KindCount = 4;

    // Chances per command, from 0 to 1; they add up, so their sum should stay at or below 1.
    struct Rates
    {
        double lateReply = 0;
        double shortFlashReply = 0;
        double emptyFlashReply = 0;
        double busyAfterErase = 0;
        // A late reply comes up to this long after the command's time-out.
        qint64 mostLateUs = 300'000;
        qint64 busyAfterEraseUs = 1'500'000;
    };

    // Plays no faults.
    ControllerFaults();
    ControllerFaults(quint32 seed, const Rates &rates);

    // Plays the fault drawn for one command on the reply the controller made for it:
    // command as it came, reply packet and its ready time, the command's time-out.
    void apply(const QByteArray &command, QByteArray &reply, qint64 &readyAtUs, int timeoutMs, SpiFlash &flash);

    int played(Kind kind) const { return counts[int(kind)]; }
    int playedTotal() const;

private:
    QRandomGenerator random;
    Rates rates;
    std::array<int, KindCount> counts{};
};
