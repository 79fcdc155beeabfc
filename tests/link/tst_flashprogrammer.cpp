/*
 * Drives FlashProgrammer directly on a UsbLink over a simulated controller and a fake clock, and
 * checks what reaches the flash: the write-enable, erase, page-program, status and read commands
 * that FlashProbe records, with their sizes, addresses and pauses, plus the TMem progress counts
 * and signals and the logged messages. Each test builds a Rig, connects the link, which also
 * clears whatever the presence check recorded, then programs one image and inspects the results.
 * Faults are set through FlashProbe flags or the controller's fault rates before programming. The
 * closed-link test skips connecting on purpose.
 */
#include "eventlog.h"
#include "fakeclock.h"
#include "flashprobe.h"
#include "flashprogrammer.h"
#include "spiflash.h"
#include "tmem.h"
#include "usblink.h"
#include "virtualcontroller.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <numeric>

namespace {

using Command = FlashProbe::Command;

// Programming straight on a link, on the test's own thread and simulated time.
struct Rig
{
    // Members are built in declaration order, so clock, device, usb and events exist before the
    // link and programmer that are handed references to them. Options reach only the virtual
    // controller.
    explicit Rig(const VirtualOptions &options = {})
        : device(clock, options), usb(device, clock), link(usb, clock, events), programmer(link, events)
    {}

    void connectLink()
    {
        // The presence check itself goes through the probe, so every recording is wiped
        // afterwards: transfers, flash commands, messages, connection events and clock pauses.
        // Assertions then see only the programming run.
        QVERIFY(link.presenceCheck());
        usb.clear();
        usb.flash.clear();
        events.messages.clear();
        events.connections.clear();
        clock.clearPauses();
    }
    void program(quint32 address, const QByteArray &bytes,
                 FlashProgrammer::EraseWait eraseWait = FlashProgrammer::EraseWait::Pause)
    {
        // The bytes are kept in the member image so that mem.data stays valid during the program
        // call and afterwards, when tests compare it with the flash.
        image = bytes;
        mem.addr = address;
        mem.data = reinterpret_cast<const quint8 *>(image.constData());
        mem.size = quint32(image.size());
        programmer.program(mem, eraseWait);
    }
    QList<quint32> counts() const
    {
        // Holds the first argument of each Cnt emission, in order. For the 796-byte record the
        // values match one count at the start of each phase plus one after every erase, page
        // program and read.
        QList<quint32> out;
        for (const auto &args : cnt)
            out.append(args.at(0).toUInt());
        return out;
    }
    QList<int> sizes(int opcode) const
    {
        QList<int> out;
        for (const Command &c : usb.of(opcode))
            out.append(opcode == FlashProbe::Read ? c.rdS : c.payload);
        return out;
    }
    QList<quint32> addresses(int opcode) const
    {
        QList<quint32> out;
        for (const Command &c : usb.of(opcode))
            out.append(c.address);
        return out;
    }

    FakeClock clock;
    VirtualController device;
    FlashProbe usb;
    EventLog events;
    UsbLink link;
    FlashProgrammer programmer;
    TMem mem;
    QByteArray image;
    QSignalSpy stt{&mem, &TMem::Stt};
    QSignalSpy chk{&mem, &TMem::Chk};
    QSignalSpy stp{&mem, &TMem::Stp};
    QSignalSpy err{&mem, &TMem::Err};
    QSignalSpy cnt{&mem, &TMem::Cnt};
};

QByteArray pattern(int size, int seed = 0)
{
    // Byte i is (i*7 + seed*13 + 1) mod 256, so seed 0 gives 1, 8, 15 and so on. Because 7 is odd,
    // no value repeats within any 256 consecutive bytes, so a write at a wrong offset shows up as
    // a mismatch.
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed * 13 + 1) & 0xFF);
    return bytes;
}

QStringList startMessages(FlashProgrammer::EraseWait eraseWait = FlashProgrammer::EraseWait::Pause)
{
    // Poll mode logs one extra line saying that the flash status is polled after each page erase.
    if (eraseWait == FlashProgrammer::EraseWait::Poll)
        return {"Процесс загрузки запущен",
                "Быстрая загрузка: после стирания страницы опрашивается состояние флеш-памяти"};
    return {"Процесс загрузки запущен"};
}

