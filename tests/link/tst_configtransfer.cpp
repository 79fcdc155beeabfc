/*
 * Drives a worker thread against a virtual controller on simulated time to check how the
 * configuration image moves between the application and the controller's flash. Each test builds a
 * Rig, connects at a user level and calls readDev or one of the load methods, then waits for the
 * worker with settle. Results are read from signal spies on the worker and on its per-region TMem
 * objects, and from the FlashProbe log of flash commands. The expected flash contents come from
 * reading the virtual controller directly. The read result is a heap TDev pointer carried by
 * readStp; each test takes ownership of it through delivered().
 */
#include "eventlog.h"
#include "fakeclock.h"
#include "flashprobe.h"
#include "flashprogrammer.h"
#include "pkt.h"
#include "tdev.h"
#include "tmem.h"
#include "tthread.h"
#include "usblink.h"
#include "virtualcontroller.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

// Flash address of the configuration record: a 2-byte check word at Record, followed by 794 bytes
// of configuration, 796 bytes in all.
constexpr int Record = 0x70000;
// Flash address of the identifiers block; the tests compare 212 bytes from here with the image's
// identifiers region.
constexpr int Identifiers = 0x60000;

// A worker on a virtual controller with simulated time, the flash traffic watched.
struct Rig
{
    // The members are built in declaration order, so clock exists before device, and device and
    // usb exist before thread, which uses both.
    explicit Rig(const VirtualOptions &options = {}) : device(clock, options), usb(device, clock), thread(&usb, &clock)
    {}

    // Writes raw bytes into the controller's flash before the worker opens it.
    void seedFlash(quint32 address, const QByteArray &bytes)
    {
        // A separate link opened straight on the device, so the worker's FlashProbe and spies see
        // none of this traffic.
        EventLog log;
        UsbLink direct(device, clock, log);
        QVERIFY(direct.presenceCheck());
        FlashProgrammer programmer(direct, log);
        TMem mem;
        QSignalSpy stp(&mem, &TMem::Stp);
        mem.addr = address;
        // mem only points into bytes and does not copy them, so bytes must outlive the program
        // call.
        mem.data = reinterpret_cast<const quint8 *>(bytes.constData());
        mem.size = quint32(bytes.size());
        // program() emits Stp once on success; the count of 1 fails the test on any other outcome.
        programmer.program(mem);
        QCOMPARE(stp.count(), 1);
        // The direct link is closed before the worker opens the same controller.
        direct.close();
    }
    // Sets the chip erasing a page, as a load that stopped right after its erase leaves it.
    void startErase(quint32 address)
    {
        EventLog log;
        UsbLink direct(device, clock, log);
        QVERIFY(direct.presenceCheck());
        // Erase command followed by the 24-bit page address, high byte first; 0x10000 gives DB 01
        // 00 00.
        const quint8 erase[] = {0xDB, quint8(address >> 16), quint8(address >> 8), quint8(address)};
        // Two packets go out in order: a one-byte command, then the erase. Each one waits for its
        // reply before the next is sent.
        for (const QByteArray &out : {QByteArray(1, '\x06'), QByteArray(reinterpret_cast<const char *>(erase), 4)}) {
            Pkt &header = direct.header();
            header.Id = 0;
            header.Op = 1;
            header.WdS = quint16(out.size());
            header.RdS = 0;
            std::memcpy(direct.data(), out.constData(), size_t(out.size()));
            QVERIFY(direct.send(Pkt::HeaderSize + int(out.size()), 1000) > 0);
            QVERIFY(direct.receive(1000) >= Pkt::HeaderSize);
        }
        direct.close();
    }
    void connectLink(int level = 1)
    {
        // The level decides which version mismatches are let through; see the
        // writeChecksModelAndVersion and otherVersionIsNeverRead tables.
        thread.setLevel(quint8(level));
        thread.checkDev();
        settle();
        QCOMPARE(conn.count(), 1);
        // Clears the connect traffic and its signals, so each test sees only what its own calls
        // cause.
        usb.clear();
        usb.flash.clear();
        mes.clear();
        conn.clear();
    }
    void settle() { thread.wait(); }
    QStringList messages() const
    {
        QStringList out;
        for (const auto &args : mes)
            out.append(args.at(0).toString());
        return out;
    }
    QList<quint32> counts() const
    {
        QList<quint32> out;
        for (const auto &args : cnt)
            out.append(args.at(0).toUInt());
        return out;
    }
    // The image the read delivered; the test owns it.
    std::unique_ptr<TDev> delivered() const
    {
        // Takes the first readStp argument; a failed or refused read yields null, and QVERIFY(dev)
        // catches that.
        return std::unique_ptr<TDev>(stp.isEmpty() ? nullptr : stp.at(0).at(0).value<TDev *>());
    }

