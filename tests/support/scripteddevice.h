#pragma once

#include "pkt.h"
#include "usbbackend.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <functional>

// A controller whose answers the test writes: each command packet is handed to
// the reply function, and what it returns is the next read of the reply
// endpoint. Open and endpoint failures are set per call.
class ScriptedDevice : public UsbBackend
{
    Q_OBJECT

public:
    // request header and its data as they came; returns the whole reply packet (header included).
    using ReplyFunction = std::function<QByteArray(const Pkt &request, const QByteArray &data)>;

    ScriptedDevice();

    // A reply packet with this header and data, in wire order.
    static QByteArray reply(quint16 id, quint8 op, quint8 ch, const QByteArray &data);

    int scan() override;
    // The one port a scripted controller sits on.
    QString portPath(int n) override;
    int open(int n) override;
    int productString(char *buf, int size) override;
    int setConfiguration(int configuration) override;
    int claimInterface(int interface) override;
    int releaseInterface(int interface) override;
    int checkEndpoint(int endpoint) override;
    int bulkWrite(int endpoint, const char *data, int size, int timeoutMs) override;
    int bulkRead(int endpoint, char *data, int size, int timeoutMs) override;
    void close() override;

    bool attached = true;
    QByteArray product = "KORA T-530A";
    int openResult = 0;
    int configurationResult = 0;
    int claimResult = 0;
    // Endpoint -> negative result of its check.
    QList<QPair<int, int>> failingEndpoints;
    // Answers everything like a T-530LT with version 0x0104 and a 1536-byte buffer until replaced.
    ReplyFunction answer;
    int opens = 0;

private:
    QMutex lock;
    QList<QByteArray> pending;
};
