/*
 * Drives VirtualController through the UsbBackend calls a host makes (scan, open,
 * setConfiguration, claimInterface, bulkWrite, bulkRead), and through helpers such as command(),
 * exchange() and flashTransfer() that send a request on endpoint 0x01 and read the reply from
 * 0x81. A FakeClock makes time virtual, so reply delays, time-outs, flash busy time and counter
 * growth can be compared as exact microsecond values. HookedClock is used where a test must act
 * while the device waits. The tests cover boot mode, the identity and counter blocks, SPI flash
 * pass-through, the monitor endpoint 0x82, unplugging, seeded fault injection and the state file
 * on disk.
 */
#include "crc16usb.h"
#include "devicesession.h"
#include "fakeclock.h"
#include "filesizelimit.h"
#include "identifiers.h"
#include "monitorsource.h"
#include "spiflash.h"
#include "tdev.h"
#include "tracesource.h"
#include "virtualcontroller.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cerrno>
#include <functional>

using namespace DeviceSession;

namespace {
// Flash address of the identifiers block (MAC, serial, month, description) that the tests read.
constexpr int IdentifiersAddress = 0x60000;

// Flash address of the CRC-protected record that recordIsValid() checks.
constexpr int RecordAddress = 0x70000;

// A clock that lets a test act while the device waits on it.
class HookedClock final : public Clock
{
public:
    // Runs on every sleep, before time advances, so whatever it does happens while the device is
    // waiting. When it is empty the clock behaves like a plain FakeClock.
    std::function<void()> onSleep;

    // Milliseconds are turned into microseconds, so the hook runs once per sleep whichever
    // overload the device calls.
    void sleepMs(int ms) override { sleepUs(qint64(ms) * 1000); }
    void sleepUs(qint64 us) override
    {
        if (onSleep)
            onSleep();
        base.advanceUs(us);
    }
    // Time comes from the wrapped FakeClock, and only sleeps move it forward.
    qint64 nowUs() const override { return base.nowUs(); }

private:
    FakeClock base;
};

// Reads a flash range the way the link does: odd chunks of at most 255 bytes.
QByteArray readFlash(UsbBackend &backend, int address, int count)
{
    QByteArray bytes;
    while (bytes.size() < count) {
        // For example, a count of 300 is read as 256 trimmed to 255, then 45. Each chunk starts at
        // address plus the bytes already read.
        int chunk = qMin(256, count - int(bytes.size()));
        if (chunk % 2 == 0)
            --chunk;
        bytes += flashTransfer(backend, flashCommand(SpiFlash::Read, address + int(bytes.size())), quint16(chunk));
    }
    return bytes;
}

bool recordIsValid(const QByteArray &record)
{
    // The first two bytes hold the CRC, most significant byte first. Crc16Usb covers everything
    // after them, and the size must also equal TDev::RecordSize.
    const quint16 stored = qFromBigEndian<quint16>(record.constData());
    const quint16 computed =
        Crc16Usb().compute(reinterpret_cast<const quint8 *>(record.constData()) + 2, int(record.size()) - 2);
    return record.size() == TDev::RecordSize && stored == computed;
}

void eraseAndProgram(UsbBackend &backend, FakeClock &clock, int address, const QByteArray &data)
{
    const QByteArray writeEnable(1, char(SpiFlash::WriteEnable));
    // A WriteEnable is sent before the erase and again before the program.
    flashTransfer(backend, writeEnable, 0);
    flashTransfer(backend, flashCommand(SpiFlash::PageErase, address), 0);
    // The fake clock is moved on by EraseBusyUs after each step. passThroughProgramsTheFlash uses
    // the same waits before it checks the programmed bytes.
    clock.advanceUs(SpiFlash::EraseBusyUs);
    flashTransfer(backend, writeEnable, 0);
    flashTransfer(backend, flashCommand(SpiFlash::PageProgram, address) + data, 0);
    clock.advanceUs(SpiFlash::EraseBusyUs);
}
} // namespace

class TestVirtualController : public QObject
{
    Q_OBJECT

private slots:
    void presentsTheControllerIdentity()
    {
        FakeClock clock;
        VirtualController device(clock);
        QCOMPARE(device.scan(), 1);
        QCOMPARE(device.open(0), 0);
        char product[20];
        // productString() returns the length it wrote; the array is not zero-terminated for the
        // comparison.
        const int length = device.productString(product, sizeof product);
        QCOMPARE(QByteArray(product, length), QByteArray("KORA T-530A"));
        // VendorId and ProductId are class constants, so they are checked here rather than asked
        // of the device.
        QCOMPARE(UsbBackend::VendorId, quint16(0x0451));
        QCOMPARE(UsbBackend::ProductId, quint16(0x9001));
    }

    void configurationsHaveTheirEndpoints_data()
    {
        QTest::addColumn<int>("configuration");
        QTest::addColumn<int>("endpoint");
        QTest::addColumn<bool>("present");
        // Configuration 2 has the command (0x01), reply (0x81) and monitor (0x82) endpoints.
        // Configuration 1 has only the boot stream endpoint 0x06.
        QTest::newRow("2: commands") << 2 << 0x01 << true;
        QTest::newRow("2: replies") << 2 << 0x81 << true;
        QTest::newRow("2: monitor") << 2 << 0x82 << true;
        QTest::newRow("2: no boot stream") << 2 << 0x06 << false;
        QTest::newRow("1: boot stream") << 1 << 0x06 << true;
        QTest::newRow("1: no commands") << 1 << 0x01 << false;
        QTest::newRow("1: no replies") << 1 << 0x81 << false;
    }

    void configurationsHaveTheirEndpoints()
    {
        QFETCH(int, configuration);
        QFETCH(int, endpoint);
        QFETCH(bool, present);
        FakeClock clock;
        VirtualController device(clock);
        QCOMPARE(device.open(0), 0);
        QCOMPARE(device.setConfiguration(configuration), 0);
        QCOMPARE(device.claimInterface(0), 0);
        QCOMPARE(device.checkEndpoint(endpoint) == 0, present);
        // A missing endpoint must give a negative error code, not just a nonzero value.
        if (!present)
            QVERIFY(device.checkEndpoint(endpoint) < 0);
    }