    FakeClock clock;
    VirtualController device;
    FlashProbe usb;
    TThread thread;
    // The spies are members declared after thread, so they connect only once the worker exists.
    QSignalSpy mes{&thread, &TThread::mes};
    QSignalSpy conn{&thread, &TThread::conn};
    QSignalSpy stt{&thread, &TThread::readStt};
    QSignalSpy stp{&thread, &TThread::readStp};
    QSignalSpy cnt{&thread, &TThread::readCnt};
    QSignalSpy err{&thread, &TThread::readErr};
};

// A zeroed full-size image with only the model and version words set, as loadDev checks them.
QByteArray image(quint16 model, quint16 version)
{
    TDev dev{};
    dev.setWord(TDev::IdentityOffset, model);
    dev.setWord(TDev::IdentityOffset + 2, version);
    return QByteArray(reinterpret_cast<const char *>(dev.bytes), TDev::Size);
}

// Exchanges each byte pair; the read test shows the configuration lies in flash in this
// pair-swapped order.
QByteArray swapped(QByteArray bytes)
{
    swapPairs(reinterpret_cast<quint8 *>(bytes.data()), int(bytes.size()));
    return bytes;
}

QByteArray region(const TDev &dev, int offset, int size)
{
    return QByteArray(reinterpret_cast<const char *>(dev.bytes + offset), size);
}

// Check word high byte first, then a configuration area of zeros, whose CRC-16/USB is 0xD91A.
QByteArray zeroRecord(char first, char second)
{
    // With RecordSize 796: the two check bytes come first, then 794 zeros.
    QByteArray record(TDev::RecordSize, '\0');
    record[0] = first;
    record[1] = second;
    return record;
}

} // namespace

// Needed, together with qRegisterMetaType in initTestCase, so QSignalSpy can store the TDev
// pointer carried by readStp.
Q_DECLARE_METATYPE(TDev *)

class TestConfigTransfer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void readDeliversTheImage();
    void recordChecksum_data();
    void recordChecksum();
    void otherVersionIsNeverRead_data();
    void otherVersionIsNeverRead();
    void readWithoutLinkFails();
    void readWithNobodyListeningFreesTheImage();
    void shortFlashReplyFailsTheRead_data();
    void shortFlashReplyFailsTheRead();
    void readWaitsWhileTheFlashIsErasing();
    void lateReplyDuringALoadKeepsTheLinkInStep();
    void failedFlashReadDisconnects();
    void writeChecksModelAndVersion_data();
    void writeChecksModelAndVersion();
    void writeStoresControllerOrderAndChecksum();
    void readAfterWriteGivesTheSameImage();
    void identifiersAndDspImageLoads();
    void loadsWithoutLinkFail();
};

void TestConfigTransfer::initTestCase()
{
    qRegisterMetaType<TDev *>();
}

