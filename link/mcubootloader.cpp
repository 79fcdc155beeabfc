/*
 * Loads an image into the MCU's flash by talking to its boot loader through the controller's
 * serial pass-through. load() checks that the padded image fits, sends two line-control requests
 * with pauses, greets the loader, then writes word-aligned chunks, erasing each sector when the
 * write reaches its first address, reads the image back in even-sized chunks and compares it, and
 * ends with a last line-control request. Every boot exchange is built in the link's shared header
 * and data buffer and its reply read from that same buffer, so each step overwrites the previous
 * reply. Progress goes out through mem.Cnt, the outcome through Stp or Err.
 */
#include "mcubootloader.h"

#include "accesslevel.h"
#include "clock.h"
#include "linkevents.h"
#include "pkt.h"
#include "tmem.h"
#include "usblink.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>

namespace {

constexpr int TimeoutMs = 5000;
constexpr int ResetPauseMs = 50;
constexpr int StartPauseMs = 100;

constexpr quint8 Ack = 0x79;
constexpr quint8 Sync = 0x7F;
constexpr quint8 Get = 0x00;
constexpr quint8 GetVersion = 0x01;
constexpr quint8 GetId = 0x02;
constexpr quint8 ReadMemory = 0x11;
constexpr quint8 WriteMemory = 0x31;
constexpr quint8 ExtendedErase = 0x44;

constexpr int FirstLargeSector = 5;
constexpr quint32 SmallSector = 0x4000;
constexpr quint32 LargeSector = 0x20000;
constexpr int MostReadBytes = 254;

// Upper-case hexadecimal without leading zeros; a negative result prints as its 32-bit two's complement.
QString hex(qint64 value)
{
    // For example -5 prints as FFFFFFFB and 127 as 7F.
    return QString::number(quint32(value), 16).toUpper();
}

QString hexBytes(QByteArrayView bytes)
{
    QString text;
    for (char byte : bytes)
        text += QStringLiteral("0x") + hex(quint8(byte)) + QStringLiteral("; ");
    return text;
}

QByteArray bigEndian(quint32 address)
{
    // Most significant byte first: 0x12345678 becomes the bytes 12 34 56 78.
    const char bytes[] = {char(address >> 24), char(address >> 16), char(address >> 8), char(address)};
    return QByteArray(bytes, sizeof bytes);
}

} // namespace

McuBootLoader::McuBootLoader(UsbLink &link, LinkEvents &events) : link(link), events(events) {}

void McuBootLoader::message(const QString &text)
{
    events.linkMessage(text);
}

int McuBootLoader::sectorAt(quint32 address)
{
    // Sectors 0 to 3 are the small ones covering the first 0x10000 bytes, sector 4 the rest of the
    // first 0x20000 bytes, and each later sector one large sector: offset 0x24000 gives 4 + 1 = 5.
    // Addresses outside the flash give -1.
    if (address < FlashBase || address > FlashLast)
        return -1;
    const quint32 offset = address - FlashBase;
    if (offset < LargeSector)
        return offset < 4 * SmallSector ? int(offset / SmallSector) : FirstLargeSector - 1;
    return FirstLargeSector - 1 + int(offset / LargeSector);
}

quint32 McuBootLoader::sectorFirst(int sector)
{
    // The inverse of sectorAt: sector 4 starts at FlashBase + 0x10000 and sector 5 at FlashBase +
    // 0x20000.
    if (sector < FirstLargeSector)
        return FlashBase + quint32(sector) * SmallSector;
    return FlashBase + quint32(sector - FirstLargeSector + 1) * LargeSector;
}

quint32 McuBootLoader::sectorLast(int sector)
{
    // The byte before the next sector's first one; the last sector ends at FlashLast.
    return sector + 1 < SectorCount ? sectorFirst(sector + 1) - 1 : FlashLast;
}

void McuBootLoader::load(TMem &mem)
{
    // The step that failed has said why in its own words.
    if (writeAndVerify(mem))
        Q_EMIT mem.Stp();
    else
        Q_EMIT mem.Err();
}

