/*
 * Tests SpiFlash, a modelled SPI flash chip that takes command frames through transfer and answers
 * with the number of bytes asked for. command builds a frame from an opcode and a 24-bit address
 * sent high byte first, followed by any data. The tests check that program and erase need a write
 * enable and then clear it. They also check that programming only clears bits and wraps inside its
 * page. The busy flag must last the modelled time on the fake clock while other commands are
 * ignored, and reads must wrap past the chip's end.
 */
#include "fakeclock.h"
#include "spiflash.h"

#include <QTest>

namespace {
QByteArray command(quint8 code, int address, const QByteArray &data = {})
{
    QByteArray bytes(1, char(code));
    // Only the low 24 bits of the address are sent, high byte first.
    bytes.append(char(address >> 16));
    bytes.append(char(address >> 8));
    bytes.append(char(address));
    return bytes + data;
}

const QByteArray WriteEnable(1, char(SpiFlash::WriteEnable));
const QByteArray ReadStatus(1, char(SpiFlash::ReadStatus));
} // namespace

class TestSpiFlash : public QObject
{
    Q_OBJECT

private:
    FakeClock clock;

    quint8 status(SpiFlash &flash) { return quint8(flash.transfer(ReadStatus, 1).at(0)); }
    // Moves the fake clock on by the erase time so an erase or a short program has finished before
    // the next command.
    void waitIdle() { clock.advanceUs(SpiFlash::EraseBusyUs); }
    void program(SpiFlash &flash, int address, const QByteArray &data)
    {
        // Each program clears the write enable, so every program needs its own WriteEnable first.
        flash.transfer(WriteEnable, 0);
        flash.transfer(command(SpiFlash::PageProgram, address, data), 0);
        waitIdle();
    }

private slots:
    void freshChipIsErased()
    {
        SpiFlash flash(clock);
        // A fresh chip reads all 0xFF with status 0.
        QCOMPARE(flash.read(0, SpiFlash::Size), QByteArray(SpiFlash::Size, char(0xFF)));
        QCOMPARE(status(flash), quint8(0));
    }

    void programNeedsWriteEnableAndClearsIt()
    {
        SpiFlash flash(clock);
        // Without a write enable the program is ignored and the bytes stay 0xFF.
        flash.transfer(command(SpiFlash::PageProgram, 0x100, QByteArray(4, 0)), 0);
        QCOMPARE(flash.read(0x100, 4), QByteArray(4, char(0xFF)));

        flash.transfer(WriteEnable, 0);
        QCOMPARE(status(flash), SpiFlash::StatusWel);
        flash.transfer(command(SpiFlash::PageProgram, 0x100, QByteArray(4, 0)), 0);
        QCOMPARE(flash.read(0x100, 4), QByteArray(4, 0));
        QVERIFY(!(status(flash) & SpiFlash::StatusWel));

        waitIdle();
        // The previous program cleared the enable, so this one at 0x104 is ignored too.
        flash.transfer(command(SpiFlash::PageProgram, 0x104, QByteArray(4, 0)), 0);
        QCOMPARE(flash.read(0x104, 4), QByteArray(4, char(0xFF)));
    }

    void eraseNeedsWriteEnableAndClearsIt()
    {
        SpiFlash flash(clock);
        // store writes 0x11 over the pages at 0x200, 0x300 and 0x400 directly; the erase below
        // lacks an enable, so it changes nothing.
        flash.store(0x200, QByteArray(SpiFlash::PageSize * 3, 0x11));
        flash.transfer(command(SpiFlash::PageErase, 0x300), 0);
        QCOMPARE(flash.read(0x300, 1), QByteArray(1, 0x11));

        flash.transfer(WriteEnable, 0);
        // 0x3A5 lies in the page starting at 0x300, so that page is erased whole.
        flash.transfer(command(SpiFlash::PageErase, 0x3A5), 0);
        QVERIFY(!(status(flash) & SpiFlash::StatusWel));
        // The whole page of the address, and nothing around it.
        QCOMPARE(flash.read(0x300, SpiFlash::PageSize), QByteArray(SpiFlash::PageSize, char(0xFF)));
        QCOMPARE(flash.read(0x200, SpiFlash::PageSize), QByteArray(SpiFlash::PageSize, 0x11));
        QCOMPARE(flash.read(0x400, SpiFlash::PageSize), QByteArray(SpiFlash::PageSize, 0x11));
    }

    void pageProgramWrapsInsideItsPage()
    {
        SpiFlash flash(clock);
        QByteArray data(32, '\0');
        for (int i = 0; i < data.size(); ++i)
            data[i] = char(i);
        // Of 32 bytes from 0x1F0, the first 16 reach the page end at 0x1FF and the other 16 wrap
        // to 0x100, the start of the same page; 0x200 stays erased.
        program(flash, 0x1F0, data);
        QCOMPARE(flash.read(0x1F0, 16), data.left(16));
        QCOMPARE(flash.read(0x100, 16), data.mid(16));
        QCOMPARE(flash.read(0x200, 1), QByteArray(1, char(0xFF)));
        QCOMPARE(flash.read(0x110, 0xE0), QByteArray(0xE0, char(0xFF)));
    }

