/*
 * Tests the controller's serial port to its microcontroller, driven by two long requests: op 6
 * sets the control lines and op 7 sends serial bytes and collects the answer. longRequest swaps
 * the payload pairwise before sending, and the controller swaps it back. Holding the lines and
 * then releasing them with boot select starts the STM32 boot loader, which answers the 0x7F sync
 * with Ack. The tests check what runs after each line sequence, how answers are cut to RdS, the
 * simulated busy time, planned Nacks, power-on and the state file.
 */
#include "devicesession.h"
#include "fakeclock.h"
#include "stm32bootloader.h"
#include "virtualcontroller.h"

#include <QTemporaryDir>
#include <QTest>

using namespace DeviceSession;

namespace {

constexpr char Ack = char(Stm32BootLoader::Ack);
constexpr char Nack = char(Stm32BootLoader::Nack);

// A long request: header and data swapped pairwise, an odd count with a spare byte.
QByteArray longRequest(quint8 op, const QByteArray &inOrder, quint16 rds)
{
    // Pads an odd count with a zero byte so every byte has a partner; the single byte 7F goes out
    // as 00 7F after the swap.
    QByteArray data = inOrder;
    if (data.size() % 2)
        data.append('\0');
    for (int i = 0; i + 1 < data.size(); i += 2)
        std::swap(data[i], data[i + 1]);
    QByteArray request = packet(0, op, 0, data, rds);
    // WdS counts the bytes meant, not the spare one.
    request[5] = char(inOrder.size());
    return request;
}

// Two words in the terminal's host order (low byte first); the swap sends them high byte first.
QByteArray lineWords(quint16 first, quint16 second)
{
    // 0x30C0 becomes C0 30 here, and the pairwise swap sends it as 30 C0.
    const char bytes[] = {char(first), char(first >> 8), char(second), char(second >> 8)};
    return QByteArray(bytes, sizeof bytes);
}

Reply lines(UsbBackend &device, quint16 first, quint16 second)
{
    return exchange(device, longRequest(6, lineWords(first, second), 0));
}

// Collects up to 128 answer bytes unless the caller passes a smaller rds.
Reply serial(UsbBackend &device, const QByteArray &bytes, quint16 rds = 128)
{
    return exchange(device, longRequest(7, bytes, rds));
}

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

void enterBootLoader(UsbBackend &device)
{
    // The first pair holds the lines and the second releases them into the boot loader, after
    // which the sync byte must get Ack.
    lines(device, 0x30C0, 0x0080);
    lines(device, 0x30C0, 0x00C0);
    QCOMPARE(serial(device, hex("7F")).data, QByteArray(1, Ack));
}

} // namespace

class TestMcuPort : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linesDecideWhatRuns_data();
    void linesDecideWhatRuns();
    void serialBytesAreSwappedBack_data();
    void serialBytesAreSwappedBack();
    void answerIsRawAndCutToRdS();
    void answerWaitsForTheMcu();
    void refusesTheNthCommand();
    void powerOnRunsTheProgram();
    void stateFileKeepsTheMcuFlash();
};

void TestMcuPort::linesDecideWhatRuns_data()
{
    // Each step packs the first line word in its high 16 bits and the second in its low 16 bits,
    // so 0x30C00080 sends 0x30C0 then 0x0080.
    QTest::addColumn<QList<quint32>>("steps");
    QTest::addColumn<bool>("answers");

    QTest::newRow("after power on") << QList<quint32>{} << false;
    QTest::newRow("held in reset") << QList<quint32>{0x30C00080} << false;
    QTest::newRow("released into the boot loader") << QList<quint32>{0x30C00080, 0x30C000C0} << true;
    QTest::newRow("released without boot select") << QList<quint32>{0x30C00080, 0x30C00040} << false;
    QTest::newRow("released without a hold") << QList<quint32>{0x30C000C0} << false;
    QTest::newRow("boot loader left") << QList<quint32>{0x30C00080, 0x30C000C0, 0x0000FFFF} << false;
}

void TestMcuPort::linesDecideWhatRuns()
{
    QFETCH(QList<quint32>, steps);
    QFETCH(bool, answers);

    FakeClock clock;
    VirtualController device(clock);
    QVERIFY(openNormal(device));
    for (quint32 step : steps)
        QCOMPARE(lines(device, quint16(step >> 16), quint16(step)).header.RdS, 0);

    const Reply reply = serial(device, hex("7F"));
    // Only a running boot loader answers the sync byte; otherwise the reply is empty.
    QCOMPARE(reply.data, answers ? QByteArray(1, Ack) : QByteArray());
    QCOMPARE(device.mcuInBootLoader(), answers);
}