QStringList finishedMessages(int written, int differing,
                             FlashProgrammer::EraseWait eraseWait = FlashProgrammer::EraseWait::Pause)
{
    // The full message sequence of a run that reaches verification: the start lines, the
    // transferred byte count, the start of verification and the number of differing bytes.
    return startMessages(eraseWait) +
           QStringList{QString("Процесс загрузки завершен, передано %1 байт.").arg(written), "Процесс проверки запущен",
                       QString("Проверка данных выполнена. Ошибочных %1 байтов").arg(differing)};
}

void addEraseWaits()
{
    // Shared data rows, so each fault test runs once with the fixed pause and once with status
    // polling after an erase.
    QTest::addColumn<FlashProgrammer::EraseWait>("eraseWait");
    QTest::newRow("fixed pause") << FlashProgrammer::EraseWait::Pause;
    QTest::newRow("status poll") << FlashProgrammer::EraseWait::Poll;
}

} // namespace

// Lets QTest data columns and QFETCH carry the EraseWait enum.
Q_DECLARE_METATYPE(FlashProgrammer::EraseWait)

class TestFlashProgrammer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void programsConfigurationRecord();
    void chunkRules_data();
    void chunkRules();
    void emptyRecordWritesNothing();
    void pollingWaitsOnlyAsLongAsTheErase();
    void differingFlashEndsInErr_data();
    void differingFlashEndsInErr();
    void shortReadBackCountsMissingBytes();
    void imageMustFitTheFlash_data();
    void imageMustFitTheFlash();
    void busyChipGivesUp();
    void eraseThatNeverEndsGivesUp_data();
    void eraseThatNeverEndsGivesUp();
    void failedTransfersKeepTheLink_data();
    void failedTransfersKeepTheLink();
    void closedLinkEndsInErr();
};

void TestFlashProgrammer::programsConfigurationRecord()
{
    Rig rig;
    rig.connectLink();
    // 796 bytes from a page start: three full 256-byte pages and 28 bytes on a fourth page, which
    // go out as 27 bytes and then 1 byte at 0x7031B.
    const QByteArray record = pattern(796);
    rig.program(0x70000, record);

    QCOMPARE(rig.events.messages, finishedMessages(796, 0));
    QCOMPARE(rig.stt.count(), 1);
    QCOMPARE(rig.stt.at(0).at(0).value<quint16>(), quint16(0x0400));
    QCOMPARE(rig.chk.count(), 1);
    QCOMPARE(rig.stp.count(), 1);
    QCOMPARE(rig.err.count(), 0);
    QCOMPARE(rig.device.flash(0x70000, 796), record);

    // One erase at the first byte of each page touched, the last page in odd pieces.
    QCOMPARE(rig.addresses(FlashProbe::PageErase), (QList<quint32>{0x70000, 0x70100, 0x70200, 0x70300}));
    QCOMPARE(rig.sizes(FlashProbe::PageProgram), (QList<int>{256, 256, 256, 27, 1}));
    QCOMPARE(rig.addresses(FlashProbe::PageProgram), (QList<quint32>{0x70000, 0x70100, 0x70200, 0x70300, 0x7031B}));
    // Reads come back in pieces of 255 bytes: 3 × 255 = 765 leaves 31, and the read addresses step
    // by 0xFF.
    QCOMPARE(rig.sizes(FlashProbe::Read), (QList<int>{255, 255, 255, 31}));
    QCOMPARE(rig.addresses(FlashProbe::Read), (QList<quint32>{0x70000, 0x700FF, 0x701FE, 0x702FD}));

    const QList<Command> sent = rig.usb.flash;
    for (int i = 0; i < sent.size(); ++i) {
        const Command &c = sent.at(i);
        // The pauses after a command are those recorded before the next command; for the last
        // command they are whatever the clock logged since it.
        const QList<int> after = i + 1 < sent.size() ? sent.at(i + 1).pausesBefore : rig.usb.pausesSinceLast();
        if (c.opcode == FlashProbe::PageErase || c.opcode == FlashProbe::PageProgram)
            QCOMPARE(sent.at(i - 1).opcode, FlashProbe::WriteEnable);
        if (c.opcode == FlashProbe::PageErase)
            QCOMPARE(after, QList<int>{50});
        if (c.opcode == FlashProbe::PageProgram)
            QCOMPARE(after, QList<int>{c.payload / 256 + 1});
        if (c.opcode == FlashProbe::Read)
            QCOMPARE(c.pausesBefore, QList<int>{10});
    }
    // The 27-byte program outlasts its 1 ms pause: the status is polled again after 5 ms.
    const int pp27 =
        int(std::find_if(sent.begin(), sent.end(), [](const Command &c) { return c.payload == 27; }) - sent.begin());
    QCOMPARE(sent.at(pp27 + 1).opcode, FlashProbe::ReadStatus);
    QCOMPARE(sent.at(pp27 + 2).opcode, FlashProbe::ReadStatus);
    QCOMPARE(sent.at(pp27 + 2).pausesBefore, QList<int>{5});

    // Write phase: an initial 0, then 0, 256, 256, 512, 512, 768, 768 as erases and full pages
    // alternate, then 795 after the 27 bytes and 796 after the last byte. Verify phase: 0, then
    // the running total after each read.
    QCOMPARE(rig.counts(), (QList<quint32>{0, 0, 256, 256, 512, 512, 768, 768, 795, 796, 0, 255, 510, 765, 796}));
    QVERIFY(rig.link.isOpen());
}

