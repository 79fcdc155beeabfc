#pragma once

#include <QByteArray>
#include <QtGlobal>

// The MCU as its serial line sees it: an STM32F405/407 (1 MB flash in twelve
// sectors) whose ROM USART boot loader is entered by a reset with boot select.
// It is fed the bytes the host sends and answers what the ROM would answer;
// it never sleeps, the time a command keeps the MCU busy is reported instead.
class Stm32BootLoader
{
public:
    static constexpr quint8 Ack = 0x79;
    static constexpr quint8 Nack = 0x1F;
    static constexpr quint8 Sync = 0x7F;
    static constexpr quint8 Version = 0x31;
    static constexpr quint16 ProductId = 0x0413;
    static constexpr quint32 FlashBase = 0x08000000;
    static constexpr int FlashSize = 0x100000;
    static constexpr int SectorCount = 12;

    enum Command : quint8 {
        Get = 0x00,
        GetVersion = 0x01,
        GetId = 0x02,
        ReadMemory = 0x11,
        Go = 0x21,
        WriteMemory = 0x31,
        ExtendedErase = 0x44,
    };

    // Starts running its application, with the flash erased.
    Stm32BootLoader();

    // Bytes the host sent on the serial line; returns the bytes the MCU sends
    // back (empty while a command is still incomplete).
    QByteArray receive(const QByteArray &bytes);
    // Time in microseconds the MCU spent erasing and programming while it
    // handled the bytes of the last receive(); its last reply byte comes that late.
    qint64 busyUs() const { return busy; }

    // The MCU restarts: into the ROM boot loader (waiting for 0x7F) with boot
    // select, else into its application, which ignores the serial line.
    void reset(bool bootSelect);
    bool inBootLoader() const { return phase != Phase::Application; }
    // Whether 0x7F has been answered since the last reset.
    bool synchronised() const { return phase != Phase::Application && phase != Phase::Sync; }

    // The whole flash, FlashSize bytes from FlashBase.
    const QByteArray &flash() const { return memory; }
    // Loads the flash from saved content: its first FlashSize bytes, the rest erased.
    void setFlash(const QByteArray &content);

    // Refuses the n-th command from now on (1: the next one) with a NACK in
    // place of its first acknowledge; 0 cancels. The synchronisation byte counts as a command.
    void nackCommand(int n);

    static quint32 sectorStart(int sector);
    static int sectorSize(int sector);
    // Modelled erase time of one sector.
    static qint64 sectorEraseUs(int sector);
    static constexpr qint64 ProgramUsPerByte = 16;

private:
    enum class Phase {
        Application,
        Sync,
        Command,
        ReadAddress,
        ReadCount,
        WriteAddress,
        WriteData,
        Erase,
        GoAddress,
    };

    int bytesNeeded() const;
    void handle(QByteArray &reply);
    void handleCommand(QByteArray &reply);
    bool refuseByFault();
    bool checksumValid() const;
    static quint32 bigEndian32(const char *bytes);
    static bool inFlash(quint32 address, qint64 size);
    bool eraseSectors(const QByteArray &sectorList);
    void eraseSector(int sector);

    Phase phase = Phase::Application;
    QByteArray pending;
    QByteArray memory;
    quint32 address = 0;
    int commandsUntilNack = 0;
    qint64 busy = 0;
};
