/*
 * Drives one controller over USB. It opens the chosen device and agrees a packet buffer size with
 * it. It then carries request and reply exchanges, block reads, live writes, flash reads through a
 * pass-through command, monitor reads and the boot-mode stream. Every request goes through send
 * and receive, which share the header pkt, the buffer and a count of replies owed to earlier
 * requests: send first drains those, and receive skips replies that do not answer the request last
 * sent. A transfer failure closes the link and gives the reason to the events.
 */
#include "usblink.h"

#include "accesslevel.h"
#include "clock.h"
#include "configtransfer.h"
#include "gatepermit.h"
#include "identifiers.h"
#include "imagetext.h"
#include "linkevents.h"
#include "tmem.h"
#include "transferfault.h"
#include "usbbackend.h"

#include <QSemaphore>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr int ShortTimeoutMs = 1000;
constexpr int LongTimeoutMs = 5000;
constexpr int ProductStringBuffer = 20;
constexpr int BootChunk = 64;
// Room past the agreed size: a page-program or boot packet may reach two bytes beyond it.
constexpr int BufferSlack = 16;
// The smallest agreed size that still carries a header and a flash command.
constexpr int MinimumBufferSize = 12;
const char *const ProductName = "KORA T-530A";

// The identity reply's data: seven 16-bit words.
constexpr int IdentitySize = 14;

QString hex(uint value)
{
    return QString::number(value, 16).toUpper();
}

// One line with each header field in upper-case hex, used for the packet log and for skipped
// replies.
QString headerText(const Pkt &header)
{
    const QString gap = QStringLiteral("   ");
    return QStringLiteral("Pkt.Id=0x") + hex(header.Id) + gap + QStringLiteral("Pkt.Op=0x") + hex(header.Op) + gap +
           QStringLiteral("Pkt.Ch=0x") + hex(header.Ch) + gap + QStringLiteral("Pkt.WdS=0x") + hex(header.WdS) + gap +
           QStringLiteral("Pkt.RdS=0x") + hex(header.RdS);
}

} // namespace

UsbLink::UsbLink(UsbBackend &usb, Clock &clock, LinkEvents &events)
    : usb(usb), clk(clock), events(events), selector(usb, clock, events)
{}

void UsbLink::message(const QString &text)
{
    events.linkMessage(text);
}

// The buffer holds the agreed size plus slack, e.g. 10 gives 26 bytes; received is reset because
// the old bytes no longer form a reply.
void UsbLink::resizeBuffer(int size)
{
    buffer = QByteArray(size + BufferSlack, '\0');
    bufSize = size;
    received = 0;
}

quint8 *UsbLink::data()
{
    return reinterpret_cast<quint8 *>(buffer.data()) + Pkt::HeaderSize;
}

// The lesser of what the header claims and what arrived past the header: a header claiming 20
// bytes in a read that brought 12 past it gives 12.
int UsbLink::replyDataSize() const
{
    if (received < Pkt::HeaderSize)
        return 0;
    return std::min<int>(pkt.RdS, received - Pkt::HeaderSize);
}

// A negative pick from the selector leaves the link closed with no product name.
void UsbLink::open(int configuration)
{
    product.clear();
    const int n = selector.pick();
    if (n >= 0)
        openAt(n, configuration);
}

int UsbLink::openAt(int n, int configuration)
{
    product.clear();
    const QString path = usb.portPath(n);
    const int opened = usb.open(n);
    if (opened < 0) {
        // Each of the two open-failure messages is given once: the permission one until an open
        // succeeds, the busy one once per port path, so repeated presence checks do not flood the
        // log.
        if (opened == -EACCES && !permissionReported) {
            permissionReported = true;
            message(QStringLiteral("Нет доступа к контроллеру KORA T-530A на шине USB (Error=%1). Установите правило "
                                   "udev 60-t530-terminal.rules из пакета программы и переподключите контроллер")
                        .arg(opened));
        }
        if (opened == -EBUSY && busyReported != path) {
            busyReported = path;
            message(QStringLiteral("Контроллер KORA T-530A на порту USB %1 занят другой программой").arg(path));
        }
        return opened;
    }
    permissionReported = false;
    busyReported.clear();

    char name[ProductStringBuffer];
    // One byte is held back from the read; the decoded length is capped at 19 bytes again, and the
    // name is decoded as Windows-1251.
    const int length = usb.productString(name, ProductStringBuffer - 1);
    if (length > 0)
        product = QStringDecoder("windows-1251")(QByteArrayView(name, std::min(length, ProductStringBuffer - 1)));

    const int configured = usb.setConfiguration(configuration);
    if (configured < 0) {
        message(QStringLiteral("Конфигурация контроллера не доступна, Error=") + QString::number(configured));
        // A failed configuration or claim closes the device again, so handleOpen stays false and
        // the error goes back to the caller.
        usb.close();
        return configured;
    }
    const int claimed = usb.claimInterface(0);
    if (claimed < 0) {
        message(QStringLiteral("Интерфейс контроллера не доступен"));
        usb.close();
        return claimed;
    }
    // openSerial is cleared here and set by the next identity() that succeeds.
    handleOpen = true;
    openPort = path;
    openSerial.clear();
    return 0;
}