void TestConfigTransfer::readDeliversTheImage()
{
    Rig rig;
    rig.connectLink();
    rig.thread.readDev();
    rig.settle();

    QCOMPARE(rig.messages(), (QStringList{"Процесс чтения конфигурации запущен",
                                          "Процесс чтения конфигурации завершен, получено 1022 байт."}));
    // Progress in bytes: 14 for seven identity words, then 211 and 1 to finish the 212-byte
    // identifiers block (226), then the 796-byte record in steps of 255, 255, 255 and 31, giving
    // 1022.
    QCOMPARE(rig.counts(), (QList<quint32>{14, 225, 226, 481, 736, 991, 1022}));
    QCOMPARE(rig.stt.count(), 1);
    // readStt carries the model word, 0x0400 for the default virtual controller.
    QCOMPARE(rig.stt.at(0).at(0).value<quint16>(), quint16(0x0400));
    QCOMPARE(rig.err.count(), 0);
    QCOMPARE(rig.stp.count(), 1);
    const std::unique_ptr<TDev> dev = rig.delivered();
    QVERIFY(dev);

    for (int i = 0; i < 7; ++i)
        QCOMPARE(dev->identityWord(i), rig.thread.report()->ident[i]);
    // Image regions traced back to flash: identifiers as stored, check word as stored,
    // configuration pair-swapped.
    QCOMPARE(region(*dev, TDev::IdentifiersOffset, TDev::IdentifiersSize), rig.device.flash(Identifiers, 212));
    QCOMPARE(region(*dev, TDev::DeviceCheckOffset, 2), rig.device.flash(Record, 2));
    QCOMPARE(region(*dev, TDev::ConfigOffset, TDev::ConfigSize), swapped(rig.device.flash(Record + 2, 794)));
    QVERIFY(rig.thread.isFinished());
}

void TestConfigTransfer::readWithNobodyListeningFreesTheImage()
{
    // A read window cancelled while the read runs has let go of readStp; the
    // image read after that must not be lost (the leak checker of the
    // sanitizer build watches this test).
    Rig rig;
    rig.connectLink();
    // Removes every receiver of readStp, the rig's spy included; the worker still emits the image,
    // with no one left to take it.
    QObject::disconnect(&rig.thread, &TThread::readStp, nullptr, nullptr);
    rig.thread.readDev();
    rig.settle();
    QCOMPARE(rig.counts().last(), 1022u);
    QCOMPARE(rig.err.count(), 0);
}

void TestConfigTransfer::shortFlashReplyFailsTheRead_data()
{
    QTest::addColumn<int>("cut");
    // received is 211 minus cut: the reply to the first 211-byte identifiers request loses cut
    // bytes.
    QTest::addColumn<int>("received");
    // The first chunk asks for 211 bytes of the identifiers block, which has no check word.
    QTest::newRow("empty") << 211 << 0;
    QTest::newRow("short") << 100 << 111;
    QTest::newRow("one byte short") << 1 << 210;
}

void TestConfigTransfer::shortFlashReplyFailsTheRead()
{
    QFETCH(int, cut);
    QFETCH(int, received);
    Rig rig;
    rig.connectLink();
    // Only the next flash read reply is shortened; later reads get full replies.
    rig.usb.cutNextRead = cut;
    rig.thread.readDev();
    rig.settle();

    // No image is delivered; the error is reported once, and progress stops after the 14 identity
    // bytes.
    QCOMPARE(rig.stp.count(), 0);
    QCOMPARE(rig.err.count(), 1);
    QCOMPARE(rig.messages(),
             (QStringList{"Процесс чтения конфигурации запущен",
                          QString("Ошибка чтения флеш-памяти с адреса 0x60000: запрошено 211 байт, получено %1 байт")
                              .arg(received)}));
    QCOMPARE(rig.counts(), QList<quint32>{14});
    // The link is still in step: the next read delivers the flash as it is.
    QCOMPARE(rig.conn.count(), 0);
    // A second read on the same link succeeds, which shows the shortened reply left no stray bytes
    // behind.
    rig.thread.readDev();
    rig.settle();
    const std::unique_ptr<TDev> dev = rig.delivered();
    QVERIFY(dev);
    QCOMPARE(region(*dev, TDev::IdentifiersOffset, TDev::IdentifiersSize), rig.device.flash(Identifiers, 212));
}