void TestFlashProgrammer::chunkRules_data()
{
    // Each row gives the packet buffer size, start address and image size, then the expected
    // program sizes, erase addresses and read sizes. For example, 300 bytes at 0x10010 leave 240
    // bytes on the first page (239 + 1, not erased) and 60 bytes on page 0x10100 (erased, 59 + 1).
    QTest::addColumn<int>("bufferSize");
    QTest::addColumn<quint32>("address");
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("programs");
    QTest::addColumn<QList<quint32>>("erases");
    QTest::addColumn<QList<int>>("reads");

    // A start inside a page programs that page without erasing it.
    QTest::newRow("mid-page start") << 1536 << quint32(0x10010) << 300 << QList<int>{239, 1, 59, 1}
                                    << QList<quint32>{0x10100} << QList<int>{255, 45};
    // Two bytes at 0: page 0 is erased, the bytes are programmed as 1 + 1 and read back as 1 + 1.
    QTest::newRow("two bytes") << 1536 << quint32(0) << 2 << QList<int>{1, 1} << QList<quint32>{0} << QList<int>{1, 1};
    // A full page is programmed as one 256-byte piece and read back as 255 + 1.
    QTest::newRow("one page") << 1536 << quint32(0x20000) << 256 << QList<int>{256} << QList<quint32>{0x20000}
                              << QList<int>{255, 1};
    // A small packet buffer limits every read to its size less 10, and every page program to what fits
    // beside the header and the four command bytes.
    QTest::newRow("small buffer") << 100 << quint32(0x70000) << 300 << QList<int>{87, 87, 81, 1, 43, 1}
                                  << QList<quint32>{0x70000, 0x70100} << QList<int>{89, 89, 89, 33};
    // With a 266-byte buffer a page splits into 253 + 3, the 44 bytes on the next page go as 43 +
    // 1, and reads still top out at 255.
    QTest::newRow("buffer of 266") << 266 << quint32(0x70000) << 300 << QList<int>{253, 3, 43, 1}
                                   << QList<quint32>{0x70000, 0x70100} << QList<int>{255, 45};
}

void TestFlashProgrammer::chunkRules()
{
    QFETCH(int, bufferSize);
    QFETCH(quint32, address);
    QFETCH(int, size);
    QFETCH(QList<int>, programs);
    QFETCH(QList<quint32>, erases);
    QFETCH(QList<int>, reads);

    VirtualOptions options;
    options.bufferSize = quint16(bufferSize);
    Rig rig(options);
    rig.connectLink();
    // The link must have taken the buffer size from the controller; otherwise the expected splits
    // would not apply.
    QCOMPARE(rig.link.bufferSize(), bufferSize);
    const QByteArray image = pattern(size, 3);
    rig.program(address, image);

    QCOMPARE(rig.sizes(FlashProbe::PageProgram), programs);
    QCOMPARE(rig.addresses(FlashProbe::PageErase), erases);
    QCOMPARE(rig.sizes(FlashProbe::Read), reads);
    // Whatever the split, the program sizes must add up to the image size, so no byte is dropped
    // or sent twice.
    QCOMPARE(std::accumulate(programs.begin(), programs.end(), 0), size);
    QCOMPARE(rig.stp.count(), 1);
    QCOMPARE(rig.device.flash(int(address), size), image);
}

