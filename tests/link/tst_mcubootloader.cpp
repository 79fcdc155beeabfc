/*
 * Tests McuBootLoader as it flashes an image at 0x08000000 through UsbLink into a
 * VirtualController, on a fake clock. McuProbe sits between the link and the controller. It
 * records each MCU line-control request (op 6) and serial pass-through request (op 7) with the
 * number of clock pauses taken before it, and it injects failed transfers, replies without data or
 * a flipped byte. operations() rebuilds the erase, write and read dialogue from the serial writes
 * the simulated MCU heard, so tests check sectors, addresses and chunk sizes as well as messages,
 * TMem signals, retries and flash contents. The last test runs the same load through the TThread
 * worker.
 */
#include "eventlog.h"
#include "fakeclock.h"
#include "mcubootloader.h"
#include "pkt.h"
#include "recordingbackend.h"
#include "tmem.h"
#include "tthread.h"
#include "usblink.h"
#include "virtualcontroller.h"

#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// The start of the MCU flash as the loader addresses it; every image here is loaded at this
// address.
constexpr quint32 Base = 0x08000000;

// Watches the MCU line control and serial pass-through on their way to the
// device, counting the serial exchanges from 1, and can make them fail:
// transfers that fail, replies without data, or read-back data with a flipped byte.
class McuProbe : public RecordingBackend
{
public:
    struct Sent
    {
        int op = 0;
        QByteArray wire;
        int pausesBefore = 0;
    };

    McuProbe(UsbBackend &inner, FakeClock &clock) : RecordingBackend(inner), clock(clock) {}

    int bulkWrite(int endpoint, const char *data, int size, int timeoutMs) override
    {
        // Any write ends the previous exchange, so a reply is treated as serial only when the
        // latest request was a serial one that got through.
        serialPending = false;
        if (endpoint != 0x01 || size < Pkt::HeaderSize)
            return RecordingBackend::bulkWrite(endpoint, data, size, timeoutMs);
        Pkt header;
        header.decode(reinterpret_cast<const quint8 *>(data));
        // Only requests with Id 0 and op 6 or 7 are recorded; everything else passes straight
        // through.
        if (header.Id != 0 || (header.Op != 6 && header.Op != 7))
            return RecordingBackend::bulkWrite(endpoint, data, size, timeoutMs);
        // pausesBefore is the number of clock pauses so far, so tests can see which pauses came
        // before each request.
        sent.append({header.Op, QByteArray(data, size), int(clock.pauses().size())});
        // Line controls are counted from 1. Only the failLineControl-th one fails, and it never
        // reaches the device.
        if (header.Op == 6 && ++lineControls == failLineControl)
            return -ETIMEDOUT;
        if (header.Op == 7) {
            ++serialExchanges;
            // From exchange failSerialFrom on, every serial request fails without reaching the
            // device, and serialPending stays false.
            if (failSerialFrom > 0 && serialExchanges >= failSerialFrom)
                return -ETIMEDOUT;
            serialPending = true;
        }
        return RecordingBackend::bulkWrite(endpoint, data, size, timeoutMs);
    }

    int bulkRead(int endpoint, char *data, int size, int timeoutMs) override
    {
        int result = RecordingBackend::bulkRead(endpoint, data, size, timeoutMs);
        // Only replies to a delivered serial request that carry data past the header are altered.
        if (!serialPending || result <= Pkt::HeaderSize)
            return result;
        if (silentSerialFrom > 0 && serialExchanges >= silentSerialFrom) {
            // From silentSerialFrom on, header bytes 6 and 7 are zeroed and the data are cut off,
            // so the reply carries no data.
            data[6] = data[7] = 0;
            result = Pkt::HeaderSize;
        } else if (corruptReplies.contains(serialExchanges)) {
            // For each listed exchange number the low bit of the last byte is flipped, so the
            // read-back data no longer match.
            data[result - 1] = char(data[result - 1] ^ 0x01);
        }
        return result;
    }

    QList<Sent> of(int op) const
    {
        QList<Sent> out;
        for (const Sent &s : sent)
            if (s.op == op)
                out.append(s);
        return out;
    }