bool UsbLink::startUp()
{
    if (!handleOpen)
        return false;

    // All three endpoints must exist before the start-up packet goes out; the first one missing
    // closes the link.
    static const struct
    {
        int endpoint;
        const char *label;
    } endpoints[] = {{EpCommand, "Ошибка Ep1out=>"}, {EpReply, "Ошибка Ep1in=>"}, {EpMonitor, "Ошибка Ep2in=>"}};
    for (const auto &ep : endpoints) {
        const int result = usb.checkEndpoint(ep.endpoint);
        if (result < 0) {
            message(QString::fromUtf8(ep.label) + QString::number(result));
            close();
            return false;
        }
    }

    // The start-up packet uses a ten-byte buffer and carries the offered size low byte first, with
    // its data pair-swapped by send. The reply's size is read high byte first: data bytes 0x01
    // 0x00 give 256.
    resizeBuffer(10);
    pkt.Id = Operations::StartUp.id;
    pkt.Op = Operations::StartUp.op;
    data()[0] = quint8(OfferedBufferSize);
    data()[1] = quint8(OfferedBufferSize >> 8);
    int result = send(10, LongTimeoutMs, true);
    if (result < 0)
        return failed(result);
    result = receive(LongTimeoutMs);
    if (result < 0)
        return failed(result);

    // The size word sits behind the header; a reply too short to hold it is no answer.
    const int size = result >= Pkt::HeaderSize + 2 ? data()[0] << 8 | data()[1] : 0;
    // A size too small closes the link instead of leaving it half open, so the next presence check
    // opens it afresh.
    if (size < MinimumBufferSize) {
        message(QStringLiteral("Ошибка инициализации соединения"));
        close();
        return false;
    }
    resizeBuffer(size);

    // A device with another product name keeps its handle open but stays down: no connected event,
    // and presenceCheck from then on only watches whether its port is still on the bus.
    if (product != QLatin1String(ProductName))
        return false;
    message(QStringLiteral("Контроллер KORA T-530A подключен к шине USB"));
    linkUp = true;
    events.linkConnected(true);
    return true;
}

// Returns true only when this call opened and started the link. With a handle already open it
// returns false whether or not the controller is still there; loss is told through
// linkConnected(false).
bool UsbLink::presenceCheck()
{
    if (!handleOpen) {
        open(NormalConfiguration);
        return startUp();
    }
    // Only the controller the link holds counts: another one plugged in or pulled out changes nothing.
    const int count = usb.scan();
    for (int n = 0; n < count; ++n) {
        if (usb.portPath(n) == openPort)
            return false;
    }
    const bool wasUp = linkUp;
    close();
    message(QStringLiteral("Контроллер KORA T-530А отключен от шины USB"));
    // The lost-link line is added only when the link had been up, not for a device that never
    // finished start-up.
    if (wasUp)
        tellLost(QStringLiteral("контроллер отключен от шины USB"));
    events.linkConnected(false);
    return false;
}

// The choice is stored in the backend before the selector forgets what it told, so the next pick
// works from it; a link held to a controller outside the choice is disconnected without a lost
// reason.
void UsbLink::choose(const DeviceChoice &choice)
{
    usb.setDeviceChoice(choice);
    selector.forgetTold();
    if (handleOpen && !choice.matches(openPort, openSerial))
        disconnect();
}

