/*
 * Qt Test cases that drive UsbLink against simulated backends, each using its own FakeClock,
 * device and EventLog. VirtualController acts as a whole controller on the fake clock.
 * ScriptedDevice answers each request through an `answer` function that a test can wrap, with
 * fields that make open, configuration, claim or endpoints fail. RecordingBackend sits between
 * link and device and keeps every transfer and command for inspection. Most tests first call
 * presenceCheck, which opens the link and learns its buffer size, and only then issue the request
 * under test.
 */
#include "eventlog.h"
#include "fakeclock.h"
#include "recordingbackend.h"
#include "scripteddevice.h"
#include "usblink.h"
#include "virtualcontroller.h"

#include <QSemaphore>
#include <QTest>
#include <cerrno>
#include <cstring>

namespace {

// Reads a big-endian 16-bit word, as the link puts header fields on the wire. For bytes 06 00 at
// offset 8 it returns 0x0600, which is 1536. The caller must keep offset + 1 inside the array.
quint16 wireWord(const QByteArray &bytes, int offset)
{
    return quint16(quint8(bytes[offset]) << 8 | quint8(bytes[offset + 1]));
}

} // namespace

// Each slot builds its own clock, device and link, so no state carries over from one test to the
// next.
class TestUsbLink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void headerSwapGivesWireOrder();
    void startUpAnnouncesTheController();
    void startUpFailures_data();
    void startUpFailures();
    void otherProductIsSizedButNeverAnnounced();
    void permissionProblemIsReportedOnce();
    void flashReadGoesOutInOddChunks();
    void flashReadWithSmallBuffer();
    void blockReadUnpacking_data();
    void blockReadUnpacking();
    void blockReplyCutOnItsWayFailsTheRead();
    void identityAcceptance_data();
    void identityAcceptance();
    void repliesToEarlierRequestsAreDropped();
    void lateReplyIsDrainedBeforeTheNextRequest();
    void liveWriteLogsAtLevelTen();
    void counterResetKeepsTheReplyLengths();
    void failedExchangeReportsAndDisconnects();
};

// Pins the 8-byte header layout: Id as a big-endian word, Op and Ch as one byte each, then WdS and
// RdS as big-endian words. The first packet leaves WdS and RdS unset and expects zeros there. The
// second sends every field through encode and back through decode.
void TestUsbLink::headerSwapGivesWireOrder()
{
    Pkt trace;
    trace.Id = 9;
    trace.Op = 1;
    trace.Ch = 0;
    quint8 wire[8];
    trace.encode(wire);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(wire), 8), QByteArray::fromHex("0009010000000000"));

    Pkt full;
    full.Id = 0x1234;
    full.Op = 0x56;
    full.Ch = 0x78;
    full.WdS = 0x9ABC;
    full.RdS = 0xDEF0;
    full.encode(wire);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(wire), 8), QByteArray::fromHex("123456789ABCDEF0"));
    Pkt back;
    back.decode(wire);
    QCOMPARE(back.Id, full.Id);
    QCOMPARE(back.Op, full.Op);
    QCOMPARE(back.Ch, full.Ch);
    QCOMPARE(back.WdS, full.WdS);
    QCOMPARE(back.RdS, full.RdS);
}