    FakeClock &clock;
    QList<Sent> sent;
    int serialExchanges = 0;
    int lineControls = 0;
    int failSerialFrom = 0;
    int silentSerialFrom = 0;
    int failLineControl = 0;
    QSet<int> corruptReplies;

private:
    bool serialPending = false;
};

// One boot loader dialogue as the MCU heard it: erases, writes and reads.
struct Operation
{
    char kind = 0;       // 'E' erase, 'W' write, 'R' read
    quint32 address = 0; // sector number for an erase
    int size = 0;

    // Defaulted equality lets lists of operations be compared directly in QCOMPARE.
    bool operator==(const Operation &other) const = default;
};

// Id, Op, WdS and RdS of a request as it went out.
QList<int> headerOf(const QByteArray &wire)
{
    Pkt header;
    header.decode(reinterpret_cast<const quint8 *>(wire.constData()));
    return {header.Id, header.Op, header.WdS, header.RdS};
}

QByteArray command(quint8 code)
{
    // A command byte followed by its complement; for example, 0x44 gives 44 BB.
    const char bytes[] = {char(code), char(code ^ 0xFF)};
    return QByteArray(bytes, sizeof bytes);
}

quint32 bigEndian32(const QByteArray &bytes)
{
    // The address bytes are taken high byte first, so 08 00 3F 80 gives 0x08003F80.
    return quint32(quint8(bytes[0])) << 24 | quint32(quint8(bytes[1])) << 16 | quint32(quint8(bytes[2])) << 8 |
           quint8(bytes[3]);
}

QList<Operation> operations(const QList<QByteArray> &writes)
{
    QList<Operation> out;
    for (int i = 0; i < writes.size(); ++i) {
        const QByteArray &w = writes.at(i);
        // A refused command is followed by its retry, not by its packets.
        const auto packet = [&](int k, int least) { return i + k < writes.size() && writes.at(i + k).size() >= least; };
        // An erase is its command followed by a packet of at least 5 bytes, whose byte 3 is taken
        // as the sector. A write is its command, an address packet and a data packet whose size
        // minus 2 is the byte count. A read's size is its count byte plus 1, so 0x7D gives 126.
        if (w == command(0x44) && packet(1, 5))
            out.append({'E', quint8(writes.at(i + 1).at(3)), 0});
        else if (w == command(0x31) && packet(1, 5) && packet(2, 2))
            out.append({'W', bigEndian32(writes.at(i + 1)), int(writes.at(i + 2).size()) - 2});
        else if (w == command(0x11) && packet(1, 5) && packet(2, 2))
            out.append({'R', bigEndian32(writes.at(i + 1)), quint8(writes.at(i + 2).at(0)) + 1});
    }
    return out;
}

QList<Operation> only(char kind, const QList<Operation> &all)
{
    QList<Operation> out;
    for (const Operation &op : all)
        if (op.kind == kind)
            out.append(op);
    return out;
}

QByteArray pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + i / 256 + 7) & 0xFF);
    return bytes;
}

// A loader straight on a link, on the test's own thread and simulated time.
struct Rig
{
    Rig() : device(clock), usb(device, clock), link(usb, clock, events), loader(link, events) {}

    void connectLink()
    {
        QVERIFY(link.presenceCheck());
        usb.clear();
        events.messages.clear();
        events.connections.clear();
        clock.clearPauses();
    }
    // The image gets a buffer of its exact size, so a sanitizer catches a read past its end.
    void load(const QByteArray &bytes)
    {
        image = std::make_unique<quint8[]>(bytes.size());
        std::memcpy(image.get(), bytes.constData(), bytes.size());
        mem.addr = Base;
        mem.data = image.get();
        mem.size = quint32(bytes.size());
        loader.load(mem);
    }
    QList<quint32> counts() const
    {
        QList<quint32> out;
        for (const auto &args : cnt)
            out.append(args.at(0).toUInt());
        return out;
    }
    // Decodes what the simulated MCU heard on its serial line into erases, writes and reads.
    QList<Operation> dialogue() const { return operations(device.mcuSerialWrites()); }

    FakeClock clock;
    VirtualController device;
    McuProbe usb;
    EventLog events;
    UsbLink link;
    McuBootLoader loader;
    TMem mem;
    std::unique_ptr<quint8[]> image;
    QSignalSpy stt{&mem, &TMem::Stt};
    QSignalSpy chk{&mem, &TMem::Chk};
    QSignalSpy stp{&mem, &TMem::Stp};
    QSignalSpy err{&mem, &TMem::Err};
    QSignalSpy cnt{&mem, &TMem::Cnt};
};

