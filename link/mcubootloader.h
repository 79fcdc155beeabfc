#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <functional>

class LinkEvents;
class TMem;
class UsbLink;

// Replaces the MCU's program through the controller: resets the MCU into its
// ROM serial boot loader, erases and writes the image sector by sector, reads
// it back for verification and lets the MCU run again. Each boot loader step
// is tried five times; failures are reported in their own words, end with
// Err() and never close the USB link.
class McuBootLoader
{
public:
    static constexpr quint32 FlashBase = 0x08000000;
    static constexpr quint32 FlashLast = 0x080FFFFF;
    static constexpr quint32 FlashSize = FlashLast - FlashBase + 1;
    static constexpr int SectorCount = 12;
    static constexpr int Attempts = 5;

    McuBootLoader(UsbLink &link, LinkEvents &events);

    // Loads mem.size bytes of mem.data at mem.addr and reports through mem.
    void load(TMem &mem);

    // The sector holding address, or -1 outside the flash.
    static int sectorAt(quint32 address);
    static quint32 sectorFirst(int sector);
    static quint32 sectorLast(int sector);
    // Flash is written in whole words: the image is padded with 0xFF up to this size.
    static quint32 paddedSize(quint32 size) { return (size + 3) & ~3u; }

    // The exchange primitives: true when the MCU acknowledged. Failures are
    // logged in their own words and leave the link open.
    // A command byte with its complement (the synchronisation byte alone).
    bool bootCommand(quint8 command);
    // Bytes closed by their checksum: the XOR of all, or the complement of a single byte.
    bool bootPacket(QByteArrayView bytes);

private:
    bool writeAndVerify(TMem &mem);
    bool fits(const TMem &mem);
    bool enterBootLoader();
    bool greet();
    void logGreeting(quint8 command);
    bool write(TMem &mem, quint32 &written);
    bool eraseSector(int sector);
    bool writeChunk(const TMem &mem, quint32 offset, int chunk);
    bool verify(TMem &mem);
    // Empty when the chunk read back equals the image, else the failure text.
    QString verifyChunk(quint32 address, int chunk, const quint8 *expected, int compared);
    bool leaveBootLoader();

    // Tries step up to Attempts times with "Ошибка, повтор команды a" after a failed attempt a.
    bool retried(const std::function<bool()> &step);
    // Line control words; a failed transfer leaves its result in result.
    bool lineControl(quint16 first, quint16 second, int &result);
    // Sends wdS serial bytes already in the data area and checks the acknowledge;
    // kind ("Cmd" or "Pkt") and the first byte name the exchange in failure messages.
    bool serialExchange(int wdS, const QString &kind, quint8 first);
    QByteArrayView reply() const;
    int verifyChunkLimit() const;
    void message(const QString &text);

    UsbLink &link;
    LinkEvents &events;
};