// presenceCheck returns true only on the call that finds and announces the controller. The link
// sizes its buffer from the answer to that call.
void TestUsbLink::startUpAnnouncesTheController()
{
    FakeClock clock;
    VirtualController device(clock);
    RecordingBackend usb(device);
    EventLog events;
    UsbLink link(usb, clock, events);

    QVERIFY(link.presenceCheck());
    QVERIFY(link.isOpen());
    QCOMPARE(link.bufferSize(), 1536);
    QCOMPARE(events.messages, QStringList{"Контроллер KORA T-530A подключен к шине USB"});
    QCOMPARE(events.connections, QList<bool>{true});

    // The size exchange is a 10-byte long request offering 1536, with 5000 ms on both transfers.
    const auto transfers = usb.transfers();
    // Transfer 0 is the size request: an 8-byte header with Id 0 and Op 2, followed by the word
    // 0x0600 (1536) at offset 8.
    QVERIFY(transfers.size() >= 2);
    QCOMPARE(transfers[0].bytes.size(), 10);
    QCOMPARE(wireWord(transfers[0].bytes, 0), quint16(0));
    QCOMPARE(quint8(transfers[0].bytes[2]), quint8(2));
    QCOMPARE(wireWord(transfers[0].bytes, 8), quint16(0x0600));
    QCOMPARE(transfers[0].timeoutMs, 5000);
    QCOMPARE(transfers[1].timeoutMs, 5000);

    // Still attached: a further check is silent.
    QVERIFY(!link.presenceCheck());
    QCOMPARE(events.messages.size(), 1);

    // After the unplug, one check logs both the detach and the lost link and sends a single false
    // connection event. Checks after that add nothing.
    device.unplug();
    QVERIFY(!link.presenceCheck());
    QVERIFY(!link.isOpen());
    QCOMPARE(events.messages.mid(1), (QStringList{"Контроллер KORA T-530А отключен от шины USB",
                                                  "Связь с контроллером потеряна: контроллер отключен от шины USB"}));
    QCOMPARE(events.connections, (QList<bool>{true, false}));
    QVERIFY(!link.presenceCheck());
    QCOMPARE(events.messages.size(), 3);
    QCOMPARE(events.connections.size(), 2);
}

// Each row breaks one start-up step. A failingEndpoint of 0 means no endpoint fails, and endpoint
// failures are scripted as -EINVAL, which the expected text shows as -22. The last three rows
// spoil only the size reply: a zero size, no size word, and three bytes, which is less than a
// whole header.
void TestUsbLink::startUpFailures_data()
{
    QTest::addColumn<int>("failingEndpoint");
    QTest::addColumn<int>("configurationResult");
    QTest::addColumn<int>("claimResult");
    QTest::addColumn<QByteArray>("sizeReply");
    QTest::addColumn<QString>("message");

    const QByteArray goodSize = ScriptedDevice::reply(0, 2, 0, QByteArray::fromHex("0600"));
    QTest::newRow("configuration") << 0 << -16 << 0 << goodSize << "Конфигурация контроллера не доступна, Error=-16";
    QTest::newRow("interface") << 0 << 0 << -16 << goodSize << "Интерфейс контроллера не доступен";
    QTest::newRow("ep1 out") << 0x01 << 0 << 0 << goodSize << "Ошибка Ep1out=>-22";
    QTest::newRow("ep1 in") << 0x81 << 0 << 0 << goodSize << "Ошибка Ep1in=>-22";
    QTest::newRow("ep2 in") << 0x82 << 0 << 0 << goodSize << "Ошибка Ep2in=>-22";
    QTest::newRow("size zero") << 0 << 0 << 0 << ScriptedDevice::reply(0, 2, 0, QByteArray::fromHex("0000"))
                               << "Ошибка инициализации соединения";
    QTest::newRow("no size word") << 0 << 0 << 0 << ScriptedDevice::reply(0, 2, 0, {})
                                  << "Ошибка инициализации соединения";
    QTest::newRow("three bytes") << 0 << 0 << 0 << QByteArray::fromHex("000002") << "Ошибка инициализации соединения";
}

void TestUsbLink::startUpFailures()
{
    QFETCH(int, failingEndpoint);
    QFETCH(int, configurationResult);
    QFETCH(int, claimResult);
    QFETCH(QByteArray, sizeReply);
    QFETCH(QString, message);

    FakeClock clock;
    ScriptedDevice device;
    if (failingEndpoint)
        device.failingEndpoints.append({failingEndpoint, -EINVAL});
    device.configurationResult = configurationResult;
    device.claimResult = claimResult;
    const auto standard = device.answer;
    // Overrides only the size exchange (Id 0, Op 2) and passes every other request to the standard
    // answer. That answer is captured before the swap so the lambda does not end up calling
    // itself.
    device.answer = [&](const Pkt &request, const QByteArray &data) {
        return request.Id == 0 && request.Op == 2 ? sizeReply : standard(request, data);
    };
    EventLog events;
    UsbLink link(device, clock, events);

    // Every failure leaves the link closed, with exactly one message and no connection event.
    QVERIFY(!link.presenceCheck());
    QVERIFY(!link.isOpen());
    QCOMPARE(events.messages, QStringList{message});
    QVERIFY(events.connections.isEmpty());
}

