#pragma once

#include <QByteArray>
#include <QtGlobal>

class Clock;

// A 512 KB SPI NOR flash with 256-byte page erase, as the DSP boots from it.
// Erase and program keep the write-in-progress bit set for a modelled time on
// the clock; while it is set only the status register answers.
class SpiFlash
{
public:
    static constexpr int Size = 512 * 1024;
    static constexpr int PageSize = 256;

    static constexpr quint8 StatusWip = 0x01;
    static constexpr quint8 StatusWel = 0x02;

    static constexpr quint8 ReadStatus = 0x05;
    static constexpr quint8 WriteEnable = 0x06;
    static constexpr quint8 PageErase = 0xDB;
    static constexpr quint8 PageProgram = 0x02;
    static constexpr quint8 Read = 0x03;

    // A page erase of a chip of this kind takes about 10 ms.
    static constexpr qint64 EraseBusyUs = 10000;
    static constexpr qint64 ProgramBusyUs = 1000;
    static constexpr qint64 ProgramBusyPerByteUs = 2;

    explicit SpiFlash(Clock &clock);

    // One chip-select cycle: clocks out `out`, then clocks in `inCount` bytes and returns them.
    QByteArray transfer(const QByteArray &out, int inCount);

    quint8 status() const;
    QByteArray read(int address, int count) const;
    // Writes bytes directly (factory content, a loaded state); wraps at the end of the chip.
    void store(int address, const QByteArray &bytes);
    const QByteArray &contents() const { return memory; }
    void setContents(const QByteArray &bytes);
    void corruptByte(int address);
    // Power loss: the latch and a running erase or program are gone.
    void powerCycle();
    // The running erase or program lasts at least this much longer from now, as on a worn chip.
    void keepBusy(qint64 us);

    // Sum of every modelled erase and program time so far.
    qint64 busyTotalUs() const { return busyTotal; }
    // Grows with every change of the contents, so an owner can tell whether to save.
    quint64 changeCount() const { return changes; }

private:
    bool busy() const;
    void startBusy(qint64 us);
    void erasePage(int address);
    void programPage(int address, const char *data, int size);
    static int addressOf(const QByteArray &out);

    Clock &clock;
    QByteArray memory;
    bool writeEnabled = false;
    qint64 busyUntil = 0;
    qint64 busyTotal = 0;
    quint64 changes = 0;
};
