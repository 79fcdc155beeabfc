#pragma once

#include "usbbackend.h"

#include <QByteArray>
#include <QList>
#include <QMutex>

// Forwards to another backend and keeps every bulk transfer, so tests can
// check the bytes that went out and what came back.
class RecordingBackend : public UsbBackend
{
    Q_OBJECT

public:
    struct Transfer
    {
        bool write;
        int endpoint;
        QByteArray bytes;
        int result;
        int timeoutMs;
    };

    explicit RecordingBackend(UsbBackend &inner);

    int scan() override;
    QString portPath(int n) override;
    bool heldElsewhere(int n) override;
    int open(int n) override;
    int productString(char *buf, int size) override;
    int setConfiguration(int configuration) override;
    int claimInterface(int interface) override;
    int releaseInterface(int interface) override;
    int checkEndpoint(int endpoint) override;
    int bulkWrite(int endpoint, const char *data, int size, int timeoutMs) override;
    int bulkRead(int endpoint, char *data, int size, int timeoutMs) override;
    void close() override;

    QList<Transfer> transfers() const;
    // Writes to the command endpoint whose header carries this Id and Op.
    QList<QByteArray> commands(int id, int op) const;
    void clear();

private:
    UsbBackend &inner;
    mutable QMutex lock;
    QList<Transfer> log;
};