// With a different product string the link still opens and makes one size exchange. presenceCheck
// returns false and logs nothing, so this controller is never announced.
void TestUsbLink::otherProductIsSizedButNeverAnnounced()
{
    FakeClock clock;
    VirtualOptions options;
    options.productString = "KORA T-530B";
    VirtualController device(clock, options);
    RecordingBackend usb(device);
    EventLog events;
    UsbLink link(usb, clock, events);

    QVERIFY(!link.presenceCheck());
    QVERIFY(link.isOpen());
    QCOMPARE(link.bufferSize(), 1536);
    QCOMPARE(usb.commands(0, 2).size(), 1);
    QVERIFY(events.messages.isEmpty());
    QVERIFY(events.connections.isEmpty());
}

void TestUsbLink::permissionProblemIsReportedOnce()
{
    FakeClock clock;
    ScriptedDevice device;
    device.openResult = -EACCES;
    EventLog events;
    UsbLink link(device, clock, events);

    // Each check tries the open again, so there are three opens, but the refusal is reported only
    // once.
    link.presenceCheck();
    link.presenceCheck();
    link.presenceCheck();
    QCOMPARE(device.opens, 3);
    QCOMPARE(events.messages.size(), 1);
    QVERIFY(events.messages[0].contains("60-t530-terminal.rules"));
    QVERIFY(events.connections.isEmpty());

    // Once the rule is in place the controller opens, and a later refusal is told again.
    device.openResult = 0;
    QVERIFY(link.presenceCheck());
    // After the successful open and the detach, a refused open on reattach is reported again,
    // which makes two hints in all.
    device.attached = false;
    link.presenceCheck();
    device.attached = true;
    device.openResult = -EACCES;
    link.presenceCheck();
    QCOMPARE(events.messages.filter("60-t530-terminal.rules").size(), 2);
}

// Reads 796 bytes of flash from 0x70000. Each read request is 12 bytes: the header with WdS 4 and
// RdS set to the chunk length, then byte 03 and a 24-bit big-endian address.
void TestUsbLink::flashReadGoesOutInOddChunks()
{
    FakeClock clock;
    VirtualController device(clock);
    RecordingBackend usb(device);
    EventLog events;
    UsbLink link(usb, clock, events);
    QVERIFY(link.presenceCheck());
    usb.clear();
    clock.clearPauses();

    QByteArray out(796, '\0');
    // running starts at 14 and grows by each chunk, so the logged counts are 14+255=269, 524, 779
    // and 779+31=810.
    quint32 running = 14;
    QVERIFY(link.flashRead(0x70000, reinterpret_cast<quint8 *>(out.data()), 796, running));

    const auto reads = usb.commands(0, 1);
    QCOMPARE(reads.size(), 4);
    QList<int> asked;
    quint32 address = 0x70000;
    // Each request's address must continue from the end of the previous chunk, so the chunks cover
    // the range with no gaps.
    for (const QByteArray &request : reads) {
        QCOMPARE(request.size(), 12);
        QCOMPARE(wireWord(request, 4), quint16(4));
        asked.append(wireWord(request, 6));
        QCOMPARE(request.mid(8), QByteArray::fromHex("03") +
                                     QByteArray::fromHex(QByteArray::number(address, 16).rightJustified(6, '0')));
        address += wireWord(request, 6);
    }
    QCOMPARE(asked, (QList<int>{255, 255, 255, 31}));
    QCOMPARE(events.counts, (QList<quint32>{269, 524, 779, 810}));
    // The fake clock records one 10 ms pause for each of the four chunks.
    QCOMPARE(clock.pauses(), (QList<int>{10, 10, 10, 10}));
    QCOMPARE(out, device.flash(0x70000, 796));
}

