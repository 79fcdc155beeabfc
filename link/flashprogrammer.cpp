#include "flashprogrammer.h"

#include "clock.h"
#include "linkevents.h"
#include "pkt.h"
#include "tmem.h"
#include "usblink.h"

#include <QByteArray>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr int TimeoutMs = 1000;
constexpr int PollPauseMs = 5;
constexpr int ErasePauseMs = 50;
constexpr int ReadPauseMs = 10;

constexpr quint8 ReadStatus = 0x05;
constexpr quint8 WriteEnable = 0x06;
constexpr quint8 PageErase = 0xDB;
constexpr quint8 PageProgram = 0x02;
constexpr quint8 Read = 0x03;
constexpr quint8 WriteInProgress = 0x01;

QByteArray command(quint8 opcode)
{
    return QByteArray(1, char(opcode));
}

// Opcode and a 24-bit address, high byte first.
QByteArray addressed(quint8 opcode, quint32 address)
{
    const char bytes[] = {char(opcode), char(address >> 16), char(address >> 8), char(address)};
    return QByteArray(bytes, sizeof bytes);
}

} // namespace

const QString FlashProgrammer::PollNotice =
    QStringLiteral("Быстрая загрузка: после стирания страницы опрашивается состояние флеш-памяти");

FlashProgrammer::FlashProgrammer(UsbLink &link, LinkEvents &events) : link(link), events(events) {}

void FlashProgrammer::message(const QString &text)
{
    events.linkMessage(text);
}

void FlashProgrammer::program(TMem &mem, EraseWait eraseWait)
{
    // The step that failed has said why in its own words.
    if (writeAndVerify(mem, eraseWait))
        Q_EMIT mem.Stp();
    else
        Q_EMIT mem.Err();
}

bool FlashProgrammer::writeAndVerify(TMem &mem, EraseWait eraseWait)
{
    if (!fits(mem) || !link.startLoad(mem, QStringLiteral("Процесс загрузки запущен")))
        return false;
    if (eraseWait == EraseWait::Poll)
        message(PollNotice);
    if (!write(mem, eraseWait))
        return false;
    Q_EMIT mem.Chk();
    message(QStringLiteral("Процесс проверки запущен"));
    Q_EMIT mem.Cnt(0);

    quint32 differing = 0;
    if (!verify(mem, differing))
        return false;
    message(QStringLiteral("Проверка данных выполнена. Ошибочных ") + QString::number(differing) +
            QStringLiteral(" байтов"));
    // A flash that does not hold what was written is a failed load, not a finished one.
    return differing == 0;
}

bool FlashProgrammer::fits(const TMem &mem)
{
    // Past the end the chip's addresses wrap: the tail would overwrite its start.
    if (quint64(mem.addr) + mem.size <= FlashSize)
        return true;
    message(QStringLiteral("Ошибка, образ не помещается во флеш-память: ") + QString::number(mem.size) +
            QStringLiteral(" байт с адреса 0x") + QString::number(mem.addr, 16).toUpper());
    return false;
}

bool FlashProgrammer::write(TMem &mem, EraseWait eraseWait)
{
    quint32 address = mem.addr;
    quint32 left = mem.size;
    const quint8 *next = mem.data;
    quint32 written = 0;
    bool pageErased = false;
    for (;;) {
        if (!waitIdle())
            return false;
        Q_EMIT mem.Cnt(written);
        if (left == 0)
            break;
        if (!writeEnable())
            return false;
        if (address % PageSize == 0 && !pageErased) {
            if (!erasePage(address))
                return false;
            // Without the pause the status poll at the top of the loop waits for the erase, within its bound.
            if (eraseWait == EraseWait::Pause)
                link.clock().sleepMs(ErasePauseMs);
            pageErased = true;
            continue;
        }
        const int chunk = pageChunk(address, left);
        if (!programChunk(address, next, chunk))
            return false;
        written += chunk;
        address += chunk;
        next += chunk;
        left -= chunk;
        link.clock().sleepMs(chunk / PageSize + 1);
        pageErased = false;
    }
    message(QStringLiteral("Процесс загрузки завершен, передано ") + QString::number(written) +
            QStringLiteral(" байт."));
    return true;
}