    void bootModeRecordsTheRawStream()
    {
        FakeClock clock;
        VirtualOptions options;
        options.bootMode = true;
        VirtualController device(clock, options);
        QCOMPARE(device.open(0), 0);
        // In boot mode configuration 2 is refused, so only the boot stream can be used.
        QVERIFY(device.setConfiguration(2) < 0);
        QCOMPARE(device.setConfiguration(1), 0);
        QCOMPARE(device.claimInterface(0), 0);

        QByteArray image(130, '\0');
        for (int i = 0; i < image.size(); ++i)
            image[i] = char(i * 3);
        // The 130-byte image is sent as writes of 64, 64 and 2 bytes.
        for (int at = 0; at < image.size(); at += 64) {
            const int chunk = qMin(64, int(image.size()) - at);
            QCOMPARE(device.bulkWrite(0x06, image.constData() + at, chunk, 1000), chunk);
        }
        // bootChunks() keeps one entry per bulk write, so the write boundaries can be checked as
        // well as the joined bytes.
        const QList<QByteArray> chunks = device.bootChunks();
        QCOMPARE(chunks.size(), 3);
        QCOMPARE(chunks.at(0).size(), 64);
        QCOMPARE(chunks.at(1).size(), 64);
        QCOMPARE(chunks.at(2).size(), 2);
        QCOMPARE(chunks.at(0) + chunks.at(1) + chunks.at(2), image);
        // Nothing counts as booted until the handle is closed.
        QVERIFY(device.bootedImage().isEmpty());

        // Closed after the stream, the controller starts the image and comes back as a new device
        // running normally: configuration 2 exists again.
        QSignalSpy changes(&device, &UsbBackend::devicesChanged);
        device.close();
        QCOMPARE(changes.size(), 1);
        QCOMPARE(device.bootedImage(), image);
        QCOMPARE(device.scan(), 1);
        QVERIFY(openNormal(device));
        // After the restart the normal command path answers the identity request with its 14
        // bytes.
        const Reply identity = command(device, 0, 3);
        QCOMPARE(identity.data.size(), 14);
        QCOMPARE(word16(identity.data, 0), quint16(0x0400));
    }

    void bootModeWithoutAStreamStaysInBootMode()
    {
        FakeClock clock;
        VirtualOptions options;
        options.bootMode = true;
        VirtualController device(clock, options);
        QSignalSpy changes(&device, &UsbBackend::devicesChanged);
        QCOMPARE(device.open(0), 0);
        device.close();
        // With no stream sent, close() restarts nothing: no devicesChanged signal, and the device
        // reopens still in boot mode.
        QCOMPARE(changes.size(), 0);
        QCOMPARE(device.open(0), 0);
        QVERIFY(device.setConfiguration(2) < 0);
    }

    void sizeExchangeAnswersTheBufferSize_data()
    {
        QTest::addColumn<int>("bufferSize");
        QTest::newRow("full size") << 1536;
        QTest::newRow("small") << 200;
    }

    void sizeExchangeAnswersTheBufferSize()
    {
        QFETCH(int, bufferSize);
        FakeClock clock;
        VirtualOptions options;
        options.bufferSize = quint16(bufferSize);
        VirtualController device(clock, options);
        QVERIFY(openNormal(device));
        // The host offers 1536 in a 10-byte packet whose WdS and RdS it leaves unset.
        QByteArray request = packet(0, 2, 0);
        request.append(char(0x06));
        request.append(char(0x00));
        const Reply reply = exchange(device, request, 5000);
        // The 10 bytes are the 8-byte header and one 16-bit word. That word is the configured
        // buffer size rather than the 1536 offered, so the "small" row gets 200.
        QCOMPARE(reply.result, 10);
        QCOMPARE(reply.header.Id, quint16(0));
        QCOMPARE(reply.header.Op, quint8(2));
        QCOMPARE(reply.header.RdS, quint16(2));
        QCOMPARE(word16(reply.data, 0), quint16(bufferSize));
    }

    void identityRecord()
    {
        FakeClock clock;
        VirtualOptions options;
        options.model = TDev::ModelNT;
        VirtualController device(clock, options);
        QVERIFY(openNormal(device));
        Reply reply = command(device, 0, 3);
        QCOMPARE(reply.header.RdS, quint16(14));
        QCOMPARE(reply.data.size(), 14);
        // Word 0 is the model and word 1 the version; a fresh device reports
        // TDev::SupportedVersion.
        QCOMPARE(word16(reply.data, 0), TDev::ModelNT);
        QCOMPARE(word16(reply.data, 1), TDev::SupportedVersion);

        // The setters change later identity replies without reopening the device.
        device.setModel(0);
        device.setVersion(0x0105);
        reply = command(device, 0, 3);
        QCOMPARE(word16(reply.data, 0), quint16(0));
        QCOMPARE(word16(reply.data, 1), quint16(0x0105));
    }

    void freshFlashHoldsValidRecordAndIdentifiers_data()
    {
        QTest::addColumn<quint16>("model");
        QTest::addColumn<quint8>("macTail");
        // Only the last MAC byte depends on the model.
        QTest::newRow("LT") << TDev::ModelLT << quint8(0xD0);
        QTest::newRow("NT") << TDev::ModelNT << quint8(0xD1);
    }

    void freshFlashHoldsValidRecordAndIdentifiers()
    {
        QFETCH(quint16, model);
        QFETCH(quint8, macTail);
        FakeClock clock;
        VirtualOptions options;
        options.model = model;
        VirtualController device(clock, options);
        QVERIFY(openNormal(device));

        const QByteArray record = readFlash(device, RecordAddress, TDev::RecordSize);
        QVERIFY(recordIsValid(record));
        // The bytes after the CRC are not all zero, so the record holds real contents rather than
        // a blank block.
        QVERIFY(record.mid(2) != QByteArray(TDev::ConfigSize, '\0'));

        const QByteArray block = readFlash(device, IdentifiersAddress, TDev::IdentifiersSize);
        const auto *bytes = reinterpret_cast<const quint8 *>(block.constData());
        const Identifiers::Mac mac{0x02, 0xA7, 0x3C, 0xD1, 0x00, macTail};
        QCOMPARE(Identifiers::mac(bytes), mac);
        // A fresh device has serial 1. For the month only the range is checked.
        QCOMPARE(Identifiers::serial(bytes), quint16(1));
        QVERIFY(Identifiers::month(bytes) >= 1 && Identifiers::month(bytes) <= 12);
        QVERIFY(Identifiers::description(bytes).startsWith(QStringLiteral("Виртуальный контроллер")));
    }