void TestUsbLink::flashReadWithSmallBuffer()
{
    // A controller with a 64-byte buffer gets chunks of buffer size - 10, made odd.
    FakeClock clock;
    VirtualOptions options;
    options.bufferSize = 64;
    VirtualController device(clock, options);
    RecordingBackend usb(device);
    EventLog events;
    UsbLink link(usb, clock, events);
    QVERIFY(link.presenceCheck());
    // The limit is 64 - 10 = 54. The 120 bytes then split as 54 made odd = 53, another 53, the
    // remaining 14 made odd = 13, and a final 1, for a total of 120.
    QCOMPARE(link.flashChunkLimit(), 54);
    QCOMPARE(link.mcuChunkLimit(), 54);
    usb.clear();

    QByteArray out(120, '\0');
    quint32 running = 0;
    QVERIFY(link.flashRead(0x60000, reinterpret_cast<quint8 *>(out.data()), 120, running));
    QList<int> asked;
    for (const QByteArray &request : usb.commands(0, 1))
        asked.append(wireWord(request, 6));
    QCOMPARE(asked, (QList<int>{53, 53, 13, 1}));
    QCOMPARE(out, device.flash(0x60000, 120));
}

// Each row gives the block Id, the raw reply data, the area size and the area as the host sees it
// afterwards. Id 3 swaps whole 32-bit values, while Id 6 swaps only within 16-bit words, so 00 01
// 02 03 becomes 01 00 03 02.
void TestUsbLink::blockReadUnpacking_data()
{
    QTest::addColumn<quint16>("id");
    QTest::addColumn<QByteArray>("replyData");
    QTest::addColumn<int>("area");
    QTest::addColumn<QByteArray>("expected");

    // The 32-bit counter 00 01 02 03 of an IP channel block ends as 0x00010203 in host order.
    QTest::newRow("32-bit counter") << quint16(3) << QByteArray::fromHex("00010203") << 4
                                    << QByteArray::fromHex("03020100");
    QTest::newRow("radio words only") << quint16(6) << QByteArray::fromHex("00010203") << 4
                                      << QByteArray::fromHex("01000302");
    // A 32-byte reply going into a 16-byte area is cut to 16 bytes.
    QTest::newRow("reply cut to the area") << quint16(8) << QByteArray(32, '\x11') << 16 << QByteArray(16, '\x11');
    // Eight bytes going into a 16-byte area: the 32-bit values 1 and 2, followed by eight zero
    // bytes.
    QTest::newRow("short reply zero-filled") << quint16(8) << QByteArray::fromHex("0000000100000002") << 16
                                             << QByteArray::fromHex("0100000002000000") + QByteArray(8, '\0');
    // Six bytes make three words. The first four bytes swap as one 32-bit value to 02 00 01 00,
    // the third word lands as 03 00, and the last two bytes of the area are zero.
    QTest::newRow("odd word count keeps 32-bit units only")
        << quint16(5) << QByteArray::fromHex("000100020003") << 8
        << QByteArray::fromHex("020001000300") + QByteArray(2, '\0');
}

void TestUsbLink::blockReadUnpacking()
{
    QFETCH(quint16, id);
    QFETCH(QByteArray, replyData);
    QFETCH(int, area);
    QFETCH(QByteArray, expected);

    FakeClock clock;
    ScriptedDevice device;
    const auto standard = device.answer;
    // Answers the block Id under test with the row's data. The start-up exchange and every other
    // request still get the standard answer.
    device.answer = [&](const Pkt &request, const QByteArray &data) {
        return request.Op == 2 && request.Id == id ? ScriptedDevice::reply(id, 2, request.Ch, replyData)
                                                   : standard(request, data);
    };
    EventLog events;
    UsbLink link(device, clock, events);
    QVERIFY(link.presenceCheck());

    // Four 0x5A guard bytes past the area show that blockRead writes nothing beyond the size it
    // was given.
    QByteArray out(area + 4, '\x5A');
    // The gate starts with 12 permits, and blockRead must leave all 12 available when it returns.
    QSemaphore gate(12);
    QVERIFY(link.blockRead(PacketOp{id, 2}, 3, out.data(), area, gate, 12));
    QCOMPARE(gate.available(), 12);
    QCOMPARE(out.left(area), expected);
    QCOMPARE(out.mid(area), QByteArray(4, '\x5A'));
}