// While nothing is open, the selector probes or glances at each device. While one is open, only
// its entry is filled in from the live link, and the others stay Unasked, so no second device is
// opened.
QList<ControllerInfo> UsbLink::survey(bool ask)
{
    QList<ControllerInfo> found;
    const int count = usb.scan();
    for (int n = 0; n < count; ++n) {
        if (!handleOpen) {
            found << (ask ? selector.probe(n) : selector.glance(n));
            continue;
        }
        ControllerInfo info;
        info.port = usb.portPath(n);
        info.state = ControllerInfo::State::Unasked;
        quint16 ident[7];
        // Without ask the open port is marked Connected with no request. With ask, a failed
        // identity leaves it Unasked, and that failure has already disconnected the link, so the
        // devices after it are probed by the selector.
        if (info.port == openPort && (!ask || identity(ident))) {
            info.state = ControllerInfo::State::Connected;
            if (ask) {
                info.identified = true;
                std::copy(std::begin(ident), std::end(ident), info.identity.begin());
                info.serialNumber = serialNumber();
            }
        }
        found << info;
    }
    return found;
}

// Releases and closes only an open handle, but always resets the link state and sends linkClosed,
// even on a link already closed.
void UsbLink::close()
{
    if (handleOpen) {
        usb.releaseInterface(0);
        usb.close();
        handleOpen = false;
    }
    linkUp = false;
    openPort.clear();
    openSerial.clear();
    buffer.clear();
    bufSize = 0;
    received = 0;
    // Replies owed on the old handle mean nothing on the next one.
    lateReplies = 0;
    events.linkClosed();
}

void UsbLink::disconnect(const QString &lostReason)
{
    const bool wasUp = linkUp;
    close();
    message(QStringLiteral("Контроллер KORA T-530A отключен от шины USB"));
    if (wasUp && !lostReason.isEmpty())
        tellLost(lostReason);
    events.linkConnected(false);
}

void UsbLink::tellLost(const QString &reason)
{
    // The lines above are the record; this one says what happened in a technician's words.
    message(QStringLiteral("Связь с контроллером потеряна: ") + reason);
}

// Boot mode uses its own configuration and endpoint and needs the link closed first; with a handle
// open it fails at once. The image goes out in writes of up to 64 bytes with no reply, and Cnt
// follows each write, e.g. 150 bytes go as 64, 64 and 22. The device is closed at the end whether
// the stream succeeds or fails.
void UsbLink::bootStream(TMem &mem)
{
    if (handleOpen) {
        Q_EMIT mem.Err();
        return;
    }
    open(BootConfiguration);
    if (!handleOpen) {
        Q_EMIT mem.Err();
        return;
    }
    const int checked = usb.checkEndpoint(EpBoot);
    if (checked < 0) {
        message(QStringLiteral("Ошибка Ep6out=>") + QString::number(checked));
        close();
        Q_EMIT mem.Err();
        return;
    }

    Q_EMIT mem.Stt(0);
    message(QStringLiteral("Процесс загрузки ПО (boot_mode) запущен"));
    quint32 sent = 0;
    while (sent < mem.size) {
        const int chunk = int(std::min<quint32>(BootChunk, mem.size - sent));
        const int result =
            usb.bulkWrite(EpBoot, reinterpret_cast<const char *>(mem.data + sent), chunk, ShortTimeoutMs);
        if (result < 0) {
            message(QStringLiteral("Ошибка записи в устройства=>") + QString::number(result));
            Q_EMIT mem.Err();
            close();
            return;
        }
        sent += chunk;
        Q_EMIT mem.Cnt(sent);
    }
    message(QStringLiteral("Процесс загрузки ПО (boot_mode) завершен. Передано ") + QString::number(sent) +
            QStringLiteral(" байт"));
    Q_EMIT mem.Stp();
    close();
}

bool UsbLink::startLoad(TMem &mem, const QString &startMessage)
{
    // A failed identity ends the load before any signal; Stt carries the first identity word.
    quint16 ident[7];
    if (!identity(ident))
        return false;
    Q_EMIT mem.Stt(ident[0]);
    message(startMessage);
    return true;
}