    void programOnlyClearsBits()
    {
        SpiFlash flash(clock);
        program(flash, 0x40, QByteArray(1, char(0x0F)));
        // Programming can only clear bits: 0x0F and then 0xF3 leave 0x0F & 0xF3 = 0x03.
        program(flash, 0x40, QByteArray(1, char(0xF3)));
        QCOMPARE(flash.read(0x40, 1), QByteArray(1, char(0x03)));
    }

    void writeInProgressLastsTheModelledTime_data()
    {
        QTest::addColumn<QByteArray>("operation");
        QTest::addColumn<qint64>("busyUs");
        QTest::newRow("page erase") << command(SpiFlash::PageErase, 0) << SpiFlash::EraseBusyUs;
        // Program time is a fixed part plus a per-byte part, 100 bytes here.
        QTest::newRow("page program of 100 bytes") << command(SpiFlash::PageProgram, 0, QByteArray(100, 0))
                                                   << SpiFlash::ProgramBusyUs + 100 * SpiFlash::ProgramBusyPerByteUs;
    }

    void writeInProgressLastsTheModelledTime()
    {
        QFETCH(QByteArray, operation);
        QFETCH(qint64, busyUs);
        SpiFlash flash(clock);
        flash.transfer(WriteEnable, 0);
        flash.transfer(operation, 0);
        QCOMPARE(status(flash), SpiFlash::StatusWip);
        QCOMPARE(flash.busyTotalUs(), busyUs);

        // One microsecond short of the busy time WIP still shows; the last microsecond clears it.
        clock.advanceUs(busyUs - 1);
        QCOMPARE(status(flash), SpiFlash::StatusWip);
        clock.advanceUs(1);
        QCOMPARE(status(flash), quint8(0));
    }

    void busyChipIgnoresEverythingButStatus()
    {
        SpiFlash flash(clock);
        flash.store(0, QByteArray(4, 0x22));
        flash.transfer(WriteEnable, 0);
        // Erases the second page, leaving the 0x22 bytes at address 0 in place.
        flash.transfer(command(SpiFlash::PageErase, SpiFlash::PageSize), 0);

        // While busy, the write enable is ignored, since status shows only WIP, and reads return
        // 0xFF rather than the stored 0x22.
        flash.transfer(WriteEnable, 0);
        QCOMPARE(status(flash), SpiFlash::StatusWip);
        QCOMPARE(flash.transfer(command(SpiFlash::Read, 0), 4), QByteArray(4, char(0xFF)));

        waitIdle();
        QCOMPARE(flash.transfer(command(SpiFlash::Read, 0), 4), QByteArray(4, 0x22));
    }

    void busyTimesAddUp()
    {
        SpiFlash flash(clock);
        flash.transfer(WriteEnable, 0);
        flash.transfer(command(SpiFlash::PageErase, 0), 0);
        waitIdle();
        program(flash, 0, QByteArray(SpiFlash::PageSize, 0));
        // busyTotalUs sums every busy period: one erase plus one full-page program.
        QCOMPARE(flash.busyTotalUs(),
                 SpiFlash::EraseBusyUs + SpiFlash::ProgramBusyUs + SpiFlash::PageSize * SpiFlash::ProgramBusyPerByteUs);
    }

    void readReturnsAnyLength_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("count");
        QTest::newRow("nothing") << 0x1000 << 0;
        QTest::newRow("one byte") << 0x1000 << 1;
        QTest::newRow("odd chunk") << 0x70000 << 255;
        QTest::newRow("several pages") << 0x10 << 1000;
        QTest::newRow("past the end of the chip") << SpiFlash::Size - 3 << 8;
    }

    void readReturnsAnyLength()
    {
        QFETCH(int, address);
        QFETCH(int, count);
        SpiFlash flash(clock);
        QByteArray pattern(SpiFlash::Size, '\0');
        for (int i = 0; i < pattern.size(); ++i)
            pattern[i] = char(i * 7 + i / 256);
        flash.setContents(pattern);

        // Doubling the pattern gives the wrap: 8 bytes from Size - 3 are the last 3 bytes and then
        // the first 5.
        const QByteArray expected = (pattern + pattern).mid(address, count);
        QCOMPARE(flash.transfer(command(SpiFlash::Read, address), count), expected);
    }

    void statusRepeatsForEveryByteClockedIn()
    {
        SpiFlash flash(clock);
        flash.transfer(WriteEnable, 0);
        // Clocking three bytes after ReadStatus returns the status three times, WEL set in each.
        QCOMPARE(flash.transfer(ReadStatus, 3), QByteArray(3, char(SpiFlash::StatusWel)));
    }
};

QTEST_APPLESS_MAIN(TestSpiFlash)
#include "tst_spiflash.moc"