void TestConfigTransfer::readWaitsWhileTheFlashIsErasing()
{
    Rig rig;
    // The erase is started before the worker connects, so its first flash access finds the chip
    // busy.
    rig.startErase(0x10000);
    rig.connectLink();
    rig.thread.readDev();
    rig.settle();

    const std::unique_ptr<TDev> dev = rig.delivered();
    QVERIFY(dev);
    QCOMPARE(region(*dev, TDev::IdentifiersOffset, TDev::IdentifiersSize), rig.device.flash(Identifiers, 212));
    // The identifiers block is not blank (0xFF), so a read taken during the erase would not match
    // it.
    QVERIFY(rig.device.flash(Identifiers, 212) != QByteArray(212, '\xFF'));
    // The status register is asked until the chip is idle, and only then the flash is read.
    const QList<int> opcodes = rig.usb.opcodes();
    QVERIFY(opcodes.size() > 2);
    QCOMPARE(opcodes.first(), int(FlashProbe::ReadStatus));
    // The first Read comes right after the last ReadStatus: the worker polls status until idle and
    // reads nothing before that.
    QCOMPARE(opcodes.indexOf(FlashProbe::Read), opcodes.lastIndexOf(FlashProbe::ReadStatus) + 1);
}

void TestConfigTransfer::lateReplyDuringALoadKeepsTheLinkInStep()
{
    Rig rig;
    // Level 10 is used here; the tables show it lets the most through.
    rig.connectLink(10);
    QSignalSpy loadErr(rig.thread.mem(TThread::MemBrd), &TMem::Err);
    QSignalSpy rdy(&rig.thread, &TThread::reportRdy);
    const QByteArray block(TDev::IdentifiersSize, '\x5A');
    // The status reply of the identifiers load arrives too late, so the load fails on it.
    rig.usb.timeOutReadOf = FlashProbe::ReadStatus;
    rig.thread.loadBrd(block.constData(), quint32(block.size()));
    rig.settle();
    QCOMPARE(loadErr.count(), 1);
    QVERIFY(rig.messages().contains("Ошибка чтения RDSR=>-110"));
    rig.mes.clear();

    // The status reply that came late is dropped; the read gets its own replies.
    rig.thread.readDev();
    // The stale status reply is still queued on the link; the read must drop it rather than take
    // it as its own answer.
    rig.settle();
    const std::unique_ptr<TDev> dev = rig.delivered();
    QVERIFY(dev);
    QCOMPARE(rig.err.count(), 0);
    QCOMPARE(dev->identityWord(0), quint16(0x0400));
    QCOMPARE(region(*dev, TDev::IdentifiersOffset, TDev::IdentifiersSize), rig.device.flash(Identifiers, 212));
    // The dropped reply is logged before anything else the read does.
    QVERIFY(rig.messages().first().startsWith("Отброшен ответ на прежний запрос: Pkt.Id=0x0   Pkt.Op=0x1"));

    // Counter blocks come from the channel and the interface asked for.
    rig.thread.addReport(1, 3);
    rig.thread.addReport(2, 0);
    rig.thread.pollReport();
    rig.settle();
    QCOMPARE(rdy.count(), 1);
    // Channel 3's own T1; interface 0 is the GM radio of the factory set-up.
    QCOMPARE(rig.thread.report()->link[3].word[6], 8u + 3u);
    QCOMPARE(rig.thread.report()->radio[0].word[0], quint16(1));
}

void TestConfigTransfer::recordChecksum_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<int>("corrupt");
    QTest::addColumn<QString>("report");

    // The valid record is zero configuration with check bytes D9 1A, CRC-16/USB 0xD91A stored high
    // byte first.
    QTest::newRow("valid") << zeroRecord('\xD9', '\x1A') << -1 << QString();
    // Both numbers are printed with the first check byte on the flash as their low byte.
    QTest::newRow("configuration byte") << zeroRecord('\xD9', '\x1A') << Record + 2
                                        << "Конфигурация повреждена, CRC: 0x4a6e!=0x1ad9";
    // Exchanged bytes: the stored word prints as 0xd91a, and the computed 0xD91A prints as 0x1ad9.
    QTest::newRow("check bytes exchanged")
        << zeroRecord('\x1A', '\xD9') << -1 << "Конфигурация повреждена, CRC: 0x1ad9!=0xd91a";
    // Corrupting the second check byte leaves 0xD9 as the printed low byte, with the corrupted
    // byte above it.
    QTest::newRow("check byte") << zeroRecord('\xD9', '\x1A') << Record + 1
                                << "Конфигурация повреждена, CRC: 0x1ad9!=0xe5d9";
}