// Returns -ENODEV without a handle and -EOVERFLOW for a length beyond the buffer. Otherwise it
// encodes the header over the buffer's start and, with wholeSwap, pair-swaps the data bytes in
// place. asked keeps the header sent, so receive can tell its reply from a late one.
int UsbLink::send(int length, int timeoutMs, bool wholeSwap)
{
    if (!handleOpen)
        return -ENODEV;
    if (length > buffer.size())
        return -EOVERFLOW;
    drainLateReplies();
    auto *bytes = reinterpret_cast<quint8 *>(buffer.data());
    pkt.encode(bytes);
    if (wholeSwap)
        swapPairs(bytes + Pkt::HeaderSize, length - Pkt::HeaderSize);
    asked = pkt;
    const int result = usb.bulkWrite(EpCommand, buffer.constData(), length, timeoutMs);
    if (result < 0) {
        // A write that failed may still have reached the controller, and it would answer.
        ++lateReplies;
        // The drain then waits as long as this write was allowed.
        lateWaitMs = timeoutMs;
    }
    return result;
}

int UsbLink::receive(int timeoutMs)
{
    if (!handleOpen)
        return -ENODEV;
    // Up to MostStaleReplies reads. Each reply to an earlier request is logged and skipped and
    // lowers the owed count, never below zero. A read error, a read too short for a header, or a
    // matching reply ends the loop at once.
    int result = -EPROTO;
    for (int dropped = 0; dropped < MostStaleReplies; ++dropped) {
        result = usb.bulkRead(EpReply, buffer.data(), bufSize, timeoutMs);
        // received stays between zero and the agreed size, whatever the backend returns.
        received = std::clamp(result, 0, bufSize);
        if (result < 0)
            break;
        if (received < Pkt::HeaderSize)
            return result;
        Pkt reply;
        reply.decode(reinterpret_cast<const quint8 *>(buffer.constData()));
        const int dataBytes = std::min<int>(reply.RdS, received - Pkt::HeaderSize);
        if (answers(reply, dataBytes)) {
            pkt = reply;
            return result;
        }
        // An answer to an earlier request: one that was owed, or one more than was counted.
        lateReplies = std::max(lateReplies - 1, 0);
        reportDropped(headerText(reply));
        received = 0;
        result = -EPROTO;
    }
    // The reply may still come; it must not be taken for the answer to the next request.
    ++lateReplies;
    lateWaitMs = timeoutMs;
    return result;
}

bool UsbLink::answers(const Pkt &reply, int dataBytes) const
{
    // A reply answers when both its Id and its Op echo the request's.
    if (reply.Id == asked.Id && reply.Op == asked.Op)
        return true;
    // The identity record has always been taken with only its Id or only its Op
    // echoed; its size keeps a late reply to any other request out.
    const PacketOp identity = Operations::Identity;
    // For example, after an identity request, a reply echoing only its Id but carrying 12 data
    // bytes counts as stale.
    return asked.Id == identity.id && asked.Op == identity.op && (reply.Id == identity.id || reply.Op == identity.op) &&
           dataBytes == IdentitySize;
}

// Runs before each send. It reads and logs one reply per owed count with the time-out of the
// request that left it owed, using a scratch buffer so buffer and received stay untouched.
void UsbLink::drainLateReplies()
{
    QByteArray spare(bufSize, '\0');
    while (lateReplies > 0) {
        const int result = usb.bulkRead(EpReply, spare.data(), bufSize, lateWaitMs);
        if (result < 0) {
            // Nothing came within a whole time-out: the reply is lost, not late.
            lateReplies = 0;
            return;
        }
        --lateReplies;
        if (result >= Pkt::HeaderSize) {
            Pkt reply;
            reply.decode(reinterpret_cast<const quint8 *>(spare.constData()));
            reportDropped(headerText(reply));
        } else {
            reportDropped(QString::number(result) + QStringLiteral(" байт"));
        }
    }
}

// Skipped replies are logged only at an access level that allows packet logging.
void UsbLink::reportDropped(const QString &what)
{
    if (AccessLevel::may(accessLevel, AccessLevel::LogPackets))
        message(QStringLiteral("Отброшен ответ на прежний запрос: ") + what);
}