void TestMcuPort::serialBytesAreSwappedBack_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("sync alone") << hex("7F");
    QTest::newRow("command") << hex("3100");
    QTest::newRow("address packet") << hex("0800000008");
}

void TestMcuPort::serialBytesAreSwappedBack()
{
    QFETCH(QByteArray, bytes);

    FakeClock clock;
    VirtualController device(clock);
    QVERIFY(openNormal(device));
    serial(device, bytes);
    // The device must log exactly the bytes meant, with the swap undone and the spare byte of an
    // odd count dropped.
    QCOMPARE(device.mcuSerialWrites(), QList<QByteArray>{bytes});
}

void TestMcuPort::answerIsRawAndCutToRdS()
{
    FakeClock clock;
    VirtualController device(clock);
    QVERIFY(openNormal(device));
    enterBootLoader(device);

    // Get answers 12 bytes; the controller collects the first five.
    const Reply reply = serial(device, hex("00FF"), 5);
    QCOMPARE(reply.header.RdS, 5);
    QCOMPARE(reply.data, hex("7907310001"));
    // What was not collected is gone: the next command is answered afresh.
    QCOMPARE(serial(device, hex("01FE")).data, hex("7931000079"));
}

void TestMcuPort::answerWaitsForTheMcu()
{
    FakeClock clock;
    VirtualController device(clock);
    QVERIFY(openNormal(device));
    enterBootLoader(device);

    // 44 BB is a command byte followed by its complement; the next request carries the sector to
    // erase.
    QCOMPARE(serial(device, hex("44BB")).data, QByteArray(1, Ack));
    const qint64 before = clock.nowUs();
    // Sector 4, 64 KB.
    QCOMPARE(serial(device, hex("0000000404")).data, QByteArray(1, Ack));
    // The answer advances the fake clock by the erase time itself, so the clock moved exactly
    // sectorEraseUs(4).
    QCOMPARE(clock.nowUs() - before, Stm32BootLoader::sectorEraseUs(4));
    QCOMPARE(device.mcuBusyTotalUs(), Stm32BootLoader::sectorEraseUs(4));
}

void TestMcuPort::refusesTheNthCommand()
{
    FakeClock clock;
    VirtualController device(clock);
    QVERIFY(openNormal(device));
    enterBootLoader(device);
    // The second command sent after this plan gets Nack; the commands before and after it still
    // get Ack.
    device.nackMcuCommand(2);

    QCOMPARE(serial(device, hex("02FD")).data.at(0), Ack);
    QCOMPARE(serial(device, hex("02FD")).data, QByteArray(1, Nack));
    QCOMPARE(serial(device, hex("02FD")).data.at(0), Ack);
}

void TestMcuPort::powerOnRunsTheProgram()
{
    FakeClock clock;
    VirtualController device(clock);
    QVERIFY(openNormal(device));
    enterBootLoader(device);
    // Power-on starts the program rather than the boot loader, so the sync byte now gets no
    // answer.
    device.unplug();
    device.plug();

    QVERIFY(openNormal(device));
    QVERIFY(!device.mcuInBootLoader());
    QCOMPARE(serial(device, hex("7F")).data, QByteArray());
}

void TestMcuPort::stateFileKeepsTheMcuFlash()
{
    QTemporaryDir dir;
    VirtualOptions options;
    // The state file outlives the first controller; the second one, opened on the same path, must
    // show the byte written by the first.
    options.statePath = dir.filePath("controller.state");
    FakeClock clock;
    const QByteArray word = hex("DEADBEEF");
    {
        VirtualController device(clock, options);
        QVERIFY(openNormal(device));
        enterBootLoader(device);
        QCOMPARE(serial(device, hex("31CE")).data, QByteArray(1, Ack));
        QCOMPARE(serial(device, hex("0800001018")).data, QByteArray(1, Ack));
        // The last byte is the XOR of the length byte 03 and the four data bytes.
        QCOMPARE(serial(device, hex("03") + word + char(0x03 ^ 0xDE ^ 0xAD ^ 0xBE ^ 0xEF)).data, QByteArray(1, Ack));
        device.close();
    }
    VirtualController device(clock, options);
    QCOMPARE(device.mcuFlash().mid(0x10, 4), word);
    // Flash below the written word stays at 0xFF, the erased value.
    QCOMPARE(device.mcuFlash().left(0x10), QByteArray(0x10, char(0xFF)));
}

QTEST_GUILESS_MAIN(TestMcuPort)
#include "tst_mcuport.moc"
