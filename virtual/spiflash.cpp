/*
 * Simulates the serial flash one chip-select cycle at a time. transfer() decodes the command byte
 * and a 24-bit address, then routes reads, erases and programs to the page helpers. Each erase or
 * program clears the write-enable latch and sets a busy deadline on the shared clock. Addresses
 * are masked to the chip size, so every access wraps at the end, and changes grows with each
 * change to the contents.
 */
#include "spiflash.h"

#include "clock.h"

namespace {
constexpr int CommandWithAddressSize = 4;
constexpr char Idle = char(0xFF);
} // namespace

SpiFlash::SpiFlash(Clock &clock) : clock(clock), memory(Size, Idle) {}

QByteArray SpiFlash::transfer(const QByteArray &out, int inCount)
{
    // A negative count is read as zero, so every reply has exactly the length asked for.
    inCount = qMax(inCount, 0);
    if (out.isEmpty())
        return QByteArray(inCount, Idle);
    const quint8 command = quint8(out.at(0));
    // Answered even while busy, as inCount copies of the status byte, so a host can poll it with
    // one long read.
    if (command == ReadStatus)
        return QByteArray(inCount, char(status()));
    // A busy chip ignores everything but the status register; its output stays high.
    if (busy())
        return QByteArray(inCount, Idle);

    // Write enable needs no address. Any other command shorter than a command byte plus three
    // address bytes falls through and is ignored.
    if (command == WriteEnable) {
        writeEnabled = true;
    } else if (out.size() >= CommandWithAddressSize) {
        const int address = addressOf(out);
        if (command == Read)
            return read(address, inCount);
        // Without a prior write enable, the erase or program is dropped. startBusy clears the
        // latch, so each one needs its own write enable.
        if (command == PageErase && writeEnabled)
            erasePage(address);
        else if (command == PageProgram && writeEnabled)
            programPage(address, out.constData() + CommandWithAddressSize, int(out.size()) - CommandWithAddressSize);
    }
    return QByteArray(inCount, Idle);
}

quint8 SpiFlash::status() const
{
    return quint8((busy() ? StatusWip : 0) | (writeEnabled ? StatusWel : 0));
}

QByteArray SpiFlash::read(int address, int count) const
{
    QByteArray bytes(qMax(count, 0), Qt::Uninitialized);
    // Size is a power of two, so the mask wraps: address 0x7FFFF with count 2 reads the last byte
    // and then byte 0.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = memory.at((address + i) & (Size - 1));
    return bytes;
}

void SpiFlash::store(int address, const QByteArray &bytes)
{
    for (int i = 0; i < bytes.size(); ++i)
        memory[(address + i) & (Size - 1)] = bytes.at(i);
    ++changes;
}

void SpiFlash::setContents(const QByteArray &bytes)
{
    memory = bytes.left(Size);
    memory.append(QByteArray(Size - memory.size(), Idle));
    ++changes;
}

void SpiFlash::corruptByte(int address)
{
    const int at = address & (Size - 1);
    memory[at] = char(~memory.at(at));
    ++changes;
}

void SpiFlash::powerCycle()
{
    writeEnabled = false;
    busyUntil = 0;
}

void SpiFlash::keepBusy(qint64 us)
{
    const qint64 now = clock.nowUs();
    // Only extends: a later deadline already set is kept. busyTotal grows by the extension alone;
    // e.g. now 100, busyUntil 500 and us 1000 add 600.
    if (now + us <= busyUntil)
        return;
    busyTotal += now + us - qMax(busyUntil, now);
    busyUntil = now + us;
}

bool SpiFlash::busy() const
{
    return clock.nowUs() < busyUntil;
}

void SpiFlash::startBusy(qint64 us)
{
    writeEnabled = false;
    busyUntil = clock.nowUs() + us;
    busyTotal += us;
    ++changes;
}

void SpiFlash::erasePage(int address)
{
    const int page = address & (Size - 1) & ~(PageSize - 1);
    memory.replace(page, PageSize, QByteArray(PageSize, Idle));
    startBusy(EraseBusyUs);
}

void SpiFlash::programPage(int address, const char *data, int size)
{
    // The chip latches the data into a page buffer that wraps at the page end,
    // then programs the buffer: bits can only go from 1 to 0.
    QByteArray pageBuffer(PageSize, Idle);
    // Data longer than a page wraps in the buffer, with later bytes overwriting earlier ones. The
    // busy time is capped at PageSize bytes, at most 1512 us.
    for (int i = 0; i < size; ++i)
        pageBuffer[(address + i) & (PageSize - 1)] = data[i];
    const int page = address & (Size - 1) & ~(PageSize - 1);
    for (int i = 0; i < PageSize; ++i)
        memory[page + i] = char(memory.at(page + i) & pageBuffer.at(i));
    startBusy(ProgramBusyUs + ProgramBusyPerByteUs * qMin(size, PageSize));
}

int SpiFlash::addressOf(const QByteArray &out)
{
    // Only the three bytes after the command form the address. Callers mask it to the chip size,
    // so bits from 19 up are ignored.
    return quint8(out.at(1)) << 16 | quint8(out.at(2)) << 8 | quint8(out.at(3));
}