    void corruptedFlashByteBreaksTheRecord()
    {
        FakeClock clock;
        VirtualController device(clock);
        QVERIFY(openNormal(device));
        // Changing one byte at offset 100 of the record must make the stored CRC mismatch.
        device.corruptFlashByte(RecordAddress + 100);
        QVERIFY(!recordIsValid(readFlash(device, RecordAddress, TDev::RecordSize)));
    }

    void passThroughProgramsTheFlash()
    {
        FakeClock clock;
        VirtualController device(clock);
        QVERIFY(openNormal(device));
        const QByteArray data("\x12\x34\x56", 3);
        flashTransfer(device, QByteArray(1, char(SpiFlash::WriteEnable)), 0);
        // The erase is sent with command() so its reply can be seen: header only, 8 bytes.
        const Reply erase = command(device, 0, 1, 0, flashCommand(SpiFlash::PageErase, 0x1000));
        QCOMPARE(erase.result, 8);
        // No clock time has passed since the erase, so the status still shows write-in-progress.
        QCOMPARE(flashTransfer(device, QByteArray(1, char(SpiFlash::ReadStatus)), 1),
                 QByteArray(1, char(SpiFlash::StatusWip)));
        clock.advanceUs(SpiFlash::EraseBusyUs);
        flashTransfer(device, QByteArray(1, char(SpiFlash::WriteEnable)), 0);
        flashTransfer(device, flashCommand(SpiFlash::PageProgram, 0x1000) + data, 0);
        clock.advanceUs(SpiFlash::EraseBusyUs);

        // The three programmed bytes are followed by an erased 0xFF, so the program touched only
        // the bytes it was given.
        QCOMPARE(device.flash(0x1000, 4), data + char(0xFF));
        const Reply read = command(device, 0, 1, 0, flashCommand(SpiFlash::Read, 0x1000), 3);
        QCOMPARE(read.header.RdS, quint16(3));
        QCOMPARE(read.data, data);
        // Busy time adds up as one erase, plus the program's fixed part, plus three times the
        // per-byte cost.
        QCOMPARE(device.flashBusyTotalUs(),
                 SpiFlash::EraseBusyUs + SpiFlash::ProgramBusyUs + 3 * SpiFlash::ProgramBusyPerByteUs);
    }