// The header promises 32 data bytes but only 10 follow its 8 bytes. The read must fail, leave the
// area untouched, hand back every gate permit and log both byte counts. Unlike the failures that
// close the link, the link stays open here.
void TestUsbLink::blockReplyCutOnItsWayFailsTheRead()
{
    FakeClock clock;
    ScriptedDevice device;
    const auto standard = device.answer;
    device.answer = [&](const Pkt &request, const QByteArray &data) {
        // A radio page whose header says 32 bytes, of which 10 arrive.
        return request.Id == 6 ? ScriptedDevice::reply(6, 2, 1, QByteArray(32, '\x11')).left(8 + 10)
                               : standard(request, data);
    };
    EventLog events;
    UsbLink link(device, clock, events);
    QVERIFY(link.presenceCheck());

    QByteArray area(32, '\x5A');
    QSemaphore gate(12);
    QVERIFY(!link.blockRead(Operations::RadioState, 1, area.data(), 32, gate, 12));
    QCOMPARE(area, QByteArray(32, '\x5A'));
    QCOMPARE(gate.available(), 12);
    QCOMPARE(events.messages.last(), QString("Ошибка приема блока 6: получено 10 байт из 32"));
    QVERIFY(link.isOpen());
}

// ident is 14 bytes, seven big-endian words that read back as 0x0401, 0x0104, …, 0x0413. The first
// three rows show that a whole identity payload is accepted when either the Id is 0 or the Op is
// 3.
void TestUsbLink::identityAcceptance_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("outcome");

    const QByteArray ident = QByteArray::fromHex("0401010400010002000300040413");
    QTest::newRow("identity") << ScriptedDevice::reply(0, 3, 0, ident) << "accepted";
    QTest::newRow("other id, op 3") << ScriptedDevice::reply(7, 3, 0, ident) << "accepted";
    QTest::newRow("id 0, other op") << ScriptedDevice::reply(0, 9, 0, ident) << "accepted";
    // The refused rows leave the link open. Ten bytes are too few, a header claiming 14 bytes gets
    // only 12, and a 3-byte reply has no whole header.
    QTest::newRow("short identity") << ScriptedDevice::reply(0, 3, 0, ident.left(10)) << "refused";
    QTest::newRow("length claims more than came") << ScriptedDevice::reply(0, 3, 0, ident).left(8 + 12) << "refused";
    QTest::newRow("no whole header") << QByteArray::fromHex("000003") << "refused";
    // A reply that answers neither is some other request's: dropped, and the identity never came.
    QTest::newRow("other id and op") << ScriptedDevice::reply(7, 9, 0, ident) << "timed out";
    // This row has the same Id and Op as the accepted "other id, op 3" row, but carries a 28-byte
    // zero payload instead of the identity. The reply is dropped and the wait ends in a timeout.
    QTest::newRow("other id, op 3, not an identity record")
        << ScriptedDevice::reply(1, 3, 0, QByteArray(28, '\0')) << "timed out";
}

void TestUsbLink::identityAcceptance()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, outcome);

    FakeClock clock;
    ScriptedDevice device;
    const auto standard = device.answer;
    // started stays false through presenceCheck so start-up gets the standard answers. Only
    // identity requests made after that get the row's reply.
    bool started = false;
    device.answer = [&](const Pkt &request, const QByteArray &data) {
        return started && request.Id == 0 && request.Op == 3 ? reply : standard(request, data);
    };
    EventLog events;
    UsbLink link(device, clock, events);
    QVERIFY(link.presenceCheck());
    started = true;

    quint16 ident[7] = {};
    QCOMPARE(link.identity(ident), outcome == "accepted");
    if (outcome == "accepted") {
        QVERIFY(link.isOpen());
        QCOMPARE(ident[0], quint16(0x0401));
        QCOMPARE(ident[1], quint16(0x0104));
        QCOMPARE(ident[6], quint16(0x0413));
    } else if (outcome == "refused") {
        QVERIFY(link.isOpen());
        QCOMPARE(events.messages.last(), QString("Ошибка приема идентификатора устройства"));
    } else {
        QVERIFY(!link.isOpen());
        // A timeout counts as a lost link. After the connect message come the failed command with
        // -ETIMEDOUT, the detach, and the lost-link line naming the same code.
        QCOMPARE(events.messages.mid(1), (QStringList{QString("Ошибка передачи команды: 0 ошибка=%1").arg(-ETIMEDOUT),
                                                      "Контроллер KORA T-530A отключен от шины USB",
                                                      QString("Связь с контроллером потеряна: контроллер не ответил "
                                                              "вовремя (%1)")
                                                          .arg(-ETIMEDOUT)}));
    }
}