QStringList withRetries(const QStringList &failures)
{
    QStringList out;
    for (int i = 0; i < failures.size(); ++i) {
        out.append(failures.at(i));
        if (i + 1 < failures.size())
            out.append(QStringLiteral("Ошибка, повтор команды %1").arg(i + 1));
    }
    return out;
}

} // namespace

class TestMcuBootLoader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadsOneSector();
    void erasesTheNextSectorWhenTheWriteReachesIt();
    void refusedEraseIsRetried();
    void fiveFailuresEndTheLoad_data();
    void fiveFailuresEndTheLoad();
    void failedLineControl_data();
    void failedLineControl();
    void syncByteGoesAloneAndCommandsWithComplement();
    void singleBytePacketCarriesItsComplement();
    void resetLinesAndPauses();
    void verifyMismatchIsRetried_data();
    void verifyMismatchIsRetried();
    void shortImagesArePadded_data();
    void shortImagesArePadded();
    void oversizeImageIsRefusedUntouched_data();
    void oversizeImageIsRefusedUntouched();
    void levelTenLogsTheGreeting();
    void workerServesLoadMcu();
};

void TestMcuBootLoader::loadsOneSector()
{
    Rig rig;
    rig.connectLink();
    const QByteArray image = pattern(16384);
    rig.load(image);

    QCOMPARE(rig.events.messages,
             (QStringList{"Процесс загрузки MCU запущен", "Процесс загрузки завершен, передано 16384 байт.",
                          "Процесс проверки запущен", "Количество повторных запросов =0",
                          "Ошибок при проверке не обнаружено.", "Проверка данных завершена."}));
    QCOMPARE(rig.stt.count(), 1);
    QCOMPARE(rig.stt.at(0).at(0).value<quint16>(), quint16(0x0400));
    QCOMPARE(rig.chk.count(), 1);
    QCOMPARE(rig.stp.count(), 1);
    QCOMPARE(rig.err.count(), 0);
    QCOMPARE(rig.device.mcuFlash().left(16384), image);
    // Bytes past the image stay erased (0xFF).
    QCOMPARE(rig.device.mcuFlash().mid(16384, 16), QByteArray(16, char(0xFF)));
    QVERIFY(!rig.device.mcuInBootLoader());
    QVERIFY(rig.link.isOpen());

    const QList<Operation> all = rig.dialogue();
    QCOMPARE(only('E', all), (QList<Operation>{{'E', 0, 0}}));
    QCOMPARE(all.first(), (Operation{'E', 0, 0}));
    const QList<Operation> writes = only('W', all);
    // 16384 bytes = 127 × 128 + 128, and the final 128 bytes go out as 124 at 0x3F80 and 4 at
    // 0x3FFC.
    QCOMPARE(writes.size(), 129);
    for (int i = 0; i < 127; ++i)
        QCOMPARE(writes.at(i), (Operation{'W', Base + quint32(i) * 128, 128}));
    QCOMPARE(writes.at(127), (Operation{'W', Base + 0x3F80, 124}));
    QCOMPARE(writes.at(128), (Operation{'W', Base + 0x3FFC, 4}));

    // Read back in even chunks that leave room for the acknowledge in the 128 bytes collected.
    quint32 next = Base;
    for (const Operation &read : only('R', all)) {
        QCOMPARE(read.address, next);
        QVERIFY(read.size <= 126 && read.size % 2 == 0);
        next += quint32(read.size);
    }
    QCOMPARE(next, Base + 16384);

    const QList<quint32> counts = rig.counts();
    // There is one 0 at the start of writing and one at the start of checking. Index 1 is 128
    // after the first write, index 129 is the full 16384 after the 129th write, and index 130 is
    // the 0 that starts the check.
    QCOMPARE(counts.count(0u), 2);
    QCOMPARE(counts.at(1), 128u);
    QCOMPARE(counts.at(129), 16384u);
    QCOMPARE(counts.at(130), 0u);
    QCOMPARE(counts.last(), 16384u);
}

