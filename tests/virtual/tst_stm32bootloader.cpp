/*
 * Exercises the Stm32BootLoader model by feeding it raw serial bytes through receive() and
 * comparing what it answers with its flash image and its busy time. Helpers in the anonymous
 * namespace build the byte sequences a host sends: a command byte with its complement, then
 * checksummed packets for addresses, counts, sector lists and data. Each test starts from a fresh
 * instance. Most tests use Synchronised, which resets into the boot loader and sends the sync byte
 * first, because a command sent before sync gets no reply. Refusal tests finish by sending one
 * more command, which shows the model is ready for a new command after the NACK.
 */
#include "stm32bootloader.h"

#include <QTest>

namespace {
// Ack and Nack are held as char so they can be compared directly with the bytes that receive()
// returns.
constexpr char Ack = char(Stm32BootLoader::Ack);
constexpr char Nack = char(Stm32BootLoader::Nack);
// Address of flash byte 0; tests subtract it from an address to get an index into flash().
constexpr quint32 Base = Stm32BootLoader::FlashBase;

// Builds from the list's pointer and length, so zero bytes inside the list are kept.
QByteArray bytesOf(std::initializer_list<char> list)
{
    return QByteArray(list.begin(), qsizetype(list.size()));
}

// A command header is the code followed by its bitwise complement. For example, 0x11 gives 0x11
// 0xEE.
QByteArray command(quint8 code)
{
    return bytesOf({char(code), char(code ^ 0xFF)});
}

// Appends the checksum: the complement after a single byte, else the XOR of the bytes.
QByteArray packet(const QByteArray &bytes)
{
    // Worked values: packet({0x05}) appends 0xFF ^ 0x05 = 0xFA, and packet({0x01, 0x02}) appends
    // 0x01 ^ 0x02 = 0x03.
    quint8 sum = bytes.size() == 1 ? 0xFF : 0x00;
    for (char byte : bytes)
        sum ^= quint8(byte);
    return bytes + char(sum);
}

// Most significant byte first, as the address packets need. For example, 0x08000100 gives 08 00 01
// 00.
QByteArray bigEndian(quint32 value)
{
    return bytesOf({char(value >> 24), char(value >> 16), char(value >> 8), char(value)});
}

// Most significant byte first; used for the erase count and the sector numbers.
QByteArray word16(quint16 value)
{
    return bytesOf({char(value >> 8), char(value)});
}

// Byte i is i * 7 + seed truncated to 8 bits, so the data is repeatable. For example, pattern(4,
// 3) is 03 0A 11 18.
QByteArray pattern(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + seed);
    return bytes;
}

QByteArray writeMemory(quint32 address, const QByteArray &data)
{
    // The count byte is size - 1 cast to char, so 256 bytes are sent as count 0xFF and only 1 to
    // 256 bytes can be encoded.
    return command(Stm32BootLoader::WriteMemory) + packet(bigEndian(address)) + packet(char(data.size() - 1) + data);
}

QByteArray readMemory(quint32 address, int count)
{
    // The count packet holds a single byte, count - 1, so packet() follows it with its complement
    // rather than an XOR.
    return command(Stm32BootLoader::ReadMemory) + packet(bigEndian(address)) + packet(QByteArray(1, char(count - 1)));
}

QByteArray eraseSectors(const QList<int> &sectors)
{
    // The whole list goes in one packet: a 16-bit N - 1, then each sector as 16 bits. For example,
    // {3, 4} gives the body 00 01 00 03 00 04 and then the XOR checksum.
    QByteArray body = word16(quint16(sectors.size() - 1));
    for (int sector : sectors)
        body += word16(quint16(sector));
    return command(Stm32BootLoader::ExtendedErase) + packet(body);
}

QByteArray flipLast(QByteArray bytes)
{
    // Toggles the lowest bit of the final byte. On a packet's last byte this breaks the checksum
    // while keeping the length. The argument is taken by value, so the caller's array is not
    // changed.
    bytes.back() = char(bytes.back() ^ 0x01);
    return bytes;
}

// Fixture that starts in the boot loader and already synchronised. The ACK to the sync byte is
// thrown away.
struct Synchronised
{
    Stm32BootLoader mcu;
    Synchronised()
    {
        mcu.reset(true);
        mcu.receive(QByteArray(1, char(Stm32BootLoader::Sync)));
    }
};
} // namespace