void TestUsbLink::repliesToEarlierRequestsAreDropped()
{
    FakeClock clock;
    ScriptedDevice device;
    EventLog events;
    UsbLink link(device, clock, events);
    QVERIFY(link.presenceCheck());
    link.setLevel(10);

    // A counter request whose reply nobody read is still queued ahead of the identity.
    Pkt &header = link.header();
    header.Id = 3;
    header.Op = 2;
    header.Ch = 5;
    header.WdS = 0;
    header.RdS = 0;
    QCOMPARE(link.send(Pkt::HeaderSize, 1000), Pkt::HeaderSize);
    quint16 ident[7] = {};
    // identity() first meets the stale counters reply, drops it and logs its header at level 10,
    // then returns the real identity.
    QVERIFY(link.identity(ident));
    QCOMPARE(ident[0], quint16(0x0400));
    QCOMPARE(events.messages.last(), QString("Отброшен ответ на прежний запрос: Pkt.Id=0x3   Pkt.Op=0x2   Pkt.Ch=0x5   "
                                             "Pkt.WdS=0x0   Pkt.RdS=0x0"));

    // Below the developer level the drop is silent.
    link.setLevel(2);
    // Queues another stale reply. At level 2 the drop adds no log line.
    QCOMPARE(link.send(Pkt::HeaderSize, 1000), Pkt::HeaderSize);
    const int lines = int(events.messages.size());
    QVERIFY(link.identity(ident));
    QCOMPARE(events.messages.size(), lines);
}

void TestUsbLink::lateReplyIsDrainedBeforeTheNextRequest()
{
    FakeClock clock;
    VirtualController device(clock);
    EventLog events;
    UsbLink link(device, clock, events);
    QVERIFY(link.presenceCheck());

    // Channel 2's counters are answered only after the link stopped waiting for them.
    device.setReplyDelayMs(1500);
    Pkt &header = link.header();
    header.Id = 3;
    header.Op = 2;
    header.Ch = 2;
    header.WdS = 0;
    header.RdS = 0;
    QCOMPARE(link.send(Pkt::HeaderSize, 1000), Pkt::HeaderSize);
    QCOMPARE(link.receive(1000), -ETIMEDOUT);
    device.setReplyDelayMs(0);

    // The next block read gets channel 5's counters, not channel 2's late ones.
    QSemaphore gate(12);
    quint32 block[16] = {};
    // 8 + 5 is the value the test expects from channel 5's counters. The header still carries Ch 5
    // afterwards.
    QVERIFY(link.blockRead(Operations::ChannelCounters, 5, block, sizeof block, gate, 12));
    QCOMPARE(block[6], 8u + 5u);
    QCOMPARE(link.header().Ch, quint8(5));
    QVERIFY(link.isOpen());
}