void TestMcuBootLoader::erasesTheNextSectorWhenTheWriteReachesIt()
{
    Rig rig;
    rig.connectLink();
    // 200 bytes past the first 16 KiB sector.
    const QByteArray image = pattern(0x4000 + 200);
    rig.load(image);

    QCOMPARE(rig.stp.count(), 1);
    QCOMPARE(rig.device.mcuFlash().left(image.size()), image);
    QList<Operation> writesAndErases = rig.dialogue();
    writesAndErases.removeIf([](const Operation &op) { return op.kind == 'R'; });
    // Sector 1 is erased only after sector 0's last write and before the first write at 0x4000;
    // the remaining 200 bytes go as 128 + 72.
    const QList<Operation> tail = writesAndErases.mid(writesAndErases.size() - 5);
    QCOMPARE(tail, (QList<Operation>{{'W', Base + 0x3F80, 124},
                                     {'W', Base + 0x3FFC, 4},
                                     {'E', 1, 0},
                                     {'W', Base + 0x4000, 128},
                                     {'W', Base + 0x4080, 72}}));
    QCOMPARE(only('E', writesAndErases), (QList<Operation>{{'E', 0, 0}, {'E', 1, 0}}));
}

void TestMcuBootLoader::refusedEraseIsRetried()
{
    Rig rig;
    rig.connectLink();
    // 0x7F, Get, Get Version and Get ID come first.
    rig.device.nackMcuCommand(5);
    const QByteArray image = pattern(64);
    rig.load(image);

    const QStringList &messages = rig.events.messages;
    const int refusal = int(messages.indexOf("Ошибка Boot Cmd[0x44]=>0x1F"));
    QVERIFY(refusal > 0);
    QCOMPARE(messages.at(refusal + 1), QStringLiteral("Ошибка, повтор команды 1"));
    QCOMPARE(messages.last(), QStringLiteral("Проверка данных завершена."));
    QCOMPARE(rig.stp.count(), 1);
    QCOMPARE(rig.device.mcuFlash().left(64), image);
    // The erase command went out twice; only the second was followed by its sector packet.
    QCOMPARE(rig.device.mcuSerialWrites().count(command(0x44)), 2);
    // The refused command was followed by its retry, not by a sector packet, so only one erase
    // decodes.
    QCOMPARE(only('E', rig.dialogue()).size(), 1);
}

void TestMcuBootLoader::fiveFailuresEndTheLoad_data()
{
    QTest::addColumn<int>("failFrom");
    QTest::addColumn<int>("silentFrom");
    QTest::addColumn<QStringList>("failures");
    QTest::addColumn<int>("exchanges");

    // The failed transfer's negative result is logged as its unsigned 32-bit value in uppercase
    // hex.
    const QString timeout = QString::number(quint32(-ETIMEDOUT), 16).toUpper();
    QTest::newRow("sync, transfer fails") << 1 << 0 << QStringList(5, "Ошибка Boot Cmd Res=>0x" + timeout) << 5;
    // Exchanges 1 to 3 are answered; 4 to 8 come back empty, which makes five failures.
    QTest::newRow("Get ID, no answer") << 0 << 4 << QStringList(5, "Ошибка Boot Cmd RdN=0") << 8;
    // Exchange 5 is the erase command and 6 is its packet. The failed packet is followed by four
    // failed command retries, 7 to 10, so a retry starts again from the command.
    QTest::newRow("erase packet, then everything fails")
        << 6 << 0
        << (QStringList{"Ошибка Boot Pkt Res=>0x" + timeout} + QStringList(4, "Ошибка Boot Cmd Res=>0x" + timeout))
        << 10;
    // Exchange 8 is the address packet of the first write.
    QTest::newRow("write address, no answer")
        << 0 << 8 << (QStringList{"Ошибка Boot Pkt RdN=0"} + QStringList(4, "Ошибка Boot Cmd RdN=0")) << 12;
}