class TestStm32BootLoader : public QObject
{
    Q_OBJECT

private slots:
    void syncOnlyInBootLoader()
    {
        // A fresh instance, and one reset with false, both ignore the sync byte. Only reset(true)
        // enters the boot loader.
        Stm32BootLoader mcu;
        const QByteArray sync(1, char(Stm32BootLoader::Sync));
        QCOMPARE(mcu.receive(sync), QByteArray());
        mcu.reset(false);
        QCOMPARE(mcu.receive(sync), QByteArray());
        QVERIFY(!mcu.inBootLoader());

        mcu.reset(true);
        QVERIFY(mcu.inBootLoader());
        // A valid Get sent before sync gets no reply and does not synchronise the model.
        QCOMPARE(mcu.receive(command(Stm32BootLoader::Get)), QByteArray());
        QVERIFY(!mcu.synchronised());
        QCOMPARE(mcu.receive(sync), QByteArray(1, Ack));
        QVERIFY(mcu.synchronised());
    }

    // As in the ROM, a repeated 0x7F is taken as a command byte; the next 0x7F
    // breaks its complement. Flashing tools rely on that NACK to resume a session.
    void repeatedSyncIsRefusedAsCommand()
    {
        Synchronised s;
        const QByteArray sync(1, char(Stm32BootLoader::Sync));
        QCOMPARE(s.mcu.receive(sync), QByteArray());
        QCOMPARE(s.mcu.receive(sync), QByteArray(1, Nack));
        // GetId is accepted after the NACK, so the refused byte left no half-built command behind.
        QCOMPARE(s.mcu.receive(command(Stm32BootLoader::GetId)).front(), Ack);
    }