bool McuBootLoader::writeAndVerify(TMem &mem)
{
    // fits() comes before startLoad, so an image that does not fit is refused before anything
    // reaches the link; the chain stops at the first step that fails.
    if (!fits(mem) || !link.startLoad(mem, QStringLiteral("Процесс загрузки MCU запущен")) || !enterBootLoader() ||
        !greet())
        return false;

    // The count restarts at 0 for the write and again for the verify.
    Q_EMIT mem.Cnt(0);
    quint32 written = 0;
    if (!write(mem, written))
        return false;
    message(QStringLiteral("Процесс загрузки завершен, передано ") + QString::number(written) +
            QStringLiteral(" байт."));
    Q_EMIT mem.Chk();
    message(QStringLiteral("Процесс проверки запущен"));
    Q_EMIT mem.Cnt(0);
    // The last line-control request is sent only after a verify without errors.
    return verify(mem) && leaveBootLoader();
}

// Refused before the MCU is touched: a partial image would leave it without a working program.
bool McuBootLoader::fits(const TMem &mem)
{
    const quint64 end = quint64(mem.addr) + paddedSize(mem.size);
    // Uses the padded size, since write() sends whole words past mem.size; the sum is taken in 64
    // bits so an address near the top cannot wrap round.
    if (mem.addr >= FlashBase && end <= quint64(FlashLast) + 1)
        return true;
    message(QStringLiteral("Ошибка, образ MCU не помещается во флеш-память: ") + QString::number(mem.size) +
            QStringLiteral(" байт"));
    return false;
}

bool McuBootLoader::enterBootLoader()
{
    int result = 0;
    // The two requests differ only in their second word and are logged as RST=0 and RST=1; each is
    // followed by its pause.
    if (!lineControl(0x30C0, 0x0080, result)) {
        message(QStringLiteral("Ошибка MCU[RST=0]=>") + QString::number(result));
        return false;
    }
    link.clock().sleepMs(ResetPauseMs);
    if (!lineControl(0x30C0, 0x00C0, result)) {
        message(QStringLiteral("Ошибка MCU[RST=1]=>") + QString::number(result));
        return false;
    }
    link.clock().sleepMs(StartPauseMs);
    return true;
}

bool McuBootLoader::greet()
{
    // Sync goes first, then the three queries; each is retried on its own, and one failing ends
    // the greeting.
    for (quint8 command : {Sync, Get, GetVersion, GetId}) {
        if (!retried([&] { return bootCommand(command); }))
            return false;
        // Logged right after its own command, because the next exchange overwrites the reply in
        // the link's data buffer.
        if (AccessLevel::may(link.level(), AccessLevel::LogPackets))
            logGreeting(command);
    }
    return true;
}

void McuBootLoader::logGreeting(quint8 command)
{
    const QByteArrayView bytes = reply();
    switch (command) {
    case Get: {
        // Acknowledge, N, then the version and N command codes.
        if (bytes.size() < 2)
            break;
        // With N = 3 and enough bytes, last is 5 and the slice covers indexes 2 to 5, the version
        // and three codes; a shorter reply is cut at its last byte.
        const qsizetype last = std::min<qsizetype>(quint8(bytes[1]) + 2, bytes.size() - 1);
        message(QStringLiteral("Boot command enabled=") + hexBytes(bytes.sliced(2, last - 1)));
        break;
    }
    case GetVersion:
    case GetId: {
        // Between the two acknowledges.
        const QByteArrayView inner = bytes.size() > 2 ? bytes.sliced(1, bytes.size() - 2) : QByteArrayView();
        message((command == GetId ? QStringLiteral("Get MCU ID=") : QStringLiteral("Get Version=")) + hexBytes(inner));
        break;
    }
    default:
        break;
    }
}

bool McuBootLoader::write(TMem &mem, quint32 &written)
{
    const quint32 total = paddedSize(mem.size);
    const quint32 limit = quint32(link.mcuChunkLimit());
    // sectorEnd starts at the end of the first sector, so a load that begins inside a sector
    // writes into it without erasing it.
    quint32 sectorEnd = sectorLast(sectorAt(mem.addr));
    quint32 offset = 0;
    while (offset < total) {
        const quint32 address = mem.addr + offset;
        const int sector = sectorAt(address);
        // A sector is erased only when the write reaches its first address.
        if (address == sectorFirst(sector)) {
            if (!retried([&] { return eraseSector(sector); }))
                return false;
            sectorEnd = sectorLast(sector);
            if (AccessLevel::may(link.level(), AccessLevel::LogPackets))
                message(QStringLiteral("Erase Page[") + QString::number(sector) + QStringLiteral("] OK"));
        }
        // Whole words that stay inside the sector; the last word of a sector goes alone.
        const quint32 fitting = std::min({total - offset, limit, sectorEnd - address}) & ~3u;
        // With 20 bytes left in the sector, sectorEnd - address is 19, so the chunk is 16; the
        // next address has a difference of 3, rounds to 0 and gets the single word of 4.
        const int chunk = int(std::max<quint32>(fitting, 4));
        if (!retried([&] { return writeChunk(mem, offset, chunk); }))
            return false;
        offset += quint32(chunk);
        // The padding is not part of the image: the count stays within the file size.
        written = std::min(offset, mem.size);
        Q_EMIT mem.Cnt(written);
    }
    return true;
}

