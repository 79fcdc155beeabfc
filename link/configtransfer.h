#pragma once

#include <QByteArray>
#include <QObject>

class FlashProgrammer;
class LinkEvents;
class TMem;
class UsbLink;
struct TDev;

// Reads the controller's configuration record and identifiers block from its
// serial flash into a TDev, and writes a TDev's configuration record back.
// The read reports through its own signals; TThread relays them as its own.
class ConfigTransfer : public QObject
{
    Q_OBJECT

public:
    static constexpr quint32 IdentifiersAddress = 0x60000;
    static constexpr quint32 RecordAddress = 0x70000;

    ConfigTransfer(UsbLink &link, LinkEvents &events, FlashProgrammer &programmer, QObject *parent = nullptr);

    void readDev();
    // image is the request's own 1024-byte copy; it is put into controller order in place.
    void loadDev(TMem &mem, QByteArray &image);

Q_SIGNALS:
    void readStt(quint16 type);
    // The receiver owns dev.
    void readStp(TDev *dev);
    void readErr();

private:
    UsbLink &link;
    LinkEvents &events;
    FlashProgrammer &programmer;
};