    void refusedCommands_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Two rows have a wrong complement and one repeats the code instead of complementing it.
        // The last two rows are correctly framed codes that the model refuses.
        QTest::newRow("Get with bad complement") << QByteArray("\x00\x00", 2);
        QTest::newRow("Read with bad complement") << QByteArray("\x11\xEF", 2);
        QTest::newRow("Erase with itself") << QByteArray("\x44\x44", 2);
        QTest::newRow("old Erase") << command(0x43);
        QTest::newRow("Write Unprotect") << command(0x73);
    }

    void refusedCommands()
    {
        QFETCH(QByteArray, bytes);
        Synchronised s;
        // Each refused header gives exactly one NACK. The GetVersion that follows shows the model
        // is waiting for a new command.
        QCOMPARE(s.mcu.receive(bytes), QByteArray(1, Nack));
        QCOMPARE(s.mcu.receive(command(Stm32BootLoader::GetVersion)).front(), Ack);
    }

    void informationReplies_data()
    {
        QTest::addColumn<quint8>("code");
        QTest::addColumn<QByteArray>("reply");
        // Each reply is compared byte for byte, including its framing ACKs. Any change to what the
        // model reports must update these rows.
        QTest::newRow("Get") << quint8(0x00) << QByteArray("\x79\x07\x31\x00\x01\x02\x11\x21\x31\x44\x79", 11);
        QTest::newRow("Get Version") << quint8(0x01) << QByteArray("\x79\x31\x00\x00\x79", 5);
        QTest::newRow("Get ID") << quint8(0x02) << QByteArray("\x79\x01\x04\x13\x79", 5);
    }

    void informationReplies()
    {
        QFETCH(quint8, code);
        QFETCH(QByteArray, reply);
        Synchronised s;
        QCOMPARE(s.mcu.receive(command(code)), reply);
    }

    void writeThenReadBack()
    {
        Synchronised s;
        const QByteArray data = pattern(256, 3);
        // Starts 128 bytes before sector 1, so the 256-byte write crosses the boundary between
        // sectors 0 and 1.
        const quint32 address = Stm32BootLoader::sectorStart(1) - 128;
        // Three ACKs: one for the command, one for the address and one for the data packet.
        QCOMPARE(s.mcu.receive(writeMemory(address, data)), QByteArray(3, Ack));
        // Busy time grows linearly with the bytes programmed: 256 bytes give 256 *
        // ProgramUsPerByte.
        QCOMPARE(s.mcu.busyUs(), 256 * Stm32BootLoader::ProgramUsPerByte);
        QCOMPARE(s.mcu.flash().mid(address - Base, 256), data);
        QCOMPARE(s.mcu.receive(readMemory(address, 256)), QByteArray(3, Ack) + data);
        // A one-byte read at offset 4 checks the count encoding at its low end: count byte 0 means
        // one byte.
        QCOMPARE(s.mcu.receive(readMemory(address + 4, 1)), QByteArray(3, Ack) + data.mid(4, 1));
    }

    void writeOnlyClearsBits()
    {
        Synchronised s;
        // The first write programs 0xF0 into erased bytes.
        s.mcu.receive(writeMemory(Base + 8, QByteArray(4, char(0xF0))));
        QCOMPARE(s.mcu.receive(writeMemory(Base + 8, QByteArray(4, char(0x3C)))), QByteArray(3, Ack));
        // Programming can only clear bits: 0xF0 & 0x3C = 0x30.
        QCOMPARE(s.mcu.flash().mid(8, 4), QByteArray(4, char(0x30)));
    }

    // Bytes may arrive in any pieces: nothing is answered before a step is complete.
    void commandSplitAcrossReceives()
    {
        Synchronised s;
        const QByteArray bytes = writeMemory(Base + 0x100, pattern(8, 1));
        QByteArray reply;
        for (int i = 0; i < bytes.size(); ++i) {
            const QByteArray part = s.mcu.receive(bytes.mid(i, 1));
            // Replies may come only at i == 1 (the command complement), at i == 6 (the last of the
            // four address bytes plus checksum at indices 2 to 6), or on the last byte of the data
            // packet. The index is printed when this fails.
            QVERIFY2(part.isEmpty() || i == 1 || i == 6 || i == bytes.size() - 1, qPrintable(QString::number(i)));
            reply += part;
        }
        QCOMPARE(reply, QByteArray(3, Ack));
        QCOMPARE(s.mcu.flash().mid(0x100, 8), pattern(8, 1));
    }

    void refusedWrites_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("reply");
        const QByteArray data = pattern(8, 5);
        // A refusal at the address stage gives an ACK for the command, then a NACK.
        const QByteArray addressRefused = bytesOf({Ack, Nack});
        // A refusal at the data stage gives ACKs for the command and the address, then a NACK.
        const QByteArray dataRefused = bytesOf({Ack, Ack, Nack});
        // left(7) sends the 2 command bytes, the 4 address bytes and the checksum, and stops
        // before the data because the address is refused.
        QTest::newRow("below flash") << writeMemory(Base - 8, data).left(7) << addressRefused;
        QTest::newRow("above flash") << writeMemory(Base + 0x100000, data).left(7) << addressRefused;
        QTest::newRow("unaligned") << writeMemory(Base + 2, data).left(7) << addressRefused;
        QTest::newRow("address checksum") << flipLast(writeMemory(Base, data).left(7)) << addressRefused;
        // Eight bytes at Base + 0xFFFFC end 4 bytes past Base + 0x100000, the address the "above
        // flash" row shows is refused.
        QTest::newRow("past the end") << writeMemory(Base + 0xFFFFC, data) << dataRefused;
        // Six bytes is not a multiple of 4, so the data packet is refused even though the address
        // is aligned.
        QTest::newRow("not whole words") << writeMemory(Base, data.left(6)) << dataRefused;
        QTest::newRow("data checksum") << flipLast(writeMemory(Base, data)) << dataRefused;
    }

    void refusedWrites()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, reply);
        Synchronised s;
        // The snapshot lets the test check that a refused write changes no byte, not even part of
        // the data.
        const QByteArray before = s.mcu.flash();
        QCOMPARE(s.mcu.receive(bytes), reply);
        QVERIFY(s.mcu.flash() == before);
        QCOMPARE(s.mcu.receive(command(Stm32BootLoader::GetId)).front(), Ack);
    }

    void refusedReads_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("reply");
        // 0x1FFF0000 lies outside flash, so the read is refused at the address stage.
        QTest::newRow("system memory") << readMemory(0x1FFF0000, 16).left(7) << bytesOf({Ack, Nack});
        QTest::newRow("address checksum") << flipLast(readMemory(Base, 16).left(7)) << bytesOf({Ack, Nack});
        // Thirty-two bytes from Base + 0xFFFF0 run 16 bytes past Base + 0x100000, so the count
        // packet is refused.
        QTest::newRow("past the end") << readMemory(Base + 0xFFFF0, 32) << bytesOf({Ack, Ack, Nack});
        // The count packet is one byte and its complement, so flipping the last byte breaks that
        // complement.
        QTest::newRow("count complement") << flipLast(readMemory(Base, 16)) << bytesOf({Ack, Ack, Nack});
    }

    void refusedReads()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, reply);
        Synchronised s;
        QCOMPARE(s.mcu.receive(bytes), reply);
        QCOMPARE(s.mcu.receive(command(Stm32BootLoader::GetId)).front(), Ack);
    }

    void eraseBySectors_data()
    {
        QTest::addColumn<QList<int>>("sectors");
        QTest::addColumn<quint32>("first");
        QTest::addColumn<quint32>("last");
        QTest::addColumn<qint64>("busyUs");
        // Columns are the first and last addresses expected to read 0xFF, and the busy time for
        // the whole request.
        QTest::newRow("0") << QList<int>{0} << 0x08000000u << 0x08003FFFu << qint64(250'000);
        QTest::newRow("3 and 4") << QList<int>{3, 4} << 0x0800C000u << 0x0801FFFFu << qint64(800'000);
        QTest::newRow("5") << QList<int>{5} << 0x08020000u << 0x0803FFFFu << qint64(1'000'000);
        // The sectors are listed in descending order; the erased range must not depend on the
        // order.
        QTest::newRow("10 and 11") << QList<int>{11, 10} << 0x080C0000u << 0x080FFFFFu << qint64(2'000'000);
    }

    void eraseBySectors()
    {
        QFETCH(QList<int>, sectors);
        QFETCH(quint32, first);
        QFETCH(quint32, last);
        QFETCH(qint64, busyUs);
        Synchronised s;
        // An all-zero image makes erased bytes (0xFF) easy to tell apart from untouched ones.
        s.mcu.setFlash(QByteArray(Stm32BootLoader::FlashSize, '\0'));
        // Two ACKs: one for the command header and one for the sector packet.
        QCOMPARE(s.mcu.receive(eraseSectors(sectors)), QByteArray(2, Ack));
        QCOMPARE(s.mcu.busyUs(), busyUs);
        const QByteArray &flash = s.mcu.flash();
        // Turns addresses into offsets with an exclusive end. For example, sector 0 gives begin 0
        // and end 0x4000.
        const int begin = int(first - Base);
        const int end = int(last - Base) + 1;
        QCOMPARE(flash.left(begin), QByteArray(begin, '\0'));
        QCOMPARE(flash.mid(begin, end - begin), QByteArray(end - begin, char(0xFF)));
        QCOMPARE(flash.mid(end), QByteArray(Stm32BootLoader::FlashSize - end, '\0'));
    }

    void specialErase_data()
    {
        QTest::addColumn<quint16>("code");
        QTest::addColumn<bool>("erased");
        // The special code goes in the count field with no sector list. 0xFFFF and 0xFFFE erase
        // all of flash here, while 0xFFFD and 0xFFF0 are refused and leave it untouched.
        QTest::newRow("mass") << quint16(0xFFFF) << true;
        QTest::newRow("bank 1") << quint16(0xFFFE) << true;
        QTest::newRow("bank 2") << quint16(0xFFFD) << false;
        QTest::newRow("reserved") << quint16(0xFFF0) << false;
    }

    void specialErase()
    {
        QFETCH(quint16, code);
        QFETCH(bool, erased);
        Synchronised s;
        s.mcu.setFlash(QByteArray(Stm32BootLoader::FlashSize, '\0'));
        const QByteArray reply = s.mcu.receive(command(Stm32BootLoader::ExtendedErase) + packet(word16(code)));
        QCOMPARE(reply, bytesOf({Ack, erased ? Ack : Nack}));
        const char expected = erased ? char(0xFF) : '\0';
        QCOMPARE(s.mcu.flash(), QByteArray(Stm32BootLoader::FlashSize, expected));
    }

    void refusedErases_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // One out-of-range sector refuses the whole list, so sector 0 also stays zero.
        QTest::newRow("sector 12 with sector 0") << eraseSectors({0, 12});
        QTest::newRow("checksum") << flipLast(eraseSectors({1}));
        // A mass-erase request with a broken checksum must not erase anything.
        QTest::newRow("mass erase checksum") << flipLast(command(0x44) + packet(word16(0xFFFF)));
    }

    void refusedErases()
    {
        QFETCH(QByteArray, bytes);
        Synchronised s;
        s.mcu.setFlash(QByteArray(Stm32BootLoader::FlashSize, '\0'));
        QCOMPARE(s.mcu.receive(bytes), bytesOf({Ack, Nack}));
        QCOMPARE(s.mcu.flash(), QByteArray(Stm32BootLoader::FlashSize, '\0'));
        QCOMPARE(s.mcu.receive(command(Stm32BootLoader::GetId)).front(), Ack);
    }

    void nackNthCommand()
    {
        Synchronised s;
        // Counting starts at this call, so the earlier sync does not count. Get is first,
        // GetVersion second, and the ExtendedErase header third, which gets the NACK.
        s.mcu.nackCommand(3);
        QCOMPARE(s.mcu.receive(command(Stm32BootLoader::Get)).front(), Ack);
        QCOMPARE(s.mcu.receive(command(Stm32BootLoader::GetVersion)).front(), Ack);
        QCOMPARE(s.mcu.receive(command(Stm32BootLoader::ExtendedErase)), QByteArray(1, Nack));
        // After the NACK the full erase succeeds, so only that one header was refused.
        QCOMPARE(s.mcu.receive(eraseSectors({0})), QByteArray(2, Ack));
    }

    void nackedSyncCanBeRepeated()
    {
        Stm32BootLoader mcu;
        mcu.reset(true);
        // The sync byte counts as a command here: the first sync is NACKed and the repeated one is
        // accepted.
        mcu.nackCommand(1);
        const QByteArray sync(1, char(Stm32BootLoader::Sync));
        QCOMPARE(mcu.receive(sync), QByteArray(1, Nack));
        QCOMPARE(mcu.receive(sync), QByteArray(1, Ack));
    }

    void goLeavesBootLoader()
    {
        Synchronised s;
        const QByteArray go = command(Stm32BootLoader::Go);
        // 0x20000000 is not a flash address: the command gets an ACK, the address gets a NACK, and
        // the model stays in the boot loader.
        QCOMPARE(s.mcu.receive(go + packet(bigEndian(0x20000000))), bytesOf({Ack, Nack}));
        QVERIFY(s.mcu.inBootLoader());
        // Only two ACKs come back. The Get sent in the same chunk is ignored because the model has
        // already left the boot loader.
        QCOMPARE(s.mcu.receive(go + packet(bigEndian(Base)) + command(Stm32BootLoader::Get)), QByteArray(2, Ack));
        QVERIFY(!s.mcu.inBootLoader());
        QCOMPARE(s.mcu.receive(QByteArray(1, char(Stm32BootLoader::Sync))), QByteArray());
    }

    void resetDropsPartialCommand()
    {
        Synchronised s;
        // left(9) is the 2 command bytes, the 5-byte address packet, the count byte and one data
        // byte, so the write is cut off halfway.
        s.mcu.receive(writeMemory(Base, pattern(8, 0)).left(9));
        s.mcu.reset(true);
        // After reset(true) the next 0x7F is taken as a sync, not as data for the old write.
        QCOMPARE(s.mcu.receive(QByteArray(1, char(Stm32BootLoader::Sync))), QByteArray(1, Ack));
        // The first 8 bytes are still erased, so the half-sent write programmed nothing.
        QCOMPARE(s.mcu.flash().left(8), QByteArray(8, char(0xFF)));
    }

    void setFlashFillsWithErased()
    {
        Stm32BootLoader mcu;
        // A shorter image is padded with 0xFF up to FlashSize; byte 16 is the first padding byte.
        mcu.setFlash(QByteArray(16, '\0'));
        QCOMPARE(mcu.flash().size(), Stm32BootLoader::FlashSize);
        QCOMPARE(mcu.flash().left(17), QByteArray(16, '\0') + char(0xFF));
        // A longer image is cut to FlashSize, and its extra 4 bytes are dropped.
        mcu.setFlash(QByteArray(Stm32BootLoader::FlashSize + 4, '\0'));
        QCOMPARE(mcu.flash(), QByteArray(Stm32BootLoader::FlashSize, '\0'));
    }
};

QTEST_GUILESS_MAIN(TestStm32BootLoader)
#include "tst_stm32bootloader.moc"