void TestConfigTransfer::recordChecksum()
{
    QFETCH(QByteArray, record);
    QFETCH(int, corrupt);
    QFETCH(QString, report);

    Rig rig;
    rig.seedFlash(Record, record);
    // -1 leaves the seeded record intact; otherwise one flash byte is damaged before the worker
    // connects.
    if (corrupt >= 0)
        rig.device.corruptFlashByte(corrupt);
    rig.connectLink();
    rig.thread.readDev();
    rig.settle();

    // The whole 1022 bytes are read in every row; the checksum is judged only after that.
    QCOMPARE(rig.counts().last(), quint32(1022));
    const std::unique_ptr<TDev> dev = rig.delivered();
    if (report.isEmpty()) {
        QVERIFY(dev);
        QCOMPARE(rig.err.count(), 0);
        QCOMPARE(region(*dev, TDev::ConfigOffset, TDev::ConfigSize), QByteArray(TDev::ConfigSize, '\0'));
        return;
    }
    // A bad checksum delivers no image, emits readErr once and logs only the start line and the
    // report.
    QVERIFY(!dev);
    QCOMPARE(rig.err.count(), 1);
    QCOMPARE(rig.messages(), (QStringList{"Процесс чтения конфигурации запущен", report}));
}

void TestConfigTransfer::otherVersionIsNeverRead_data()
{
    QTest::addColumn<int>("level");
    QTest::newRow("user") << 1;
    QTest::newRow("service") << 2;
    QTest::newRow("developer") << 10;
}

void TestConfigTransfer::otherVersionIsNeverRead()
{
    QFETCH(int, level);
    VirtualOptions options;
    // The worker does not support version 0x0105 for reads at any level, unlike writes at levels 2
    // and 10.
    options.version = 0x0105;
    Rig rig(options);
    rig.connectLink(level);
    rig.thread.readDev();
    rig.settle();

    QCOMPARE(rig.messages(), QStringList{"Ошибка, версия ПО контроллера не поддерживается"});
    QCOMPARE(rig.err.count(), 1);
    QCOMPARE(rig.stt.count(), 0);
    QCOMPARE(rig.cnt.count(), 0);
    QCOMPARE(rig.stp.count(), 0);
    // The refusal comes before any flash command: readStt, progress and flash traffic are all
    // absent.
    QVERIFY(rig.usb.flash.isEmpty());
}

void TestConfigTransfer::readWithoutLinkFails()
{
    Rig rig;
    rig.thread.readDev();
    rig.settle();
    QCOMPARE(rig.err.count(), 1);
    QCOMPARE(rig.mes.count(), 0);
    // With no link, readErr is emitted, nothing is logged and nothing goes over USB.
    QVERIFY(rig.usb.transfers().isEmpty());
}

void TestConfigTransfer::failedFlashReadDisconnects()
{
    Rig rig;
    rig.connectLink();
    // The Read command write fails with -5, which the worker takes as loss of the link.
    rig.usb.failWriteOf = FlashProbe::Read;
    rig.usb.failResult = -5;
    rig.thread.readDev();
    rig.settle();

    QCOMPARE(rig.messages(), (QStringList{"Процесс чтения конфигурации запущен", "Ошибка передачи команды: 0 ошибка=-5",
                                          "Контроллер KORA T-530A отключен от шины USB",
                                          "Связь с контроллером потеряна: ошибка ввода-вывода на шине USB (-5)"}));
    // Exactly one conn(false): the failed read drops the connection and logs why.
    QCOMPARE(rig.conn.count(), 1);
    QCOMPARE(rig.conn.at(0).at(0).toBool(), false);
    QCOMPARE(rig.err.count(), 1);
    QCOMPARE(rig.stp.count(), 0);
}

