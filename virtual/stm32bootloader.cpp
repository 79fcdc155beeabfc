/*
 * Emulates the ROM USART boot loader as a byte-driven state machine. receive() appends each host
 * byte to pending until bytesNeeded() says the packet for the current phase is complete; handle()
 * then acts on it, appending ACK, NACK and any data to the reply. Multi-step commands walk through
 * phases (command, address, then count or data) and fall back to the command phase after each
 * finished or refused step. Erase and program change the in-memory flash at once and add their
 * modelled time to busy, which receive() clears at each call.
 */
#include "stm32bootloader.h"

#include <QList>
#include <cstring>

namespace {
constexpr int SmallSectorSize = 0x4000;
constexpr int MiddleSectorSize = 0x10000;
constexpr int LargeSectorSize = 0x20000;
// Sectors 0 to 3 are 16 KB, sector 4 is 64 KB and sectors 5 to 11 are 128 KB, together filling the
// 1 MB flash.
constexpr int FirstLargeSector = 5;

// Extended erase codes above the last sector count; the single-bank 1 MB part has no bank 2.
constexpr quint16 MassErase = 0xFFFF;
constexpr quint16 Bank1Erase = 0xFFFE;
// Codes from here up are special; a plain sector count (N-1) stays below this value.
constexpr quint16 FirstSpecialErase = 0xFFF0;

// The order of the Get reply. Its size, 7, is also the reply's count byte: version plus seven
// commands, less one.
constexpr char commandList[] = {
    Stm32BootLoader::Get, Stm32BootLoader::GetVersion,  Stm32BootLoader::GetId,        Stm32BootLoader::ReadMemory,
    Stm32BootLoader::Go,  Stm32BootLoader::WriteMemory, Stm32BootLoader::ExtendedErase};
} // namespace

Stm32BootLoader::Stm32BootLoader() : memory(FlashSize, '\xFF') {}

QByteArray Stm32BootLoader::receive(const QByteArray &bytes)
{
    // Busy time is per call, so busyUs() reports only what these bytes caused.
    busy = 0;
    QByteArray reply;
    for (char byte : bytes) {
        // After Go, or before any boot-select reset, the remaining bytes are ignored.
        if (phase == Phase::Application)
            break;
        pending.append(byte);
        // Checked after every byte, because bytesNeeded() for write data and erase depends on the
        // first bytes already pending.
        if (pending.size() == bytesNeeded()) {
            handle(reply);
            pending.clear();
        }
    }
    return reply;
}

void Stm32BootLoader::reset(bool bootSelect)
{
    phase = bootSelect ? Phase::Sync : Phase::Application;
    pending.clear();
    busy = 0;
}

void Stm32BootLoader::setFlash(const QByteArray &content)
{
    const int size = qMin(int(content.size()), FlashSize);
    memory = QByteArray(FlashSize, '\xFF');
    std::memcpy(memory.data(), content.constData(), size);
}

void Stm32BootLoader::nackCommand(int n)
{
    commandsUntilNack = qMax(n, 0);
}

quint32 Stm32BootLoader::sectorStart(int sector)
{
    Q_ASSERT(sector >= 0 && sector < SectorCount);
    if (sector < FirstLargeSector)
        return FlashBase + quint32(sector) * SmallSectorSize;
    // Sector 5 starts at FlashBase + 0x20000, right after the 64 KB sector 4 at offset 0x10000.
    // Sector 11 starts at offset 0xE0000 and ends at the flash end.
    return FlashBase + quint32(sector - FirstLargeSector + 1) * LargeSectorSize;
}

int Stm32BootLoader::sectorSize(int sector)
{
    Q_ASSERT(sector >= 0 && sector < SectorCount);
    if (sector < FirstLargeSector - 1)
        return SmallSectorSize;
    return sector == FirstLargeSector - 1 ? MiddleSectorSize : LargeSectorSize;
}

qint64 Stm32BootLoader::sectorEraseUs(int sector)
{
    switch (sectorSize(sector)) {
    case SmallSectorSize:
        return 250'000;
    case MiddleSectorSize:
        return 550'000;
    default:
        return 1'000'000;
    }
}