// Logs the packet Id and the error, then disconnects with the error's description as the lost
// reason; the false result lets callers return it directly.
bool UsbLink::failed(int result)
{
    message(QStringLiteral("Ошибка передачи команды: ") + QString::number(pkt.Id) + QStringLiteral(" ошибка=") +
            QString::number(result));
    disconnect(TransferFault::describe(result));
    return false;
}

// A send failure, or a reply shorter than a header (negative results included), fails the link;
// both steps wait up to one second.
bool UsbLink::exchange(int length)
{
    int result = send(length, ShortTimeoutMs);
    if (result < 0)
        return failed(result);
    // Without a whole header nothing shows that the reply answers this request.
    result = receive(ShortTimeoutMs);
    if (result < Pkt::HeaderSize)
        return failed(result);
    return true;
}

// Sets both sizes to zero, while reset leaves WdS and RdS as the last request left them.
bool UsbLink::command(PacketOp operation, quint8 ch)
{
    if (!handleOpen)
        return false;
    pkt.Id = operation.id;
    pkt.Op = operation.op;
    pkt.Ch = ch;
    pkt.WdS = 0;
    pkt.RdS = 0;
    return exchange(Pkt::HeaderSize);
}

bool UsbLink::reset(PacketOp operation, quint8 ch)
{
    if (!handleOpen)
        return false;
    pkt.Id = operation.id;
    pkt.Op = operation.op;
    pkt.Ch = ch;
    return exchange(Pkt::HeaderSize);
}

bool UsbLink::monitorSwitch(quint8 channel, bool on)
{
    if (!handleOpen)
        return false;
    const PacketOp operation = on ? Operations::MonitorOn : Operations::MonitorOff;
    pkt.Id = operation.id;
    pkt.Op = operation.op;
    pkt.Ch = channel;
    return exchange(4);
}

// ranOut tells whether the read took its whole time-out by the clock, so a caller can tell an
// expired wait from an early return; it is set false even without a handle.
int UsbLink::monitorRead(quint8 *into, int size, int timeoutMs, bool &ranOut)
{
    ranOut = false;
    if (!handleOpen)
        return -ENODEV;
    const qint64 startUs = clk.nowUs();
    const int result = usb.bulkRead(EpMonitor, reinterpret_cast<char *>(into), size, timeoutMs);
    ranOut = clk.nowUs() - startUs >= qint64(timeoutMs) * 1000;
    return result;
}

// Zeroes the whole area before copying, so bytes past a short count read as zero, then swaps byte
// pairs. For Ids that carry 32-bit values it also swaps the 16-bit halves of every whole four-byte
// unit (p0 p1 p2 p3 become p2 p3 p0 p1), leaving a trailing one to three bytes as they are.
bool UsbLink::blockRead(PacketOp operation, quint8 ch, void *area, int n, QSemaphore &gate, int permits)
{
    // A reply cut on its way carries fewer bytes than its length says: zeros would stand in for counters.
    if (!command(operation, ch) || !replyWhole(operation, n))
        return false;
    const int count = std::min(replyDataSize(), n);
    auto *out = static_cast<quint8 *>(area);
    const GatePermit writer(gate, permits);
    std::memset(out, 0, n);
    std::memcpy(out, data(), count);
    swapPairs(out, count);
    if (PacketId::carries32Bit(pkt.Id)) {
        for (int unit = 0; unit < count / 4; ++unit) {
            quint8 *p = out + 4 * unit;
            std::swap(p[0], p[2]);
            std::swap(p[1], p[3]);
        }
    }
    return true;
}

// Whole means at least as many data bytes as the lesser of the header's claim and the area: RdS 40
// with n 32 needs 32.
bool UsbLink::replyWhole(PacketOp operation, int n)
{
    if (replyDataSize() >= std::min<int>(pkt.RdS, n))
        return true;
    message(QStringLiteral("Ошибка приема блока %1: получено %2 байт из %3")
                .arg(operation.id)
                .arg(replyDataSize())
                .arg(pkt.RdS));
    return false;
}

