#pragma once

#include "fakeclock.h"
#include "pkt.h"
#include "recordingbackend.h"

#include <QList>
#include <algorithm>
#include <cerrno>

// Watches the serial flash pass-through on its way to a device: keeps each
// flash command with the pauses asked for just before it, and can make the
// chip or the cable misbehave.
class FlashProbe : public RecordingBackend
{
public:
    static constexpr int ReadStatus = 0x05;
    static constexpr int WriteEnable = 0x06;
    static constexpr int PageErase = 0xDB;
    static constexpr int PageProgram = 0x02;
    static constexpr int Read = 0x03;

    struct Command
    {
        int opcode = 0;
        quint32 address = 0;
        // Bytes after the opcode and address: the page program data.
        int payload = 0;
        int rdS = 0;
        QList<int> pausesBefore;
        // Clock time when it went out.
        qint64 atUs = 0;
    };

    FlashProbe(UsbBackend &inner, FakeClock &clock) : RecordingBackend(inner), clock(clock) {}

    int bulkWrite(int endpoint, const char *data, int size, int timeoutMs) override
    {
        lastOpcode = -1;
        if (endpoint != 0x01 || size <= Pkt::HeaderSize)
            return RecordingBackend::bulkWrite(endpoint, data, size, timeoutMs);
        Pkt header;
        header.decode(reinterpret_cast<const quint8 *>(data));
        if (header.Id != 0 || header.Op != 1)
            return RecordingBackend::bulkWrite(endpoint, data, size, timeoutMs);

        const auto *bytes = reinterpret_cast<const quint8 *>(data) + Pkt::HeaderSize;
        const int length = size - Pkt::HeaderSize;
        Command command;
        command.opcode = bytes[0];
        if (length >= 4)
            command.address = quint32(bytes[1] << 16 | bytes[2] << 8 | bytes[3]);
        command.payload = std::max(length - 4, 0);
        command.rdS = header.RdS;
        command.atUs = clock.nowUs();
        const QList<int> pauses = clock.pauses();
        command.pausesBefore = pauses.mid(seenPauses);
        seenPauses = pauses.size();
        flash.append(command);
        lastOpcode = command.opcode;

        if (lastOpcode == failWriteOf)
            return failResult;
        if (lastOpcode == PageProgram && corruptNextProgram && length > 4) {
            corruptNextProgram = false;
            QByteArray changed(data, size);
            changed[Pkt::HeaderSize + 4] = char(~changed.at(Pkt::HeaderSize + 4));
            return RecordingBackend::bulkWrite(endpoint, changed.constData(), size, timeoutMs);
        }
        return RecordingBackend::bulkWrite(endpoint, data, size, timeoutMs);
    }

    int bulkRead(int endpoint, char *data, int size, int timeoutMs) override
    {
        if (endpoint == 0x81 && lastOpcode >= 0 && lastOpcode == timeOutReadOf) {
            // The reply is late: it stays with the device for whoever reads next.
            lastOpcode = -1;
            timeOutReadOf = -1;
            clock.advanceUs(qint64(timeoutMs) * 1000);
            return -ETIMEDOUT;
        }
        const int result = RecordingBackend::bulkRead(endpoint, data, size, timeoutMs);
        if (endpoint != 0x81 || result < 0 || lastOpcode < 0)
            return result;
        if (lastOpcode == failReadOf)
            return failResult;
        if (lastOpcode == ReadStatus && stuckBusy && result > Pkt::HeaderSize)
            data[Pkt::HeaderSize] = char(data[Pkt::HeaderSize] | 0x01);
        if (lastOpcode == Read && cutNextRead > 0) {
            const int cut = cutNextRead;
            cutNextRead = 0;
            return std::max(result - cut, 0);
        }
        return result;
    }

    // Pauses asked for since the last flash command went out.
    QList<int> pausesSinceLast() const { return clock.pauses().mid(seenPauses); }

    QList<int> opcodes() const
    {
        QList<int> out;
        for (const Command &c : flash)
            out.append(c.opcode);
        return out;
    }
    QList<Command> of(int opcode) const
    {
        QList<Command> out;
        for (const Command &c : flash) {
            if (c.opcode == opcode)
                out.append(c);
        }
        return out;
    }

    QList<Command> flash;
    // The status register always reports a write in progress.
    bool stuckBusy = false;
    // The first data byte of the next page program reaches the chip inverted.
    bool corruptNextProgram = false;
    // The reply to the next READ arrives this many bytes short.
    int cutNextRead = 0;
    // Writes, or replies, of flash commands with this opcode fail with failResult.
    int failWriteOf = -1;
    int failReadOf = -1;
    int failResult = -EIO;
    // The next reply to a flash command with this opcode comes only after its time-out.
    int timeOutReadOf = -1;

private:
    FakeClock &clock;
    int lastOpcode = -1;
    qsizetype seenPauses = 0;
};