int Stm32BootLoader::bytesNeeded() const
{
    switch (phase) {
    case Phase::Application:
    case Phase::Sync:
        return 1;
    case Phase::Command:
    case Phase::ReadCount:
        return 2;
    case Phase::ReadAddress:
    case Phase::WriteAddress:
    case Phase::GoAddress:
        return 5;
    // E.g. a first byte of 3 means 4 data bytes, so 3 + 3 = 6 bytes in all.
    case Phase::WriteData:
        // Count N-1, N data bytes, checksum.
        return pending.isEmpty() ? 1 : quint8(pending[0]) + 3;
    case Phase::Erase: {
        if (pending.size() < 2)
            return 2;
        // E.g. code 1 lists two sectors: 2 code bytes, 4 sector bytes and 1 checksum, 7 bytes in
        // all.
        const quint16 code = quint16(quint8(pending[0]) << 8 | quint8(pending[1]));
        // A special code is followed by its checksum only; else N-1, N sector numbers of two bytes, checksum.
        return code >= FirstSpecialErase ? 3 : 2 + 2 * (code + 1) + 1;
    }
    }
    return 1;
}

void Stm32BootLoader::handle(QByteArray &reply)
{
    const Phase current = phase;
    // The default for every case: a refused step, a finished read, a write and an erase all return
    // to waiting for a command.
    phase = Phase::Command;
    switch (current) {
    case Phase::Application:
        phase = Phase::Application;
        break;
    case Phase::Sync:
        // Anything but the synchronisation byte leaves the baud rate undetected.
        phase = Phase::Sync;
        // No reply at all; the loader keeps waiting for 0x7F.
        if (quint8(pending[0]) != Sync)
            break;
        if (refuseByFault()) {
            reply.append(char(Nack));
            break;
        }
        reply.append(char(Ack));
        phase = Phase::Command;
        break;
    case Phase::Command:
        handleCommand(reply);
        break;
    case Phase::ReadAddress:
        address = bigEndian32(pending.constData());
        if (!checksumValid() || !inFlash(address, 1)) {
            reply.append(char(Nack));
            break;
        }
        reply.append(char(Ack));
        phase = Phase::ReadCount;
        break;
    case Phase::ReadCount: {
        const int count = quint8(pending[0]) + 1;
        if (!checksumValid() || !inFlash(address, count)) {
            reply.append(char(Nack));
            break;
        }
        reply.append(char(Ack));
        // The count byte holds N-1, so 0 reads one byte and 0xFF reads 256.
        reply.append(memory.constData() + (address - FlashBase), count);
        break;
    }
    case Phase::WriteAddress:
        address = bigEndian32(pending.constData());
        // Flash is programmed in whole words.
        if (!checksumValid() || !inFlash(address, 1) || address % 4 != 0) {
            reply.append(char(Nack));
            break;
        }
        reply.append(char(Ack));
        phase = Phase::WriteData;
        break;
    case Phase::WriteData: {
        const int count = quint8(pending[0]) + 1;
        if (!checksumValid() || count % 4 != 0 || !inFlash(address, count)) {
            reply.append(char(Nack));
            break;
        }
        char *target = memory.data() + (address - FlashBase);
        // The AND means bits only go from 1 to 0, so writing over unerased data leaves old AND
        // new. busy grows by 16 us a byte, 4096 us for 256 bytes.
        for (int i = 0; i < count; ++i)
            target[i] = char(target[i] & pending[1 + i]);
        busy += count * ProgramUsPerByte;
        reply.append(char(Ack));
        break;
    }
    case Phase::Erase:
        // The checksum byte is cut off before the list is parsed.
        reply.append(char(checksumValid() && eraseSectors(pending.left(pending.size() - 1)) ? Ack : Nack));
        break;
    case Phase::GoAddress:
        address = bigEndian32(pending.constData());
        if (!checksumValid() || !inFlash(address, 1)) {
            reply.append(char(Nack));
            break;
        }
        reply.append(char(Ack));
        phase = Phase::Application;
        break;
    }
}