void TestConfigTransfer::writeChecksModelAndVersion_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<quint16>("model");
    QTest::addColumn<quint16>("version");
    QTest::addColumn<QString>("refusal");

    const QString otherModel = "Ошибка, неправильный тип контроллера";
    const QString otherVersion = "Ошибка, версии ПО контроллера";
    // Another model is refused at every level.
    QTest::newRow("other model, level 1") << 1 << quint16(0x0401) << quint16(0x0104) << otherModel;
    QTest::newRow("other model, level 2") << 2 << quint16(0x0401) << quint16(0x0104) << otherModel;
    QTest::newRow("other model, level 10") << 10 << quint16(0x0401) << quint16(0x0104) << otherModel;
    QTest::newRow("other version, level 1") << 1 << quint16(0x0400) << quint16(0x0105) << otherVersion;
    // Another version is refused only at level 1; levels 2 and 10 load it, whether it is higher
    // (0x0105) or lower (0x0103).
    QTest::newRow("other version, level 2") << 2 << quint16(0x0400) << quint16(0x0105) << QString();
    QTest::newRow("other version, level 10") << 10 << quint16(0x0400) << quint16(0x0103) << QString();
    QTest::newRow("same version, level 1") << 1 << quint16(0x0400) << quint16(0x0104) << QString();
}

void TestConfigTransfer::writeChecksModelAndVersion()
{
    QFETCH(int, level);
    QFETCH(quint16, model);
    QFETCH(quint16, version);
    QFETCH(QString, refusal);

    Rig rig;
    rig.connectLink(level);
    TMem *record = rig.thread.mem(TThread::MemDev);
    QSignalSpy stt(record, &TMem::Stt);
    QSignalSpy stp(record, &TMem::Stp);
    QSignalSpy err(record, &TMem::Err);
    const QByteArray before = rig.device.flash(Record, 796);
    const QByteArray img = image(model, version);
    rig.thread.loadDev(img.constData(), quint32(img.size()));
    rig.settle();

    if (refusal.isEmpty()) {
        QCOMPARE(stt.count(), 1);
        QCOMPARE(stt.at(0).at(0).value<quint16>(), quint16(0x0400));
        QCOMPARE(stp.count(), 1);
        QCOMPARE(err.count(), 0);
        return;
    }
    // A refusal logs only its reason, emits Err once, sends no flash command and leaves the record
    // as before.
    QCOMPARE(rig.messages(), QStringList{refusal});
    QCOMPARE(err.count(), 1);
    QCOMPARE(stt.count(), 0);
    QVERIFY(rig.usb.flash.isEmpty());
    QCOMPARE(rig.device.flash(Record, 796), before);
}

void TestConfigTransfer::writeStoresControllerOrderAndChecksum()
{
    Rig rig;
    rig.connectLink();
    TMem *record = rig.thread.mem(TThread::MemDev);
    QSignalSpy stp(record, &TMem::Stp);
    QSignalSpy chk(record, &TMem::Chk);
    QSignalSpy cnt(record, &TMem::Cnt);
    QSignalSpy otherRecord(rig.thread.mem(TThread::MemBrd), &TMem::Stp);

    QByteArray img = image(0x0400, 0x0104);
    // Configuration bytes 34 12 in the image; flash must hold 12 34 after the pair swap.
    img[TDev::ConfigOffset] = '\x34';
    img[TDev::ConfigOffset + 1] = '\x12';
    rig.thread.loadDev(img.constData(), quint32(img.size()));
    rig.settle();

    QCOMPARE(chk.count(), 1);
    QCOMPARE(stp.count(), 1);
    QCOMPARE(cnt.last().at(0).toUInt(), 796u);
    QCOMPARE(otherRecord.count(), 0);
    // CRC-16/USB of 12 34 and 792 zero bytes is 0x891B, stored high byte first.
    QCOMPARE(rig.device.flash(Record, 4), QByteArray("\x89\x1B\x12\x34", 4));
    QCOMPARE(rig.device.flash(Record + 4, 792), QByteArray(792, '\0'));
    // Four page erases for the 796-byte record, with no Stp on the identifiers region's TMem.
    QCOMPARE(rig.usb.of(FlashProbe::PageErase).size(), 4);
}