bool McuBootLoader::eraseSector(int sector)
{
    // Four bytes with the sector number in the last; bootPacket appends their checksum.
    const char sectorList[] = {0, 0, 0, char(sector)};
    return bootCommand(ExtendedErase) && bootPacket(QByteArrayView(sectorList, sizeof sectorList));
}

bool McuBootLoader::writeChunk(const TMem &mem, quint32 offset, int chunk)
{
    // The count byte chunk - 1 leads, and the buffer starts as 0xFF so bytes past the image go out
    // as padding; an offset at or past mem.size copies nothing.
    QByteArray data(1 + chunk, char(0xFF));
    data[0] = char(chunk - 1);
    const quint32 fromImage = std::min<quint32>(quint32(chunk), mem.size - std::min(offset, mem.size));
    std::memcpy(data.data() + 1, mem.data + offset, fromImage);
    return bootCommand(WriteMemory) && bootPacket(bigEndian(mem.addr + offset)) && bootPacket(data);
}

bool McuBootLoader::verify(TMem &mem)
{
    const quint32 limit = quint32(verifyChunkLimit());
    int repeats = 0;
    quint32 offset = 0;
    while (offset < mem.size) {
        const quint32 left = mem.size - offset;
        // Reads an even count of at least 2 but compares only bytes inside the image: with 5 bytes
        // left the chunk is 4, then with 1 left it reads 2 and compares 1.
        const int chunk = int(std::max<quint32>(std::min({left, limit, quint32(MostReadBytes)}) & ~1u, 2));
        const int compared = int(std::min<quint32>(quint32(chunk), left));
        // Each chunk gets up to Attempts tries; repeats counts retries over the whole verify and
        // is logged on success and on failure.
        for (int attempt = 1;; ++attempt) {
            const QString failure = verifyChunk(mem.addr + offset, chunk, mem.data + offset, compared);
            if (failure.isEmpty())
                break;
            if (attempt == Attempts) {
                message(QStringLiteral("Количество повторных запросов =") + QString::number(repeats));
                message(QStringLiteral("Ошибка, проверка данных прекращена."));
                return false;
            }
            message(QStringLiteral("Ошибка ") + failure + QStringLiteral(" Повтор команды, попытка номер ") +
                    QString::number(attempt));
            ++repeats;
        }
        offset += quint32(compared);
        Q_EMIT mem.Cnt(offset);
    }
    message(QStringLiteral("Количество повторных запросов =") + QString::number(repeats));
    message(QStringLiteral("Ошибок при проверке не обнаружено."));
    return true;
}

QString McuBootLoader::verifyChunk(quint32 address, int chunk, const quint8 *expected, int compared)
{
    if (!bootCommand(ReadMemory))
        return QStringLiteral("команды Read.");
    if (!bootPacket(bigEndian(address)))
        return QStringLiteral("команды ADDR.");
    // The count goes as chunk - 1, so a 254-byte read sends 253.
    const char count = char(chunk - 1);
    if (!bootPacket(QByteArrayView(&count, 1)))
        return QStringLiteral("интерфейса UART.");
    // The bytes follow the acknowledge; a reply cut short cannot confirm the image.
    const QByteArrayView bytes = reply().sliced(1);
    if (bytes.size() < compared || std::memcmp(bytes.data(), expected, compared) != 0) {
        message(QStringLiteral("Ошибка сверки данных."));
        return QStringLiteral("сверки данных.");
    }
    return {};
}

bool McuBootLoader::leaveBootLoader()
{
    int result = 0;
    if (!lineControl(0x0000, 0xFFFF, result)) {
        message(QStringLiteral("Ошибка Stop Bootload") + QString::number(result));
        return false;
    }
    message(QStringLiteral("Проверка данных завершена."));
    return true;
}