void TestFlashProgrammer::emptyRecordWritesNothing()
{
    Rig rig;
    rig.connectLink();
    rig.program(0x70000, {});

    QCOMPARE(rig.events.messages, finishedMessages(0, 0));
    // An empty record sends one status read and no erase, program or read.
    QCOMPARE(rig.usb.opcodes(), QList<int>{FlashProbe::ReadStatus});
    QCOMPARE(rig.counts(), (QList<quint32>{0, 0}));
    QCOMPARE(rig.chk.count(), 1);
    QCOMPARE(rig.stp.count(), 1);
    QCOMPARE(rig.err.count(), 0);
    // No pause of any kind is taken for it.
    QVERIFY(rig.clock.pauses().isEmpty());
}

void TestFlashProgrammer::pollingWaitsOnlyAsLongAsTheErase()
{
    const QByteArray record = pattern(796);
    // Two rigs program the same record, one with fixed pauses and one with polling, so their
    // traffic and their clocks can be compared.
    Rig paused;
    paused.connectLink();
    paused.program(0x70000, record);
    Rig polled;
    polled.connectLink();
    polled.program(0x70000, record, FlashProgrammer::EraseWait::Poll);

    QCOMPARE(polled.events.messages, finishedMessages(796, 0, FlashProgrammer::EraseWait::Poll));
    QCOMPARE(polled.stp.count(), 1);
    QCOMPARE(polled.device.flash(0x70000, 796), record);
    // The same erases, programs and reads; only the waits differ.
    for (const int opcode : {FlashProbe::PageErase, FlashProbe::PageProgram, FlashProbe::Read}) {
        QCOMPARE(polled.addresses(opcode), paused.addresses(opcode));
        QCOMPARE(polled.sizes(opcode), paused.sizes(opcode));
    }
    // The fixed 50 ms erase pause never appears in polling mode.
    QVERIFY(!polled.clock.pauses().contains(50));

    // After each erase only status polls 5 ms apart, until the chip's own erase time has passed.
    const QList<Command> sent = polled.usb.flash;
    int erases = 0;
    for (int i = 0; i < sent.size(); ++i) {
        if (sent.at(i).opcode != FlashProbe::PageErase)
            continue;
        ++erases;
        int next = i + 1;
        // Skip the status polls after the erase; the next command must be the write enable for the
        // following page.
        while (sent.at(next).opcode == FlashProbe::ReadStatus)
            ++next;
        QCOMPARE(sent.at(next).opcode, FlashProbe::WriteEnable);
        // There are at least two status reads per erase, and every poll after the first waits 5
        // ms.
        QVERIFY(next - i > 2);
        for (int poll = i + 2; poll < next; ++poll)
            QCOMPARE(sent.at(poll).pausesBefore, QList<int>{5});
        // The time from the erase to the next write enable must cover the chip's busy time and
        // overshoot it by less than one 5 ms poll interval.
        const qint64 waited = sent.at(next).atUs - sent.at(i).atUs;
        QVERIFY2(waited >= SpiFlash::EraseBusyUs && waited < SpiFlash::EraseBusyUs + 5000,
                 qPrintable(QString::number(waited)));
    }
    QCOMPARE(erases, 4);
    // Each erase costs its 10 ms instead of 50 ms.
    const qint64 saved = paused.clock.nowUs() - polled.clock.nowUs();
    // Each of the 4 erases saves at least 50 ms minus the busy time minus one poll interval.
    QVERIFY2(saved >= 4 * (50'000 - SpiFlash::EraseBusyUs - 5000), qPrintable(QString::number(saved)));
}

void TestFlashProgrammer::differingFlashEndsInErr_data()
{
    addEraseWaits();
}

void TestFlashProgrammer::differingFlashEndsInErr()
{
    QFETCH(FlashProgrammer::EraseWait, eraseWait);
    Rig rig;
    rig.connectLink();
    // One page program is corrupted, so exactly one byte differs on read-back.
    rig.usb.corruptNextProgram = true;
    rig.program(0x70000, pattern(796), eraseWait);

    QCOMPARE(rig.events.messages, finishedMessages(796, 1, eraseWait));
    QCOMPARE(rig.chk.count(), 1);
    // A mismatch ends in Err instead of Stp, and it comes after Chk.
    QCOMPARE(rig.stp.count(), 0);
    QCOMPARE(rig.err.count(), 1);
    // The whole record was still read back, and the progress is the same whichever way erases were waited for.
    QCOMPARE(rig.sizes(FlashProbe::Read), (QList<int>{255, 255, 255, 31}));
    QCOMPARE(rig.counts(), (QList<quint32>{0, 0, 256, 256, 512, 512, 768, 768, 795, 796, 0, 255, 510, 765, 796}));
}

void TestFlashProgrammer::shortReadBackCountsMissingBytes()
{
    Rig rig;
    rig.connectLink();
    // The next read returns 5 bytes fewer than asked, and the missing bytes count as differing,
    // which makes 5.
    rig.usb.cutNextRead = 5;
    rig.program(0x70000, pattern(796));

    QCOMPARE(rig.events.messages.last(), QString("Проверка данных выполнена. Ошибочных 5 байтов"));
    QCOMPARE(rig.stp.count(), 0);
    QCOMPARE(rig.err.count(), 1);
}

void TestFlashProgrammer::imageMustFitTheFlash_data()
{
    QTest::addColumn<quint32>("address");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("refusal");

    // The flash ends at 0x80000. 256 bytes from 0x7FF00 end exactly there, 257 bytes go one over,
    // and 0x80001 bytes (524289) overflow even from address 0.
    QTest::newRow("ends at the last byte") << quint32(0x7FF00) << 256 << QString();
    QTest::newRow("one byte over") << quint32(0x7FF00) << 257
                                   << "Ошибка, образ не помещается во флеш-память: 257 байт с адреса 0x7FF00";
    QTest::newRow("DSP image too large") << quint32(0) << 0x80001
                                         << "Ошибка, образ не помещается во флеш-память: 524289 байт с адреса 0x0";
    // A start at the end refuses even a single byte.
    QTest::newRow("start past the end") << quint32(0x80000) << 1
                                        << "Ошибка, образ не помещается во флеш-память: 1 байт с адреса 0x80000";
}

void TestFlashProgrammer::imageMustFitTheFlash()
{
    QFETCH(quint32, address);
    QFETCH(int, size);
    QFETCH(QString, refusal);

    Rig rig;
    rig.connectLink();
    // A snapshot of the first 256 bytes, to show that a refused image leaves the flash as it was.
    const QByteArray before = rig.device.flash(0, 0x100);
    rig.program(address, pattern(size));

    // The row that fits only needs to finish with Stp.
    if (refusal.isEmpty()) {
        QCOMPARE(rig.stp.count(), 1);
        return;
    }
    QCOMPARE(rig.events.messages, QStringList{refusal});
    QCOMPARE(rig.err.count(), 1);
    QCOMPARE(rig.stt.count(), 0);
    // The refusal comes before any USB transfer and before Stt.
    QVERIFY(rig.usb.transfers().isEmpty());
    QCOMPARE(rig.device.flash(0, 0x100), before);
}

void TestFlashProgrammer::busyChipGivesUp()
{
    Rig rig;
    rig.connectLink();
    // The chip reports busy forever, so the programmer never gets past its first status wait.
    rig.usb.stuckBusy = true;
    const qint64 start = rig.clock.nowUs();
    rig.program(0x70000, pattern(796));

    QCOMPARE(rig.events.messages,
             (QStringList{"Процесс загрузки запущен", "Ошибка, флеш-память не освобождается (RDSR)"}));
    QCOMPARE(rig.err.count(), 1);
    QCOMPARE(rig.chk.count(), 0);
    QCOMPARE(rig.stp.count(), 0);
    // Only status polls went out, 5 ms apart, for 3 s of clock time.
    const QList<int> opcodes = rig.usb.opcodes();
    QVERIFY(std::all_of(opcodes.begin(), opcodes.end(), [](int op) { return op == FlashProbe::ReadStatus; }));
    const QList<int> pauses = rig.clock.pauses();
    QVERIFY(std::all_of(pauses.begin(), pauses.end(), [](int ms) { return ms == 5; }));
    // Polling stops exactly at BusyLimitUs of simulated time.
    QCOMPARE(rig.clock.nowUs() - start, FlashProgrammer::BusyLimitUs);
    // The first status read goes out without a pause, and each later one after 5 ms.
    QCOMPARE(opcodes.size(), pauses.size() + 1);
    QVERIFY(rig.link.isOpen());
}

void TestFlashProgrammer::eraseThatNeverEndsGivesUp_data()
{
    addEraseWaits();
}

void TestFlashProgrammer::eraseThatNeverEndsGivesUp()
{
    QFETCH(FlashProgrammer::EraseWait, eraseWait);
    Rig rig;
    rig.connectLink();
    ControllerFaults::Rates worn;
    // The erase stays busy for an hour of simulated time, far beyond the busy limit.
    worn.busyAfterErase = 1;
    worn.busyAfterEraseUs = 3600'000'000;
    rig.device.setFaults(1, worn);
    rig.program(0x70000, pattern(796), eraseWait);

    QCOMPARE(rig.events.messages, startMessages(eraseWait) << "Ошибка, флеш-память не освобождается (RDSR)");
    QCOMPARE(rig.err.count(), 1);
    QCOMPARE(rig.chk.count(), 0);
    // Only the first erase goes out; the programmer gives up while polling after it.
    QCOMPARE(rig.usb.of(FlashProbe::PageErase).size(), 1);
    QCOMPARE(rig.usb.flash.last().opcode, FlashProbe::ReadStatus);
    // The same bound on the status polls; only the pause before them differs.
    const qint64 pause = eraseWait == FlashProgrammer::EraseWait::Pause ? 50'000 : 0;
    // In pause mode the 50 ms erase pause comes first, then the same BusyLimitUs of polling.
    QCOMPARE(rig.clock.nowUs() - rig.usb.of(FlashProbe::PageErase).first().atUs, pause + FlashProgrammer::BusyLimitUs);
    QVERIFY(rig.link.isOpen());
}

void TestFlashProgrammer::failedTransfersKeepTheLink_data()
{
    QTest::addColumn<int>("opcode");
    QTest::addColumn<bool>("onReply");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("report");
    QTest::addColumn<bool>("checked");

    // Each row fails one command, either on its request or on its reply, with the given negative
    // result, and names the log line. Only READ failures happen after verification has started, so
    // only they see Chk.
    QTest::newRow("RDSR request") << FlashProbe::ReadStatus << false << -5 << "Ошибка запроса RDSR=>-5" << false;
    QTest::newRow("RDSR reply") << FlashProbe::ReadStatus << true << -110 << "Ошибка чтения RDSR=>-110" << false;
    QTest::newRow("WREN request") << FlashProbe::WriteEnable << false << -5 << "Ошибка передачи WREN=>-5" << false;
    QTest::newRow("WREN reply") << FlashProbe::WriteEnable << true << -110 << "Ошибка подтверждения WREN=>-110"
                                << false;
    QTest::newRow("PE request") << FlashProbe::PageErase << false << -32 << "Ошибка передачи PE=>-32" << false;
    QTest::newRow("PE reply") << FlashProbe::PageErase << true << -110 << "Ошибка подтверждения PE=>-110" << false;
    QTest::newRow("PP request") << FlashProbe::PageProgram << false << -5 << "Ошибка передачи PP=>-5" << false;
    QTest::newRow("PP reply") << FlashProbe::PageProgram << true << -110 << "Ошибка подтверждения PP=>-110" << false;
    QTest::newRow("READ request") << FlashProbe::Read << false << -5 << "Ошибка запроса READ=>-5" << true;
    QTest::newRow("READ reply") << FlashProbe::Read << true << -110 << "Ошибка приема READ=>-110" << true;
}

void TestFlashProgrammer::failedTransfersKeepTheLink()
{
    QFETCH(int, opcode);
    QFETCH(bool, onReply);
    QFETCH(int, result);
    QFETCH(QString, report);
    QFETCH(bool, checked);

    Rig rig;
    rig.connectLink();
    (onReply ? rig.usb.failReadOf : rig.usb.failWriteOf) = opcode;
    rig.usb.failResult = result;
    rig.program(0x70000, pattern(796));

    QCOMPARE(rig.events.messages.last(), report);
    QCOMPARE(rig.err.count(), 1);
    QCOMPARE(rig.stp.count(), 0);
    QCOMPARE(rig.chk.count(), checked ? 1 : 0);
    // Nothing was tried after the failure, and the link stays up.
    QCOMPARE(rig.usb.flash.last().opcode, opcode);
    QVERIFY(rig.link.isOpen());
    // No connection events were logged, so the link was not dropped and reopened.
    QVERIFY(rig.events.connections.isEmpty());
}

void TestFlashProgrammer::closedLinkEndsInErr()
{
    Rig rig;
    // Without connectLink the link was never opened, so programming ends at once in Err, with no
    // messages, no Stt and no transfers.
    rig.program(0, pattern(16));
    QCOMPARE(rig.err.count(), 1);
    QCOMPARE(rig.stt.count(), 0);
    QVERIFY(rig.events.messages.isEmpty());
    QVERIFY(rig.usb.transfers().isEmpty());
}

QTEST_GUILESS_MAIN(TestFlashProgrammer)
#include "tst_flashprogrammer.moc"