    void counterBlocksHaveTheirSizes_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("op");
        QTest::addColumn<int>("ch");
        QTest::addColumn<int>("size");
        // Columns are the block's id, op and channel, and its data size. The reply length must be
        // 8 + size and the header must echo the request.
        QTest::newRow("general A") << 0 << 5 << 0 << 52;
        QTest::newRow("general B") << 5 << 1 << 0 << 52;
        QTest::newRow("general C") << 1 << 3 << 0 << 28;
        QTest::newRow("IP channel 7") << 3 << 2 << 7 << 64;
        QTest::newRow("decoder 4") << 8 << 2 << 4 << 16;
        QTest::newRow("radio 1") << 6 << 2 << 1 << 32;
    }

    void counterBlocksHaveTheirSizes()
    {
        QFETCH(int, id);
        QFETCH(int, op);
        QFETCH(int, ch);
        QFETCH(int, size);
        FakeClock clock;
        VirtualController device(clock);
        QVERIFY(openNormal(device));
        const Reply reply = command(device, quint16(id), quint8(op), quint8(ch));
        QCOMPARE(reply.result, 8 + size);
        QCOMPARE(reply.header.Id, quint16(id));
        QCOMPARE(reply.header.Op, quint8(op));
        QCOMPARE(reply.header.Ch, quint8(ch));
        QCOMPARE(reply.header.RdS, quint16(size));
    }

    void countersAdvanceWithTime()
    {
        FakeClock clock;
        VirtualController device(clock);
        QVERIFY(openNormal(device));
        const QByteArray dspBefore = command(device, 0, 5).data;
        const QByteArray linkBefore = command(device, 3, 2, 3).data;
        // Before the clock moves, word 0 of the first general block is 0.
        QCOMPARE(word32(dspBefore, 0), 0u);

        clock.advanceUs(10'000'000);
        const QByteArray dsp = command(device, 0, 5).data;
        const QByteArray mcu = command(device, 5, 1).data;
        const QByteArray eth = command(device, 1, 3).data;
        const QByteArray link = command(device, 3, 2, 3).data;
        // After 10,000,000 us both general blocks report 10 in word 0; resetKeepsTheRunTime shows
        // the same word reading 5 after 5 s.
        QCOMPARE(word32(dsp, 0), 10u);
        QCOMPARE(word32(mcu, 0), 10u);
        QVERIFY(word32(dsp, 1) > 0);
        // The other words only have to grow, or be nonzero, so their exact rates are not fixed by
        // this test.
        QVERIFY(word32(dsp, 9) > word32(dspBefore, 9));
        QVERIFY(word32(dsp, 10) > word32(dsp, 9));
        QVERIFY(word32(mcu, 11) > 0);
        // Bit 0 of Ethernet word 0 must be set.
        QCOMPARE(word32(eth, 0) & 0x1, 1u);
        QVERIFY(word32(eth, 6) > 0);
        QVERIFY(word32(link, 3) > word32(linkBefore, 3));
        QVERIFY(word32(link, 15) > 0);
    }

    void resetsClearTheirCounters_data()
    {
        QTest::addColumn<int>("resetId");
        QTest::addColumn<int>("resetOp");
        QTest::addColumn<int>("readId");
        QTest::addColumn<int>("readOp");
        QTest::addColumn<int>("ch");
        QTest::addColumn<int>("word");
        // Columns are the reset op, then the read op, the channel, and the word the reset must
        // clear.
        QTest::newRow("general A packets") << 0 << 4 << 0 << 5 << 0 << 9;
        QTest::newRow("general B packets") << 5 << 0 << 5 << 1 << 0 << 9;
        QTest::newRow("Ethernet frames") << 1 << 2 << 1 << 3 << 0 << 3;
        QTest::newRow("IP channel 0 audio packets") << 3 << 1 << 3 << 2 << 0 << 9;
        QTest::newRow("decoder 0 frames") << 8 << 1 << 8 << 2 << 0 << 2;
        QTest::newRow("radio 0 receive errors") << 6 << 1 << 6 << 2 << 0 << 1;
    }

    void resetsClearTheirCounters()
    {
        QFETCH(int, resetId);
        QFETCH(int, resetOp);
        QFETCH(int, readId);
        QFETCH(int, readOp);
        QFETCH(int, ch);
        QFETCH(int, word);
        FakeClock clock;
        VirtualController device(clock);
        QVERIFY(openNormal(device));
        // 7,200,000,000 us (two hours) lets even slow counters become nonzero before the reset.
        clock.advanceUs(7'200'000'000);
        QVERIFY(word32(command(device, quint16(readId), quint8(readOp), quint8(ch)).data, word) > 0);

        const Reply reset = command(device, quint16(resetId), quint8(resetOp), quint8(ch));
        QCOMPARE(reset.result, 8);
        QCOMPARE(reset.header.Id, quint16(resetId));
        QCOMPARE(reset.header.Op, quint8(resetOp));
        // A reset is answered with a header only, echoing its id and op.
        QCOMPARE(reset.header.RdS, quint16(0));
        // For ids 3 and 8, which are per channel, the check below reads channel ch ^ 1 (channel 1
        // here) and expects it to keep counting.
        QCOMPARE(word32(command(device, quint16(readId), quint8(readOp), quint8(ch)).data, word), 0u);
        // Only the instance that was reset.
        if (readId == 3 || readId == 8)
            QVERIFY(word32(command(device, quint16(readId), quint8(readOp), quint8(ch ^ 1)).data, word) > 0);
    }

    void resetKeepsTheRunTime()
    {
        FakeClock clock;
        VirtualController device(clock);
        QVERIFY(openNormal(device));
        clock.advanceUs(5'000'000);
        command(device, 0, 4);
        // Op 4 clears the packet counters but not the run time: after 5 s word 0 still reads 5.
        QCOMPARE(word32(command(device, 0, 5).data, 0), 5u);
    }

    void radioPagesFollowModelAndType_data()
    {
        QTest::addColumn<quint16>("model");
        QTest::addColumn<int>("interface");
        QTest::addColumn<quint16>("type");
        QTest::addColumn<quint16>("channels");
        QTest::addColumn<int>("word");
        QTest::addColumn<quint16>("low");
        QTest::addColumn<quint16>("high");
        // As the controllers leave the factory: LT has a GM radio on interface 0 and a simple one on 1,
        // NT the other way round. Each row checks a word only its page has.
        QTest::newRow("LT GM: VDD lines")
            << TDev::ModelLT << 0 << quint16(1) << quint16(0x01) << 9 << quint16(1) << quint16(1);
        QTest::newRow("LT simple: mic supply")
            << TDev::ModelLT << 1 << quint16(0) << quint16(0x00) << 3 << quint16(1) << quint16(5);
        QTest::newRow("NT simple: supply volts")
            << TDev::ModelNT << 0 << quint16(0) << quint16(0x01) << 2 << quint16(2400) << quint16(2700);
        QTest::newRow("NT GM: line flags")
            << TDev::ModelNT << 1 << quint16(1) << quint16(0x02) << 9 << quint16(3) << quint16(3);
        QTest::newRow("NT GM: BAT volts")
            << TDev::ModelNT << 1 << quint16(1) << quint16(0x02) << 2 << quint16(2400) << quint16(2700);
    }

    void radioPagesFollowModelAndType()
    {
        QFETCH(quint16, model);
        QFETCH(int, interface);
        QFETCH(quint16, type);
        QFETCH(quint16, channels);
        QFETCH(int, word);
        QFETCH(quint16, low);
        QFETCH(quint16, high);
        FakeClock clock;
        VirtualOptions options;
        options.model = model;
        VirtualController device(clock, options);
        QVERIFY(openNormal(device));
        // Interface i is channel i of block 6 op 2. The page is 32 bytes: word 0 is the type and
        // word 1 the channels. The checked word must fall within [low, high], and its value is
        // printed on failure.
        const QByteArray block = command(device, 6, 2, quint8(interface)).data;
        QCOMPARE(block.size(), 32);
        QCOMPARE(word16(block, 0), type);
        QCOMPARE(word16(block, 1), channels);
        QVERIFY2(word16(block, word) >= low && word16(block, word) <= high,
                 qPrintable(QString::number(word16(block, word))));
    }

    void liveWritesAreRecorded_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("ch");
        QTest::addColumn<int>("size");
        QTest::newRow("PHY") << 2 << 0 << 64;
        QTest::newRow("decoder") << 8 << 3 << 6;
        QTest::newRow("codec register") << 11 << 0 << 2;
        QTest::newRow("amplifier byte") << 11 << 1 << 1;
        QTest::newRow("recorder") << 12 << 1 << 6;
    }

    void liveWritesAreRecorded()
    {
        QFETCH(int, id);
        QFETCH(int, ch);
        QFETCH(int, size);
        FakeClock clock;
        VirtualController device(clock);
        QVERIFY(openNormal(device));
        QByteArray data(size, '\0');
        for (int i = 0; i < size; ++i)
            data[i] = char(0xA0 + i);
        // Op 0 with a payload is a live write; the reply is a header only, echoing id and channel.
        const Reply reply = command(device, quint16(id), 0, quint8(ch), data);
        QCOMPARE(reply.result, 8);
        QCOMPARE(reply.header.Id, quint16(id));
        QCOMPARE(reply.header.Ch, quint8(ch));
        const LiveWrite expected{quint16(id), 0, quint8(ch), data};
        // Exactly one write is recorded, holding id, op 0, channel and the exact payload.
        QCOMPARE(device.liveWrites(), QList<LiveWrite>{expected});
    }

    void liveWriteKeepsOnlyTheBytesThatArrived()
    {
        FakeClock clock;
        VirtualController device(clock);
        QVERIFY(openNormal(device));
        // The request is built with a 64-byte payload but cut after the header plus 10 bytes.
        QByteArray request = packet(2, 0, 0, QByteArray(64, 0x11));
        request.truncate(8 + 10);
        exchange(device, request);
        QCOMPARE(device.liveWrites().size(), 1);
        // Only the 10 bytes that arrived are recorded, not padded up to 64.
        QCOMPARE(device.liveWrites().first().data, QByteArray(10, 0x11));
    }

    void traceFetchRotatesOverTheChannelsSwitchedOn()
    {
        FakeClock clock;
        VirtualController device(clock);
        QVERIFY(openNormal(device));
        // With no channel switched on, a fetch comes back as a header only, with RdS 0.
        Reply fetch = command(device, 9, 1);
        QCOMPARE(fetch.result, 8);
        QCOMPARE(fetch.header.RdS, quint16(0));

        // Mask 0x0A has bits 1 and 3 set, and the fetches below rotate over channels 1 and 3.
        QCOMPARE(command(device, 9, 0, 0x0A).result, 8);
        QList<quint16> channels;
        for (int i = 0; i < 4; ++i) {
            const qint64 before = clock.nowUs();
            fetch = command(device, 9, 1);
            // Each fetch carries more than the 2-byte channel word, and the data length matches
            // RdS.
            QVERIFY(fetch.header.RdS > 2);
            QCOMPARE(fetch.data.size(), int(fetch.header.RdS));
            // Each fetch waits exactly one frame period, 1000000 / DefaultFrameRate microseconds,
            // on the clock.
            QCOMPARE(clock.nowUs() - before, 1000000 / TraceSource::DefaultFrameRate);
            channels.append(word16(fetch.data, 0));
        }
        QCOMPARE(channels, (QList<quint16>{1, 3, 1, 3}));

        // Mask 0 switches every channel off again.
        command(device, 9, 0, 0);
        QCOMPARE(command(device, 9, 1).header.RdS, quint16(0));
    }

    void monitorSwitchIsAShortPacket()
    {
        FakeClock clock;
        VirtualController device(clock);
        QVERIFY(openNormal(device));
        // Only the first 4 header bytes are sent. The device still answers with a full header that
        // echoes id, op and channel, with RdS 0.
        const Reply reply = exchange(device, packet(10, 1, 2).left(4));
        QCOMPARE(reply.result, 8);
        QCOMPARE(reply.header.Id, quint16(10));
        QCOMPARE(reply.header.Op, quint8(1));
        QCOMPARE(reply.header.Ch, quint8(2));
        QCOMPARE(reply.header.RdS, quint16(0));
    }

    void monitorFramesCarryATonePerChannelAtTheSampleRate()
    {
        FakeClock clock;
        VirtualController device(clock);
        QVERIFY(openNormal(device));
        // Channels 0 and 1 are switched on with two short packets.
        exchange(device, packet(10, 1, 0).left(4));
        exchange(device, packet(10, 1, 1).left(4));

        QList<QByteArray> frames;
        for (int i = 0; i < 4; ++i) {
            QByteArray frame(1024, '\0');
            // Each read returns exactly one frame: a 4-byte head plus 255 four-byte samples makes
            // 4 + 1020 = 1024.
            QCOMPARE(device.bulkRead(0x82, frame.data(), int(frame.size()), 1000), 1024);
            frames.append(frame);
        }
        // Both channels' first frames are ready once 255 samples at 8000 Hz have passed, then the next ones;
        // each frame keeps the endpoint busy for its time on the bus.
        const qint64 framePeriodUs =
            qint64(MonitorSource::SamplesPerFrame) * 1000000 / MonitorSource::DefaultSampleRate;
        // The bus time appears once in the total, not once per frame.
        QCOMPARE(clock.nowUs(), 2 * framePeriodUs + MonitorSource::FrameBusUs);
        for (int i = 0; i < frames.size(); ++i) {
            // The frames alternate between channel 0 and channel 1, and word 1 of each head is 0.
            QCOMPARE(word16(frames[i], 0), quint16(i % 2));
            QCOMPARE(word16(frames[i], 1), quint16(0));
        }
        // Reads the 255 signed 32-bit samples, most significant byte first, starting at byte 4.
        const auto samples = [](const QByteArray &frame) {
            QList<qint32> values;
            for (int i = 0; i < 255; ++i)
                values.append(qFromBigEndian<qint32>(frame.constData() + 4 + 4 * i));
            return values;
        };
        const QList<qint32> first = samples(frames[0]);
        // Channel 0's first frame differs from channel 1's and from its own next frame, so the
        // tone carries on rather than repeating the same frame.
        QVERIFY(first != samples(frames[1]));
        QVERIFY(first != samples(frames[2]));
        // Peaks past plus and minus 1,000,000,000 show the tone uses most of the 32-bit range.
        QVERIFY(*std::max_element(first.begin(), first.end()) > 1'000'000'000);
        QVERIFY(*std::min_element(first.begin(), first.end()) < -1'000'000'000);
    }

    void monitorReadTimesOutWithNothingSwitchedOn()
    {
        FakeClock clock;
        VirtualController device(clock);
        QVERIFY(openNormal(device));
        QByteArray frame(1024, '\0');
        QCOMPARE(device.bulkRead(0x82, frame.data(), int(frame.size()), 1000), -ETIMEDOUT);
        // With nothing switched on, the read waits out its whole 1000 ms on the clock before
        // returning -ETIMEDOUT.
        QCOMPARE(clock.nowUs(), 1'000'000);
    }

    void monitorFrameCanBeInjectedForAChannelSwitchedOff()
    {
        FakeClock clock;
        VirtualController device(clock);
        QVERIFY(openNormal(device));
        // Channel 3 is not switched on, yet its injected frame is still delivered.
        device.injectMonitorFrame(3);
        QByteArray frame(1024, '\0');
        // The frame is read in two parts, 600 + 424 = 1024. The clock stays at 0, so an injected
        // frame is ready at once.
        QCOMPARE(device.bulkRead(0x82, frame.data(), 600, 1000), 600);
        QCOMPARE(word16(frame, 0), quint16(3));
        QCOMPARE(device.bulkRead(0x82, frame.data() + 600, 424, 100), 424);
        QCOMPARE(clock.nowUs(), 0);
        // Only one frame was injected, so the next read times out.
        QCOMPARE(device.bulkRead(0x82, frame.data(), 1024, 1000), -ETIMEDOUT);
    }

    void unplugMakesTransfersFail()
    {
        FakeClock clock;
        VirtualController device(clock);
        QSignalSpy changes(&device, &UsbBackend::devicesChanged);
        QVERIFY(openNormal(device));

        // The unplug emits one signal; afterwards scan finds nothing and write, read and open all
        // fail.
        device.unplug();
        QCOMPARE(changes.size(), 1);
        QCOMPARE(device.scan(), 0);
        const QByteArray request = packet(0, 3, 0);
        QVERIFY(device.bulkWrite(0x01, request.constData(), int(request.size()), 1000) < 0);
        QByteArray buffer(64, '\0');
        QVERIFY(device.bulkRead(0x81, buffer.data(), int(buffer.size()), 1000) < 0);
        QVERIFY(device.open(0) < 0);

        // Plugging back in emits a second signal and scan finds the device again.
        device.plug();
        QCOMPARE(changes.size(), 2);
        QCOMPARE(device.scan(), 1);
        // The old handle died with the unplug.
        QVERIFY(device.bulkWrite(0x01, request.constData(), int(request.size()), 1000) < 0);
        // close() drops the dead handle, after which a normal open works.
        device.close();
        QVERIFY(openNormal(device));
        QCOMPARE(command(device, 0, 3).header.RdS, quint16(14));
    }

    void unplugWhileWaitingForAReplyIsANoDeviceError()
    {
        HookedClock clock;
        VirtualController device(clock);
        QVERIFY(openNormal(device));
        // A 50 ms reply delay makes the device sleep on the clock, which gives the hook its
        // moment.
        device.setReplyDelayMs(50);
        // The hook is set only after openNormal, so the unplug happens during the identity
        // command.
        clock.onSleep = [&device] { device.unplug(); };
        // libusb on Linux: the transfer ends with LIBUSB_ERROR_NO_DEVICE.
        QCOMPARE(command(device, 0, 3).result, -ENXIO);
    }

    void transfersFromAnotherThreadSurviveUnplugging()
    {
        FakeClock clock;
        VirtualController device(clock);
        QVERIFY(openNormal(device));
        QAtomicInt stop;
        QList<int> results;
        // The worker sends identity commands in a loop, and after a failure it closes and reopens,
        // which may fail again while unplugged. results is touched only by the worker until wait()
        // returns.
        QThread *worker = QThread::create([&] {
            while (!stop.loadAcquire()) {
                const int result = command(device, 0, 3).result;
                results.append(result);
                if (result < 0) {
                    device.close();
                    openNormal(device);
                }
            }
        });
        worker->start();
        // Meanwhile the main thread unplugs and plugs the device 200 times.
        for (int i = 0; i < 200; ++i) {
            device.unplug();
            device.plug();
        }
        // The release store pairs with the worker's acquire load to end its loop.
        stop.storeRelease(1);
        worker->wait();
        delete worker;
        // Every result is either the full identity reply (8 + 14) or a negative error; no torn
        // length is allowed.
        for (int result : results)
            QVERIFY2(result == 8 + 14 || result < 0, qPrintable(QString::number(result)));
    }

    void slowReplyWaitsOnTheClock()
    {
        FakeClock clock;
        VirtualController device(clock);
        QVERIFY(openNormal(device));
        device.setReplyDelayMs(30);
        // The 30 ms delay is spent on the fake clock, so the exchange ends at exactly 30,000 us.
        QCOMPARE(command(device, 0, 3).result, 8 + 14);
        QCOMPARE(clock.nowUs(), 30'000);

        // Too slow for the time-out: the reply is still there for the next read.
        const QByteArray request = packet(0, 3, 0);
        device.bulkWrite(0x01, request.constData(), int(request.size()), 10);
        QByteArray buffer(64, '\0');
        // A 10 ms read gives up before the reply is ready, but the reply stays queued for the 1000
        // ms read.
        QCOMPARE(device.bulkRead(0x81, buffer.data(), int(buffer.size()), 10), -ETIMEDOUT);
        QCOMPARE(device.bulkRead(0x81, buffer.data(), int(buffer.size()), 1000), 8 + 14);
    }

    void replyLongerThanTheReadOverrunsIt()
    {
        FakeClock clock;
        VirtualController device(clock);
        QVERIFY(openNormal(device));
        // Op 5 replies with 8 + 52 = 60 bytes, more than the 20-byte buffer below.
        const QByteArray request = packet(0, 5, 0);
        device.bulkWrite(0x01, request.constData(), int(request.size()), 1000);
        QByteArray buffer(20, '\0');
        QCOMPARE(device.bulkRead(0x81, buffer.data(), int(buffer.size()), 1000), -EOVERFLOW);
        // The rest of the reply is lost with it.
        QCOMPARE(device.bulkRead(0x81, buffer.data(), int(buffer.size()), 10), -ETIMEDOUT);
    }

    void packetsAreBoundedByTheAgreedSize_data()
    {
        QTest::addColumn<int>("bufferSize");
        QTest::newRow("1536") << 1536;
        QTest::newRow("100") << 100;
        QTest::newRow("12") << 12;
    }
    void packetsAreBoundedByTheAgreedSize()
    {
        QFETCH(int, bufferSize);
        FakeClock clock;
        VirtualOptions options;
        options.bufferSize = quint16(bufferSize);
        VirtualController device(clock, options);
        QVERIFY(openNormal(device));

        // A command one byte longer than the buffer does not fit: the endpoint refuses it, nothing is answered.
        const QByteArray longest = packet(2, 0, 0, QByteArray(bufferSize - Pkt::HeaderSize, '\x01'));
        QCOMPARE(exchange(device, longest + '\x01').result, -EPIPE);
        QCOMPARE(exchange(device, longest).result, Pkt::HeaderSize);
        QCOMPARE(device.liveWrites().size(), 1);
        QCOMPARE(device.liveWrites().first().data.size(), bufferSize - Pkt::HeaderSize);

        // A flash read asking for more than the buffer holds comes back cut to the buffer.
        const Reply read = command(device, 0, 1, 0, flashCommand(SpiFlash::Read, 0), quint16(2 * bufferSize));
        QCOMPARE(read.result, bufferSize);
        QCOMPARE(read.data.size(), bufferSize - Pkt::HeaderSize);
    }

    void repliesEchoTheRequest_data()
    {
        QTest::addColumn<QByteArray>("request");
        // One row per request kind. The last row is the 4-byte monitor switch.
        QTest::newRow("size exchange") << packet(0, 2, 0, QByteArray::fromHex("0600"));
        QTest::newRow("identity") << packet(0, 3, 0);
        QTest::newRow("flash status") << packet(0, 1, 0, QByteArray(1, char(SpiFlash::ReadStatus)), 1);
        QTest::newRow("flash read") << packet(0, 1, 0, flashCommand(SpiFlash::Read, RecordAddress), 31);
        QTest::newRow("general counters") << packet(0, 5, 0);
        QTest::newRow("counter reset") << packet(0, 4, 0);
        QTest::newRow("mcu lines") << packet(0, 6, 0, QByteArray::fromHex("30C00080"));
        QTest::newRow("mcu serial") << packet(0, 7, 0, QByteArray::fromHex("007F"), 128);
        QTest::newRow("ethernet") << packet(1, 3, 0);
        QTest::newRow("ip channel") << packet(3, 2, 5);
        QTest::newRow("radio") << packet(6, 2, 1);
        QTest::newRow("decoder") << packet(8, 2, 7);
        QTest::newRow("live write") << packet(11, 0, 1, QByteArray(2, '\x12'));
        QTest::newRow("trace switch") << packet(9, 0, 3);
        QTest::newRow("monitor switch") << packet(10, 1, 2).left(4);
    }

    void repliesEchoTheRequest()
    {
        QFETCH(QByteArray, request);
        FakeClock clock;
        VirtualController device(clock);
        QVERIFY(openNormal(device));
        QByteArray head = request.left(Pkt::HeaderSize);
        // Zero padding lets the 4-byte monitor switch row be decoded as a full header; its id, op
        // and channel lie in those 4 bytes.
        head.resize(Pkt::HeaderSize, '\0');
        Pkt asked;
        asked.decode(reinterpret_cast<const quint8 *>(head.constData()));
        const Reply reply = exchange(device, request);
        // Every kind of reply is at least a header.
        QVERIFY(reply.result >= Pkt::HeaderSize);
        QCOMPARE(reply.header.Id, asked.Id);
        QCOMPARE(reply.header.Op, asked.Op);
        QCOMPARE(reply.header.Ch, asked.Ch);
    }

    void lateReplyComesAfterItsTimeOut_data()
    {
        QTest::addColumn<int>("timeoutMs");
        QTest::newRow("short request") << 1000;
        QTest::newRow("long request") << 5000;
    }

    void lateReplyComesAfterItsTimeOut()
    {
        QFETCH(int, timeoutMs);
        FakeClock clock;
        VirtualController device(clock);
        QVERIFY(openNormal(device));
        ControllerFaults::Rates rates;
        // A rate of 1 makes every reply late; the seed is 1.
        rates.lateReply = 1;
        device.setFaults(1, rates);
        const QByteArray request = packet(3, 2, 4);
        QCOMPARE(device.bulkWrite(0x01, request.constData(), int(request.size()), timeoutMs), int(request.size()));
        // The fault is chosen when the request is written, so it is counted before any read.
        QCOMPARE(device.faultsPlayed(ControllerFaults::Kind::LateReply), 1);
        // Zero rates stop new faults, while the reply already made late stays queued.
        device.setFaults(0, {});

        QByteArray buffer(128, '\0');
        // The first read times out after timeoutMs. The second gets the late reply, the 8 + 64
        // bytes of the IP channel block.
        QCOMPARE(device.bulkRead(0x81, buffer.data(), int(buffer.size()), timeoutMs), -ETIMEDOUT);
        QCOMPARE(device.bulkRead(0x81, buffer.data(), int(buffer.size()), 1000), 8 + 64);
        // The reply comes after the time-out but no later than mostLateUs beyond it.
        QVERIFY(clock.nowUs() > qint64(timeoutMs) * 1000);
        QVERIFY(clock.nowUs() <= qint64(timeoutMs) * 1000 + rates.mostLateUs);
        Pkt header;
        header.decode(reinterpret_cast<const quint8 *>(buffer.constData()));
        QCOMPARE(header.Id, quint16(3));
        QCOMPARE(header.Ch, quint8(4));
        // Faults stopped: the next reply is on time.
        QCOMPARE(command(device, 0, 3).result, 8 + 14);
    }

    void flashReplyCanComeShortOrEmpty_data()
    {
        QTest::addColumn<bool>("empty");
        QTest::newRow("short") << false;
        QTest::newRow("empty") << true;
    }

    void flashReplyCanComeShortOrEmpty()
    {
        QFETCH(bool, empty);
        FakeClock clock;
        VirtualController device(clock);
        QVERIFY(openNormal(device));
        ControllerFaults::Rates rates;
        (empty ? rates.emptyFlashReply : rates.shortFlashReply) = 1;
        // Seed 9, with the chosen kind of flash fault at rate 1.
        device.setFaults(9, rates);

        const Reply reply = command(device, 0, 1, 0, flashCommand(SpiFlash::Read, IdentifiersAddress), 211);
        // A cut reply stays consistent: its length is header + RdS, and its data is the first RdS
        // bytes of flash at that address.
        QCOMPARE(reply.result, Pkt::HeaderSize + reply.header.RdS);
        QCOMPARE(reply.data, device.flash(IdentifiersAddress, reply.header.RdS));
        if (empty)
            QCOMPARE(reply.header.RdS, quint16(0));
        else
            QVERIFY(reply.header.RdS > 0 && reply.header.RdS < 211);
        // Commands that bring nothing back, and other blocks, are never cut.
        QCOMPARE(command(device, 0, 1, 0, QByteArray(1, char(SpiFlash::WriteEnable))).result, Pkt::HeaderSize);
        QCOMPARE(command(device, 0, 5).data.size(), 52);
        // Only the one flash read drew a fault out of the three commands.
        QCOMPARE(device.faultsPlayedTotal(), 1);
    }

    void eraseCanKeepTheChipBusy()
    {
        FakeClock clock;
        VirtualController device(clock);
        QVERIFY(openNormal(device));
        ControllerFaults::Rates rates;
        // Each erase draws the fault and stays busy for an extra 800,000 us.
        rates.busyAfterErase = 1;
        rates.busyAfterEraseUs = 800'000;
        device.setFaults(2, rates);
        const QByteArray status(1, char(SpiFlash::ReadStatus));

        // The write enable draws no erase fault; the erase does.
        flashTransfer(device, QByteArray(1, char(SpiFlash::WriteEnable)), 0);
        flashTransfer(device, flashCommand(SpiFlash::PageErase, 0x10000), 0);
        QCOMPARE(device.faultsPlayed(ControllerFaults::Kind::BusyAfterErase), 1);
        // The normal erase time plus 100 ms has passed, but the chip still reports busy, and reads
        // return 0xFF instead of the flash contents.
        clock.advanceUs(SpiFlash::EraseBusyUs + 100'000);
        QCOMPARE(flashTransfer(device, status, 1), QByteArray(1, char(SpiFlash::StatusWip)));
        QCOMPARE(flashTransfer(device, flashCommand(SpiFlash::Read, IdentifiersAddress), 3), QByteArray(3, '\xFF'));
        // Once the extra 800 ms has passed, the status is 0 and reads return the real flash bytes.
        clock.advanceUs(800'000);
        QCOMPARE(flashTransfer(device, status, 1), QByteArray(1, '\0'));
        QCOMPARE(flashTransfer(device, flashCommand(SpiFlash::Read, IdentifiersAddress), 3),
                 device.flash(IdentifiersAddress, 3));
    }

    void sameSeedPlaysTheSameFaults()
    {
        ControllerFaults::Rates rates;
        // Three kinds of fault at 10% each, over 100 reads of 99 bytes from consecutive addresses.
        rates.lateReply = 0.1;
        rates.shortFlashReply = 0.1;
        rates.emptyFlashReply = 0.1;
        auto run = [&](quint32 seed) {
            FakeClock clock;
            VirtualController device(clock);
            openNormal(device);
            device.setFaults(seed, rates);
            QList<int> sizes;
            QByteArray buffer(512, '\0');
            for (int i = 0; i < 100; ++i) {
                const QByteArray request = packet(0, 1, 0, flashCommand(SpiFlash::Read, 0x60000 + i), 99);
                device.bulkWrite(0x01, request.constData(), int(request.size()), 1000);
                sizes.append(device.bulkRead(0x81, buffer.data(), int(buffer.size()), 1000));
            }
            return sizes;
        };
        const QList<int> first = run(5);
        // The same seed gives the same sequence of results, and seed 6 gives a different one.
        QCOMPARE(run(5), first);
        QVERIFY(run(6) != first);
        // The first run includes a late reply (time-out) and an empty flash reply (header only).
        QVERIFY(first.contains(-ETIMEDOUT));
        QVERIFY(first.contains(Pkt::HeaderSize));
    }

    void countsTransfersAndCommands()
    {
        FakeClock clock;
        VirtualController device(clock);
        QVERIFY(openNormal(device));
        command(device, 0, 3);
        command(device, 3, 2, 6);
        // Each command is one bulk write and one bulk read.
        QCOMPARE(device.bulkWriteCount(), 2);
        QCOMPARE(device.bulkReadCount(), 2);
        // commands() records the request headers in the order they arrived.
        const QList<Pkt> commands = device.commands();
        QCOMPARE(commands.size(), 2);
        QCOMPARE(commands.at(1).Id, quint16(3));
        QCOMPARE(commands.at(1).Ch, quint8(6));
    }

    void stateFileKeepsTheFlashForTheNextInstance()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        VirtualOptions options;
        options.statePath = dir.filePath("controller.state");
        const QByteArray data("\x01\x02\x03\x04", 4);
        {
            FakeClock clock;
            VirtualController device(clock, options);
            QVERIFY(openNormal(device));
            // The 4 bytes are programmed at 0x2000, and close() writes the state file.
            eraseAndProgram(device, clock, 0x2000, data);
            device.close();
            QVERIFY(QFile::exists(options.statePath));
            // This corruption, made after close(), still shows in the next instance below.
            device.corruptFlashByte(RecordAddress);
        }
        FakeClock clock;
        VirtualController device(clock, options);
        // A new instance loads the file without being opened: the programmed bytes, then an erased
        // 0xFF.
        QCOMPARE(device.flash(0x2000, 5), data + char(0xFF));
        QVERIFY(!recordIsValid(device.flash(RecordAddress, TDev::RecordSize)));
        // The identifiers block is kept in the file as well.
        QCOMPARE(device.flash(IdentifiersAddress, 6), QByteArray("\x02\xA7\x3C\xD1\x00\xD0", 6));
    }

    void foreignFileIsNeverWritten_data()
    {
        QTest::addColumn<QByteArray>("contents");
        // Rows are a 1 KB file of 0x11, and a zero-filled file of state-file size but without the
        // tag.
        QTest::newRow("configuration file") << QByteArray(1024, '\x11');
        QTest::newRow("state-sized file without the tag") << QByteArray(8 + 0x80000 + 0x100000, '\0');
    }
    void foreignFileIsNeverWritten()
    {
        QFETCH(QByteArray, contents);
        QTemporaryDir dir;
        VirtualOptions options;
        options.statePath = dir.filePath("unit17.mcd");
        QFile file(options.statePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();

        {
            FakeClock clock;
            VirtualController device(clock, options);
            // The foreign file is refused with this error, and the device falls back to a fresh
            // flash with a valid record.
            QVERIFY(device.stateError().contains("is not a virtual controller's state file"));
            QVERIFY(recordIsValid(device.flash(RecordAddress, TDev::RecordSize)));
            QVERIFY(openNormal(device));
            eraseAndProgram(device, clock, 0x2000, "\x01\x02");
            device.close();
            // saveState() returns true, yet the file is checked below to be byte for byte
            // unchanged.
            QVERIFY(device.saveState());
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), contents);
    }

    void stateFileServesOneControllerAtATime()
    {
        QTemporaryDir dir;
        VirtualOptions options;
        options.statePath = dir.filePath("bench.state");
        FakeClock clock;
        auto first = std::make_unique<VirtualController>(clock, options);
        // The first instance loads without error and keeps the file while it exists.
        QVERIFY(first->stateError().isEmpty());
        {
            VirtualController second(clock, options);
            // A second instance on the same path is refused for as long as the first one lives.
            QVERIFY(second.stateError().contains("is in use by another program"));
        }
        // Destroying the first instance frees the file, so a third one loads without error.
        first.reset();
        VirtualController third(clock, options);
        QVERIFY(third.stateError().isEmpty());
    }

    void failedStateWriteKeepsThePreviousState()
    {
#ifdef Q_OS_UNIX
        QTemporaryDir dir;
        VirtualOptions options;
        options.statePath = dir.filePath("bench.state");
        FakeClock clock;
        {
            VirtualController device(clock, options);
            // Saves a baseline file to compare against after the failed write.
            QVERIFY(device.saveState());
        }
        QFile file(options.statePath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        QVERIFY(!before.isEmpty());

        VirtualController device(clock, options);
        QVERIFY(openNormal(device));
        eraseAndProgram(device, clock, 0x2000, "\x01\x02");
        {
            // A full disk: every write past 64 KB fails.
            FileSizeLimit limit(64 * 1024);
            // saveState() reports failure, and the file must still hold the earlier contents, so a
            // failed save leaves the old file whole.
            QVERIFY(!device.saveState());
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        file.close();
        // Once the limit's scope ends, saving succeeds again.
        QVERIFY(device.saveState());
#else
        // Platforms other than Unix skip this test.
        QSKIP("needs a file size limit");
#endif
    }
};

QTEST_GUILESS_MAIN(TestVirtualController)
#include "tst_virtualcontroller.moc"