void TestMcuBootLoader::fiveFailuresEndTheLoad()
{
    QFETCH(int, failFrom);
    QFETCH(int, silentFrom);
    QFETCH(QStringList, failures);
    QFETCH(int, exchanges);

    Rig rig;
    rig.connectLink();
    rig.usb.failSerialFrom = failFrom;
    rig.usb.silentSerialFrom = silentFrom;
    rig.load(pattern(256));

    QCOMPARE(rig.err.count(), 1);
    QCOMPARE(rig.stp.count(), 0);
    QCOMPARE(rig.chk.count(), 0);
    const QStringList &messages = rig.events.messages;
    // The load ends with the five failures and the four retry notices between them.
    QCOMPARE(messages.mid(messages.size() - 9), withRetries(failures));
    // Nothing follows the fifth failure: no further exchange, the lines stay as they are.
    QCOMPARE(rig.usb.serialExchanges, exchanges);
    // Only the two reset line controls went out; the one that leaves the boot loader never did.
    QCOMPARE(rig.usb.of(6).size(), 2);
    QCOMPARE(rig.usb.sent.last().op, 7);
    QVERIFY(rig.link.isOpen());
    QVERIFY(rig.events.connections.isEmpty());
}

void TestMcuBootLoader::failedLineControl_data()
{
    QTest::addColumn<int>("failing");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("exchanges");

    const QString result = QString::number(-ETIMEDOUT);
    // The first and second line controls fail before any serial exchange. The third, which leaves
    // the boot loader, fails after the full 12-exchange dialogue for 16 bytes.
    QTest::newRow("RST=0") << 1 << "Ошибка MCU[RST=0]=>" + result << 0;
    QTest::newRow("RST=1") << 2 << "Ошибка MCU[RST=1]=>" + result << 0;
    QTest::newRow("leave") << 3 << "Ошибка Stop Bootload" + result << 12;
}

void TestMcuBootLoader::failedLineControl()
{
    QFETCH(int, failing);
    QFETCH(QString, failure);
    QFETCH(int, exchanges);

    Rig rig;
    rig.connectLink();
    rig.usb.failLineControl = failing;
    rig.load(pattern(16));

    QCOMPARE(rig.events.messages.last(), failure);
    QCOMPARE(rig.err.count(), 1);
    QCOMPARE(rig.stp.count(), 0);
    QCOMPARE(rig.usb.of(6).size(), failing);
    QCOMPARE(rig.usb.serialExchanges, exchanges);
    QVERIFY(rig.link.isOpen());
}

void TestMcuBootLoader::syncByteGoesAloneAndCommandsWithComplement()
{
    Rig rig;
    rig.connectLink();
    rig.load(pattern(16));

    const QList<McuProbe::Sent> serial = rig.usb.of(7);
    // The data are swapped pairwise with the header: the lone sync byte travels after its spare byte.
    QCOMPARE(headerOf(serial.at(0).wire), (QList<int>{0, 7, 1, 128}));
    QCOMPARE(serial.at(0).wire.mid(Pkt::HeaderSize), QByteArray::fromHex("007F"));
    // Get goes out as 00 FF, swapped to FF 00 on the wire.
    QCOMPARE(headerOf(serial.at(1).wire), (QList<int>{0, 7, 2, 128}));
    QCOMPARE(serial.at(1).wire.mid(Pkt::HeaderSize), QByteArray::fromHex("FF00"));
    QCOMPARE(serial.at(2).wire.mid(Pkt::HeaderSize), QByteArray::fromHex("FE01"));
    // The first four serial writes heard: sync, then Get, Get Version and Get ID, each with its
    // complement.
    const QList<QByteArray> heard = rig.device.mcuSerialWrites();
    QCOMPARE(heard.mid(0, 4), (QList<QByteArray>{QByteArray::fromHex("7F"), QByteArray::fromHex("00FF"),
                                                 QByteArray::fromHex("01FE"), QByteArray::fromHex("02FD")}));
}

void TestMcuBootLoader::singleBytePacketCarriesItsComplement()
{
    Rig rig;
    rig.connectLink();
    // bootPacket is called on its own, with no reset into the boot loader first.
    rig.loader.bootPacket(QByteArrayView("\x7F", 1));

    const QByteArray wire = rig.usb.of(7).last().wire;
    QCOMPARE(headerOf(wire), (QList<int>{0, 7, 2, 128}));
    // A one-byte packet gets its complement (7F becomes 7F 80), and the pairwise swap then puts 80
    // 7F on the wire.
    QCOMPARE(wire.mid(Pkt::HeaderSize), QByteArray::fromHex("807F"));
    QCOMPARE(rig.device.mcuSerialWrites().last(), QByteArray::fromHex("7F80"));
    // An MCU that runs its program is silent; the link stays.
    QCOMPARE(rig.events.messages, QStringList{"Ошибка Boot Pkt RdN=0"});
    QVERIFY(rig.link.isOpen());
}