bool FlashProgrammer::waitIdle()
{
    Clock &clock = link.clock();
    const qint64 started = clock.nowUs();
    for (;;) {
        if (!transfer(command(ReadStatus), 1, u"Ошибка запроса RDSR=>", u"Ошибка чтения RDSR=>"))
            return false;
        // A reply without its status byte tells nothing; keep polling as if the chip were busy.
        const bool busy = link.replyDataSize() < 1 || (link.data()[0] & WriteInProgress);
        if (!busy)
            return true;
        if (clock.nowUs() - started >= BusyLimitUs) {
            message(QStringLiteral("Ошибка, флеш-память не освобождается (RDSR)"));
            return false;
        }
        clock.sleepMs(PollPauseMs);
    }
}

bool FlashProgrammer::writeEnable()
{
    return transfer(command(WriteEnable), 0, u"Ошибка передачи WREN=>", u"Ошибка подтверждения WREN=>");
}

bool FlashProgrammer::erasePage(quint32 address)
{
    return transfer(addressed(PageErase, address), 0, u"Ошибка передачи PE=>", u"Ошибка подтверждения PE=>");
}

bool FlashProgrammer::programChunk(quint32 address, const quint8 *bytes, int chunk)
{
    QByteArray out = addressed(PageProgram, address);
    out.append(reinterpret_cast<const char *>(bytes), chunk);
    return transfer(out, 0, u"Ошибка передачи PP=>", u"Ошибка подтверждения PP=>");
}

int FlashProgrammer::pageChunk(quint32 address, quint32 left) const
{
    // Besides the data a page program carries the header and four command bytes, and the whole
    // packet must fit the size the controller agreed to: its buffer takes no more.
    const int room = link.bufferSize() - Pkt::HeaderSize - 4;
    quint32 chunk = quint32(std::min(link.flashChunkLimit(), room));
    const quint32 offset = address % PageSize;
    if (offset != 0)
        chunk = std::min(chunk, PageSize - offset);
    chunk = std::min(chunk, left);
    // The pass-through moves odd byte counts below a whole page.
    if (chunk < quint32(PageSize) && chunk % 2 == 0)
        chunk -= 1;
    return int(chunk);
}

bool FlashProgrammer::verify(TMem &mem, quint32 &differing)
{
    quint32 address = mem.addr;
    quint32 left = mem.size;
    const quint8 *expected = mem.data;
    quint32 verified = 0;
    quint32 chunk = quint32(link.flashChunkLimit());
    while (left > 0) {
        link.clock().sleepMs(ReadPauseMs);
        chunk = std::min(chunk, left);
        if (chunk % 2 == 0)
            chunk -= 1;
        if (!transfer(addressed(Read, address), int(chunk), u"Ошибка запроса READ=>", u"Ошибка приема READ=>"))
            return false;
        // Bytes the reply did not carry cannot match.
        const quint32 arrived = std::min(chunk, quint32(link.replyDataSize()));
        differing += chunk - arrived;
        const quint8 *got = link.data();
        for (quint32 i = 0; i < arrived; ++i) {
            if (got[i] != expected[i])
                ++differing;
        }
        address += chunk;
        expected += chunk;
        left -= chunk;
        verified += chunk;
        Q_EMIT mem.Cnt(verified);
    }
    return true;
}

bool FlashProgrammer::transfer(const QByteArray &out, int rdS, QStringView sendError, QStringView receiveError)
{
    if (!link.isOpen()) {
        message(sendError.toString() + QString::number(-ENODEV));
        return false;
    }
    Pkt &pkt = link.header();
    pkt.Id = Operations::FlashPassThrough.id;
    pkt.Op = Operations::FlashPassThrough.op;
    pkt.WdS = quint16(out.size());
    pkt.RdS = quint16(rdS);
    std::memcpy(link.data(), out.constData(), size_t(out.size()));
    int result = link.send(Pkt::HeaderSize + int(out.size()), TimeoutMs);
    if (result < 0) {
        message(sendError.toString() + QString::number(result));
        return false;
    }
    // A reply without a whole header cannot be shown to answer this command.
    result = link.receive(TimeoutMs);
    if (result < Pkt::HeaderSize) {
        message(receiveError.toString() + QString::number(result));
        return false;
    }
    return true;
}