void Stm32BootLoader::handleCommand(QByteArray &reply)
{
    // A command with a bad checksum is refused without counting down the fault countdown.
    if (!checksumValid() || refuseByFault()) {
        reply.append(char(Nack));
        return;
    }
    switch (quint8(pending[0])) {
    case Get:
        reply.append(char(Ack));
        reply.append(char(sizeof commandList)); // version and commands, less one
        reply.append(char(Version));
        reply.append(commandList, sizeof commandList);
        reply.append(char(Ack));
        break;
    case GetVersion:
        reply.append(char(Ack));
        reply.append(char(Version));
        reply.append(2, '\0'); // option bytes
        reply.append(char(Ack));
        break;
    case GetId:
        reply.append(char(Ack));
        // The count of ID bytes less one, followed by the two-byte product ID.
        reply.append(char(1));
        reply.append(char(ProductId >> 8));
        reply.append(char(ProductId & 0xFF));
        reply.append(char(Ack));
        break;
    case ReadMemory:
        reply.append(char(Ack));
        phase = Phase::ReadAddress;
        break;
    case WriteMemory:
        reply.append(char(Ack));
        phase = Phase::WriteAddress;
        break;
    case ExtendedErase:
        reply.append(char(Ack));
        phase = Phase::Erase;
        break;
    case Go:
        reply.append(char(Ack));
        phase = Phase::GoAddress;
        break;
    default:
        reply.append(char(Nack));
        break;
    }
}

bool Stm32BootLoader::refuseByFault()
{
    if (commandsUntilNack == 0)
        return false;
    // Counts down on each command and refuses only the one that reaches zero; after that the
    // countdown stays off. With n = 2, the next command passes and the one after is refused.
    return --commandsUntilNack == 0;
}

// A single byte is checked by its complement, longer packets by the XOR of their bytes.
bool Stm32BootLoader::checksumValid() const
{
    // A two-byte packet is a byte and its complement, e.g. command 0x11 with 0xEE. Longer packets
    // start from zero, so the last byte must equal the XOR of all the others.
    quint8 sum = pending.size() == 2 ? 0xFF : 0x00;
    for (int i = 0; i < pending.size() - 1; ++i)
        sum ^= quint8(pending[i]);
    return sum == quint8(pending.back());
}

quint32 Stm32BootLoader::bigEndian32(const char *bytes)
{
    return quint32(quint8(bytes[0])) << 24 | quint32(quint8(bytes[1])) << 16 | quint32(quint8(bytes[2])) << 8 |
           quint8(bytes[3]);
}

bool Stm32BootLoader::inFlash(quint32 address, qint64 size)
{
    // The lower bound is checked first, so the unsigned subtraction cannot wrap. E.g. offset
    // 0xFFF00 with size 256 ends exactly at FlashSize and passes.
    return address >= FlashBase && qint64(address - FlashBase) + size <= FlashSize;
}

// sectorList: the two code bytes, then for a plain list the sector numbers, two bytes each.
bool Stm32BootLoader::eraseSectors(const QByteArray &sectorList)
{
    const quint16 code = quint16(quint8(sectorList[0]) << 8 | quint8(sectorList[1]));
    // Mass and bank 1 erase clear all twelve sectors, adding 4 × 250 ms + 550 ms + 7 × 1 s = 8.55
    // s of busy time.
    if (code == MassErase || code == Bank1Erase) {
        for (int sector = 0; sector < SectorCount; ++sector)
            eraseSector(sector);
        return true;
    }
    if (code >= FirstSpecialErase)
        return false;
    QList<int> sectors;
    // Every sector number is checked before any sector is erased, so one out-of-range entry leaves
    // the flash unchanged. A sector listed twice is erased twice, and its time is added twice.
    for (int i = 2; i + 1 < sectorList.size(); i += 2) {
        const int sector = quint8(sectorList[i]) << 8 | quint8(sectorList[i + 1]);
        if (sector >= SectorCount)
            return false;
        sectors.append(sector);
    }
    for (int sector : sectors)
        eraseSector(sector);
    return true;
}

void Stm32BootLoader::eraseSector(int sector)
{
    std::memset(memory.data() + (sectorStart(sector) - FlashBase), 0xFF, sectorSize(sector));
    busy += sectorEraseUs(sector);
}