// Runs step up to Attempts times and logs each failed attempt except the last; the step itself has
// already logged what went wrong.
bool McuBootLoader::retried(const std::function<bool()> &step)
{
    for (int attempt = 1;; ++attempt) {
        if (step())
            return true;
        if (attempt == Attempts)
            return false;
        message(QStringLiteral("Ошибка, повтор команды ") + QString::number(attempt));
    }
}

bool McuBootLoader::lineControl(quint16 first, quint16 second, int &result)
{
    Pkt &header = link.header();
    header.Id = Operations::McuLines.id;
    header.Op = Operations::McuLines.op;
    header.WdS = 4;
    // Host order: the long request's pairwise swap puts each word high byte first on the wire.
    quint8 *data = link.data();
    data[0] = quint8(first);
    data[1] = quint8(first >> 8);
    data[2] = quint8(second);
    data[3] = quint8(second >> 8);
    // A negative send result skips the receive and is returned as it is.
    result = link.send(Pkt::HeaderSize + 4, TimeoutMs, true);
    if (result >= 0)
        result = link.receive(TimeoutMs);
    // A reply without a whole header cannot be shown to answer the line control.
    return result >= Pkt::HeaderSize;
}

bool McuBootLoader::bootCommand(quint8 command)
{
    quint8 *data = link.data();
    data[0] = command;
    data[1] = quint8(command ^ 0xFF);
    // The command travels with its complement, except Sync, which goes as a single byte.
    return serialExchange(command == Sync ? 1 : 2, QStringLiteral("Cmd"), command);
}

bool McuBootLoader::bootPacket(QByteArrayView bytes)
{
    // At least one byte is needed, since the checksum is placed right after them and data[0] is
    // logged.
    Q_ASSERT(!bytes.isEmpty());
    quint8 *data = link.data();
    std::memcpy(data, bytes.data(), bytes.size());
    // XOR of the bytes: a single byte is checked against its complement, so 0x0F carries 0xF0,
    // while a longer packet starts from 0.
    quint8 checksum = bytes.size() == 1 ? 0xFF : 0x00;
    for (char byte : bytes)
        checksum ^= quint8(byte);
    data[bytes.size()] = checksum;
    return serialExchange(int(bytes.size()) + 1, QStringLiteral("Pkt"), data[0]);
}

bool McuBootLoader::serialExchange(int wdS, const QString &kind, quint8 first)
{
    // The serial bytes are swapped back by the controller: an odd count travels with one spare byte.
    const int sent = (wdS + 1) & ~1;
    if (sent > wdS)
        link.data()[wdS] = 0;
    const QString prefix = QStringLiteral("Ошибка Boot ") + kind;

    Pkt &header = link.header();
    header.Id = Operations::McuPassThrough.id;
    header.Op = Operations::McuPassThrough.op;
    header.WdS = quint16(wdS);
    // Asks for as many reply bytes as the link allows per MCU chunk.
    header.RdS = quint16(link.mcuChunkLimit());
    int result = link.send(Pkt::HeaderSize + sent, TimeoutMs, true);
    if (result >= 0)
        result = link.receive(TimeoutMs);
    if (result < 0) {
        message(prefix + QStringLiteral(" Res=>0x") + hex(result));
        return false;
    }
    // A claim of 0xFFFF bytes is reported as it came; otherwise only the bytes that arrived count.
    const bool headerArrived = result >= Pkt::HeaderSize;
    const int count = headerArrived && header.RdS == 0xFFFF ? 0xFFFF : link.replyDataSize();
    // No reply bytes, or the reported 0xFFFF, fails the exchange with the count in the log.
    if (count == 0 || count == 0xFFFF) {
        message(prefix + QStringLiteral(" RdN=") + QString::number(count));
        return false;
    }
    const quint8 answer = link.data()[0];
    // The first reply byte must be the acknowledge; the log shows the first byte sent and what
    // came back instead.
    if (answer != Ack) {
        message(prefix + QStringLiteral("[0x") + hex(first) + QStringLiteral("]=>0x") + hex(answer));
        return false;
    }
    return true;
}

QByteArrayView McuBootLoader::reply() const
{
    // Valid only until the next exchange, which reuses the same buffer.
    return QByteArrayView(link.data(), link.replyDataSize());
}

// The acknowledge comes ahead of the data and counts against what the controller collects.
int McuBootLoader::verifyChunkLimit() const
{
    return link.mcuChunkLimit() - 1;
}