void TestMcuBootLoader::resetLinesAndPauses()
{
    Rig rig;
    rig.connectLink();
    rig.load(pattern(16));

    // Two pauses: 50 ms after holding reset, and 100 ms after the release and before the first
    // serial exchange.
    QCOMPARE(rig.clock.pauses(), (QList<int>{50, 100}));
    const QList<McuProbe::Sent> lines = rig.usb.of(6);
    QCOMPARE(lines.size(), 3);
    // Two words, high byte first after the swap: hold in reset, release into the boot loader, leave.
    QCOMPARE(lines.at(0).wire.mid(Pkt::HeaderSize), QByteArray::fromHex("30C00080"));
    QCOMPARE(lines.at(1).wire.mid(Pkt::HeaderSize), QByteArray::fromHex("30C000C0"));
    QCOMPARE(lines.at(2).wire.mid(Pkt::HeaderSize), QByteArray::fromHex("0000FFFF"));
    QCOMPARE(headerOf(lines.at(0).wire).mid(0, 3), (QList<int>{0, 6, 4}));
    QCOMPARE(lines.at(0).pausesBefore, 0);
    QCOMPARE(lines.at(1).pausesBefore, 1);
    QCOMPARE(rig.usb.of(7).first().pausesBefore, 2);
    // The third request overall is serial, so nothing goes between the two line controls and the
    // sync.
    QCOMPARE(rig.usb.sent.at(2).op, 7);
}

void TestMcuBootLoader::verifyMismatchIsRetried_data()
{
    QTest::addColumn<int>("mismatches");
    QTest::addColumn<bool>("finished");

    QTest::newRow("once") << 1 << true;
    QTest::newRow("four times") << 4 << true;
    QTest::newRow("five times") << 5 << false;
}

void TestMcuBootLoader::verifyMismatchIsRetried()
{
    QFETCH(int, mismatches);
    QFETCH(bool, finished);

    Rig rig;
    rig.connectLink();
    // 4 greeting and 2 erase exchanges, 3 for the write, then Read, address and count:
    // the 12th reply carries the data, each retry three exchanges later.
    for (int i = 0; i < mismatches; ++i)
        rig.usb.corruptReplies.insert(12 + 3 * i);
    rig.load(pattern(16));

    QStringList expected;
    // Each mismatch logs two lines. At most four retries are logged, and a fifth mismatch ends the
    // check.
    for (int a = 1; a <= std::min(mismatches, 4); ++a)
        expected << "Ошибка сверки данных."
                 << QStringLiteral("Ошибка сверки данных. Повтор команды, попытка номер %1").arg(a);
    if (finished) {
        expected << QStringLiteral("Количество повторных запросов =%1").arg(mismatches)
                 << "Ошибок при проверке не обнаружено."
                 << "Проверка данных завершена.";
    } else {
        expected << "Ошибка сверки данных."
                 << "Количество повторных запросов =4"
                 << "Ошибка, проверка данных прекращена.";
    }
    const QStringList &messages = rig.events.messages;
    QCOMPARE(messages.mid(messages.indexOf("Процесс проверки запущен") + 1), expected);
    QCOMPARE(rig.stp.count(), finished ? 1 : 0);
    QCOMPARE(rig.err.count(), finished ? 0 : 1);
    // A failed check skips the line control that leaves the boot loader.
    QCOMPARE(rig.usb.of(6).size(), finished ? 3 : 2);
    // 9 exchanges come before checking, plus 3 per read attempt: one attempt per mismatch plus the
    // clean one, capped at 5. For example, 1 mismatch gives 9 + 6 = 15.
    QCOMPARE(rig.usb.serialExchanges, 9 + 3 * std::min(mismatches + 1, 5));
}

void TestMcuBootLoader::shortImagesArePadded_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("written");
    QTest::addColumn<QList<int>>("reads");

    // Writes are padded with 0xFF to a multiple of 4 (10 becomes 12, 1 becomes 4). Reads are even:
    // 10 bytes as one read, 9 as 8 + 2, 1 as 2.
    QTest::newRow("10 bytes") << 10 << 12 << QList<int>{10};
    QTest::newRow("9 bytes") << 9 << 12 << QList<int>{8, 2};
    QTest::newRow("1 byte") << 1 << 4 << QList<int>{2};
}

