#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class LinkEvents;
class TMem;
class UsbLink;

// Programs a memory record's image into the controller's serial flash through
// the flash pass-through and reads it back for verification. Every failure is
// reported in its own words and ends with Err(); none of them closes the link.
class FlashProgrammer
{
public:
    static constexpr quint32 FlashSize = 0x80000;
    static constexpr int PageSize = 256;
    // How long the status register may report a write in progress before the load gives up.
    static constexpr qint64 BusyLimitUs = 3'000'000;
    // Logged when a load polls after each page erase, so the log tells which way it waited.
    static const QString PollNotice;

    // How the write waits for a page erase to end: a fixed pause long enough for any chip, or
    // polling the status register until the chip says it is done (a page erases in about 10 ms).
    enum class EraseWait : quint8 { Pause, Poll };

    FlashProgrammer(UsbLink &link, LinkEvents &events);

    // Runs the whole sequence for mem.size bytes of mem.data at mem.addr.
    void program(TMem &mem, EraseWait eraseWait = EraseWait::Pause);
    // Polls the status register until no write is in progress, within BusyLimitUs.
    bool waitIdle();

private:
    bool writeAndVerify(TMem &mem, EraseWait eraseWait);
    bool fits(const TMem &mem);
    bool write(TMem &mem, EraseWait eraseWait);
    bool writeEnable();
    bool erasePage(quint32 address);
    bool programChunk(quint32 address, const quint8 *bytes, int chunk);
    bool verify(TMem &mem, quint32 &differing);
    int pageChunk(quint32 address, quint32 left) const;
    // One pass-through transfer: clocks out `out`, then asks rdS bytes back.
    bool transfer(const QByteArray &out, int rdS, QStringView sendError, QStringView receiveError);
    void message(const QString &text);

    UsbLink &link;
    LinkEvents &events;
};