void TestUsbLink::liveWriteLogsAtLevelTen()
{
    FakeClock clock;
    VirtualController device(clock);
    EventLog events;
    UsbLink link(device, clock, events);
    QVERIFY(link.presenceCheck());
    link.setLevel(10);

    // At level 10 a live write logs two lines after the connect message. The first shows the
    // header fields in hex: Id 12 as 0xC, WdS 4 for the four data bytes, RdS 0. The second shows
    // each data byte in hex. At level 2 the write logs nothing.
    const quint8 data[] = {0x12, 0x0A, 0x00, 0xFF};
    QVERIFY(link.liveWrite(12, 0, 1, data, 4));
    QCOMPARE(events.messages.size(), 3);
    QCOMPARE(events.messages[1], QString("Pkt.Id=0xC   Pkt.Op=0x0   Pkt.Ch=0x1   Pkt.WdS=0x4   Pkt.RdS=0x0"));
    QCOMPARE(events.messages[2], QString("Pkt.Data=0x12; 0xA; 0x0; 0xFF; "));

    link.setLevel(2);
    QVERIFY(link.liveWrite(12, 0, 1, data, 4));
    QCOMPARE(events.messages.size(), 3);
}

void TestUsbLink::counterResetKeepsTheReplyLengths()
{
    FakeClock clock;
    ScriptedDevice device;
    RecordingBackend usb(device);
    const auto standard = device.answer;
    QByteArray resetReply = ScriptedDevice::reply(3, 1, 5, {});
    device.answer = [&](const Pkt &request, const QByteArray &data) {
        if (request.Id == 6 && request.Op == 2) {
            // A radio block reply whose header also fills WdS.
            QByteArray reply = ScriptedDevice::reply(6, 2, 1, QByteArray(4, '\0'));
            reply[4] = char(0x01);
            reply[5] = char(0x02);
            return reply;
        }
        return request.Id == 3 && request.Op == 1 ? resetReply : standard(request, data);
    };
    EventLog events;
    UsbLink link(usb, clock, events);
    QVERIFY(link.presenceCheck());
    QSemaphore gate(12);
    QByteArray area(32, '\0');
    QVERIFY(link.blockRead(Operations::RadioState, 1, area.data(), 32, gate, 12));
    usb.clear();

    QVERIFY(link.reset(Operations::ResetChannelCounters, 5));
    // The reset goes out as Id 3, Op 1, Ch 5, with WdS 0x0102 and RdS 4 left over from the radio
    // reply's header. Only Id, Op and Ch are set for the reset.
    QCOMPARE(usb.commands(3, 1), QList<QByteArray>{QByteArray::fromHex("0003010501020004")});

    // A reset answered with nothing has failed.
    resetReply.clear();
    // An empty reply counts as a failed exchange. The error is 0, the link closes, and the
    // lost-link line reports 0 bytes.
    QVERIFY(!link.reset(Operations::ResetChannelCounters, 5));
    QVERIFY(!link.isOpen());
    QCOMPARE(events.messages.mid(1),
             (QStringList{"Ошибка передачи команды: 3 ошибка=0", "Контроллер KORA T-530A отключен от шины USB",
                          "Связь с контроллером потеряна: ответ контроллера пришел не полностью (0 байт)"}));
}

void TestUsbLink::failedExchangeReportsAndDisconnects()
{
    FakeClock clock;
    VirtualController device(clock);
    EventLog events;
    UsbLink link(device, clock, events);
    QVERIFY(link.presenceCheck());

    // With no presence check after the unplug, the next command is what discovers the loss. It
    // logs the failed command, the detach and the lost link, and emits one false connection event
    // and one close.
    device.unplug();
    QVERIFY(!link.command(Operations::ResetRadioCounters, 0));
    QVERIFY(!link.isOpen());
    QCOMPARE(events.messages.size(), 4);
    QVERIFY(events.messages[1].startsWith("Ошибка передачи команды: 6 ошибка=-"));
    QCOMPARE(events.messages[2], QString("Контроллер KORA T-530A отключен от шины USB"));
    QVERIFY(events.messages[3].startsWith("Связь с контроллером потеряна: контроллер пропал с шины USB"));
    QCOMPARE(events.connections, (QList<bool>{true, false}));
    // What was polled on the link ends with it.
    QCOMPARE(events.closes, 1);

    // Later requests find the link closed and do nothing.
    QVERIFY(!link.command(Operations::ResetRadioCounters, 0));
    QCOMPARE(events.messages.size(), 4);
}

// Runs without a GUI application, since none of these tests shows a widget.
QTEST_GUILESS_MAIN(TestUsbLink)
#include "tst_usblink.moc"