void TestMcuBootLoader::shortImagesArePadded()
{
    QFETCH(int, size);
    QFETCH(int, written);
    QFETCH(QList<int>, reads);

    Rig rig;
    rig.connectLink();
    const QByteArray image = pattern(size);
    rig.load(image);

    QCOMPARE(rig.stp.count(), 1);
    QCOMPARE(rig.events.messages.at(1), QStringLiteral("Процесс загрузки завершен, передано %1 байт.").arg(size));
    QCOMPARE(rig.device.mcuFlash().left(written), image + QByteArray(written - size, char(0xFF)));
    const QList<Operation> all = rig.dialogue();
    QCOMPARE(only('W', all), (QList<Operation>{{'W', Base, written}}));
    QList<int> readSizes;
    for (const Operation &read : only('R', all))
        readSizes.append(read.size);
    QCOMPARE(readSizes, reads);
    // Progress never counts the padding: every count stays within the image size and the last one
    // equals it.
    for (quint32 count : rig.counts())
        QVERIFY(count <= quint32(size));
    QCOMPARE(rig.counts().last(), quint32(size));
}

void TestMcuBootLoader::oversizeImageIsRefusedUntouched_data()
{
    QTest::addColumn<int>("size");

    // The MCU flash holds 0x100000 bytes. An image of 0x100001 bytes pads to 0x100004 and is
    // refused the same way, with the message giving the unpadded size.
    QTest::newRow("one word over") << 0x100004;
    QTest::newRow("one byte over, padded") << 0x100001;
}

void TestMcuBootLoader::oversizeImageIsRefusedUntouched()
{
    QFETCH(int, size);

    Rig rig;
    rig.connectLink();
    rig.load(QByteArray(size, char(0x5A)));

    QCOMPARE(rig.events.messages,
             QStringList{QStringLiteral("Ошибка, образ MCU не помещается во флеш-память: %1 байт").arg(size)});
    QCOMPARE(rig.err.count(), 1);
    QCOMPARE(rig.stt.count(), 0);
    QVERIFY(rig.usb.transfers().isEmpty());
    // The whole flash is still erased.
    QCOMPARE(rig.device.mcuFlash(), QByteArray(0x100000, char(0xFF)));
}

void TestMcuBootLoader::levelTenLogsTheGreeting()
{
    Rig rig;
    rig.connectLink();
    // Level 10 adds the command list, version, ID and the erase result of each sector to the log,
    // right after the start message.
    rig.link.setLevel(10);
    rig.load(pattern(16));

    const QStringList &messages = rig.events.messages;
    QCOMPARE(messages.mid(1, 4),
             (QStringList{"Boot command enabled=0x31; 0x0; 0x1; 0x2; 0x11; 0x21; 0x31; 0x44; ",
                          "Get Version=0x31; 0x0; 0x0; ", "Get MCU ID=0x1; 0x4; 0x13; ", "Erase Page[0] OK"}));
    QCOMPARE(rig.stp.count(), 1);
}

void TestMcuBootLoader::workerServesLoadMcu()
{
    FakeClock clock;
    VirtualController device(clock);
    // The same kind of load through TThread: checkDev, then loadMcu, then wait before the results
    // are checked on this thread.
    TThread thread(&device, &clock);
    QSignalSpy stp(thread.mem(TThread::MemMcu), &TMem::Stp);
    QSignalSpy err(thread.mem(TThread::MemMcu), &TMem::Err);
    thread.checkDev();
    const QByteArray image = pattern(0x8000 + 36);
    thread.loadMcu(image.constData(), quint32(image.size()));
    thread.wait();

    QCOMPARE(stp.count(), 1);
    QCOMPARE(err.count(), 0);
    QCOMPARE(device.mcuFlash().left(image.size()), image);
    // The worker's MCU memory record is placed at Base.
    QCOMPARE(thread.mem(TThread::MemMcu)->addr, Base);
}

QTEST_GUILESS_MAIN(TestMcuBootLoader)
#include "tst_mcubootloader.moc"
