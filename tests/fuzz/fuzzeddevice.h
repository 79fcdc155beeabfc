#pragma once

#include "usbbackend.h"

#include <QByteArray>

class FakeClock;

// A controller whose every reply comes from a fuzz input. The input is a
// chain of replies, each a 16-bit big-endian length and that many bytes
// (fewer when the input ends); the lengths 0xFFFF and 0xFFFE stand for a
// time-out and an I/O error instead. Once the input is used up every read
// times out. Each transfer counts against a cap: a link that loops on its
// replies ends the run as a finding instead of hanging it.
class FuzzedDevice : public UsbBackend
{
    Q_OBJECT

public:
    static constexpr int TransferCap = 200000;

    // bufferSize > 0 answers the size exchange with it before the input is read.
    FuzzedDevice(const quint8 *data, size_t size, FakeClock &clock, quint16 bufferSize = 0);

    int scan() override { return 1; }
    QString portPath(int) override { return QStringLiteral("1-1"); }
    int open(int) override { return 0; }
    int productString(char *buf, int size) override;
    int setConfiguration(int) override { return 0; }
    int claimInterface(int) override { return 0; }
    int releaseInterface(int) override { return 0; }
    int checkEndpoint(int) override { return 0; }
    int bulkWrite(int endpoint, const char *data, int size, int timeoutMs) override;
    int bulkRead(int endpoint, char *data, int size, int timeoutMs) override;
    void close() override {}

private:
    void count();

    const quint8 *next;
    const quint8 *const end;
    FakeClock &clock;
    QByteArray cannedSize;
    int transfers = 0;
};