void TestConfigTransfer::readAfterWriteGivesTheSameImage()
{
    Rig rig;
    rig.connectLink();
    const QByteArray identifiersBefore = rig.device.flash(Identifiers, 212);
    QByteArray img = image(0x0400, 0x0104);
    for (int i = 0; i < TDev::ConfigSize; ++i)
        img[TDev::ConfigOffset + i] = char(i * 31 + 5);
    rig.thread.loadDev(img.constData(), quint32(img.size()));
    // Queued without a settle in between: the worker runs the load before the read, so the read
    // sees the written record.
    rig.thread.readDev();
    rig.settle();

    const std::unique_ptr<TDev> dev = rig.delivered();
    QVERIFY(dev);
    QCOMPARE(region(*dev, TDev::ConfigOffset, TDev::ConfigSize), img.mid(TDev::ConfigOffset, TDev::ConfigSize));
    QCOMPARE(region(*dev, TDev::DeviceCheckOffset, 2), rig.device.flash(Record, 2));
    QCOMPARE(region(*dev, TDev::IdentifiersOffset, TDev::IdentifiersSize), identifiersBefore);
}

void TestConfigTransfer::identifiersAndDspImageLoads()
{
    Rig rig;
    rig.connectLink();
    QSignalSpy brdStp(rig.thread.mem(TThread::MemBrd), &TMem::Stp);
    QSignalSpy dspStp(rig.thread.mem(TThread::MemDsp), &TMem::Stp);
    QSignalSpy devStt(rig.thread.mem(TThread::MemDev), &TMem::Stt);

    QByteArray block(TDev::IdentifiersSize, '\0');
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(0xA0 ^ i);
    // 4196 bytes of DSP image, written from flash address 0.
    QByteArray dsp(4096 + 100, '\0');
    for (int i = 0; i < dsp.size(); ++i)
        dsp[i] = char(i / 3);
    const QByteArray recordBefore = rig.device.flash(Record, 796);
    rig.thread.loadBrd(block.constData(), quint32(block.size()));
    rig.thread.loadDsp(dsp.constData(), quint32(dsp.size()));
    rig.settle();

    QCOMPARE(brdStp.count(), 1);
    QCOMPARE(dspStp.count(), 1);
    QCOMPARE(devStt.count(), 0);
    QCOMPARE(rig.device.flash(Identifiers, 212), block);
    // Both loads land at their own addresses, and the configuration record is left as before.
    QCOMPARE(rig.device.flash(0, int(dsp.size())), dsp);
    QCOMPARE(rig.device.flash(Record, 796), recordBefore);
}

void TestConfigTransfer::loadsWithoutLinkFail()
{
    Rig rig;
    QList<std::shared_ptr<QSignalSpy>> errs;
    for (int index : {TThread::MemBrd, TThread::MemDsp, TThread::MemDev})
        errs.append(std::make_shared<QSignalSpy>(rig.thread.mem(index), &TMem::Err));
    const QByteArray img = image(0x0400, 0x0104);
    // The three loads get sizes 212, 1024 and 1024 and are queued with no link; each TMem emits
    // Err once.
    rig.thread.loadBrd(img.constData(), 212);
    rig.thread.loadDsp(img.constData(), 1024);
    rig.thread.loadDev(img.constData(), 1024);
    rig.settle();

    for (const auto &err : errs)
        QCOMPARE(err->count(), 1);
    QCOMPARE(rig.mes.count(), 0);
    // Failing without a link logs nothing and sends nothing over USB.
    QVERIFY(rig.usb.transfers().isEmpty());
}

QTEST_GUILESS_MAIN(TestConfigTransfer)
#include "tst_configtransfer.moc"