bool UsbLink::identity(quint16 *ident)
{
    if (!handleOpen)
        return false;
    pkt.Id = Operations::Identity.id;
    pkt.Op = Operations::Identity.op;
    int result = send(Pkt::HeaderSize, ShortTimeoutMs);
    if (result < 0)
        return failed(result);
    result = receive(ShortTimeoutMs);
    if (result < 0)
        return failed(result);
    // Accepts a reply whose Id or Op echoes the request and that holds 14 bytes. The words are
    // read high byte first, and the serial drawn from them becomes openSerial.
    if ((pkt.Id == Operations::Identity.id || pkt.Op == Operations::Identity.op) && replyDataSize() >= IdentitySize) {
        ImageText::Identity words;
        for (int i = 0; i < 7; ++i)
            words[i] = ident[i] = quint16(data()[2 * i] << 8 | data()[2 * i + 1]);
        openSerial = ImageText::processorSerial(words);
        return true;
    }
    message(QStringLiteral("Ошибка приема идентификатора устройства"));
    return false;
}

// Reads the identifiers block from flash without reporting a count; any failed read gives no
// serial.
std::optional<quint16> UsbLink::serialNumber()
{
    quint8 block[Identifiers::Size];
    quint32 running = 0;
    if (!flashRead(ConfigTransfer::IdentifiersAddress, block, sizeof block, running, false))
        return std::nullopt;
    return Identifiers::serial(block);
}

bool UsbLink::liveWrite(quint16 id, quint8 op, quint8 ch, const quint8 *swapped, int length)
{
    if (!handleOpen)
        return false;
    // Data beyond the agreed size is cut, not refused.
    length = std::min(length, bufSize - Pkt::HeaderSize);
    pkt.Id = id;
    pkt.Op = op;
    pkt.Ch = ch;
    pkt.WdS = quint16(length);
    pkt.RdS = 0;
    std::memcpy(data(), swapped, length);
    if (AccessLevel::may(accessLevel, AccessLevel::LogPackets)) {
        message(headerText(pkt));
        QString bytes = QStringLiteral("Pkt.Data=");
        for (int i = 0; i < length; ++i)
            bytes += QStringLiteral("0x") + hex(data()[i]) + QStringLiteral("; ");
        message(bytes);
    }
    return exchange(Pkt::HeaderSize + length);
}

// The agreed size less ten for sizes 6 to 265, otherwise 256: an agreed 200 gives 190, and 512
// gives 256.
int UsbLink::flashChunkLimit() const
{
    return bufSize >= 6 && bufSize <= 265 ? bufSize - 10 : 256;
}

// The same rule with 137 and 128: 100 gives 90, and 200 gives 128.
int UsbLink::mcuChunkLimit() const
{
    return bufSize >= 6 && bufSize <= 137 ? bufSize - 10 : 128;
}

// Each round waits 10 ms, then asks for an odd chunk, with an even one lowered by one. With a
// limit of 256, 600 bytes go as 255, 255, 89 and 1. Any short chunk fails the whole read.
bool UsbLink::flashRead(quint32 address, quint8 *out, quint32 count, quint32 &running, bool reportCount)
{
    const quint32 limit = quint32(flashChunkLimit());
    quint32 left = count;
    while (left > 0) {
        if (!handleOpen)
            return false;
        clk.sleepMs(10);
        quint32 chunk = std::min(limit, left);
        if (chunk % 2 == 0)
            chunk -= 1;
        pkt.Id = Operations::FlashPassThrough.id;
        pkt.Op = Operations::FlashPassThrough.op;
        pkt.WdS = 4;
        pkt.RdS = quint16(chunk);
        // The byte 0x03 then the address in three bytes, high first; address bits above the lowest
        // 24 are not sent.
        data()[0] = 0x03;
        data()[1] = quint8(address >> 16);
        data()[2] = quint8(address >> 8);
        data()[3] = quint8(address);
        if (!exchange(Pkt::HeaderSize + 4))
            return false;
        // Nothing may stand in for bytes that did not come: not every region has a check word.
        const int arrived = replyDataSize();
        if (arrived < int(chunk)) {
            message(QStringLiteral("Ошибка чтения флеш-памяти с адреса 0x%1: запрошено %2 байт, получено %3 байт")
                        .arg(hex(address))
                        .arg(chunk)
                        .arg(arrived));
            return false;
        }
        std::memcpy(out, data(), chunk);
        out += chunk;
        address += chunk;
        left -= chunk;
        // running goes on from the caller's value, so reads in several parts can report one
        // growing total.
        running += chunk;
        if (reportCount)
            events.linkReadCount(running);
    }
    return true;
}
