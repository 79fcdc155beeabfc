#pragma once

#include "countermodel.h"
#include "devicesettings.h"
#include "livewrite.h"
#include "mcuport.h"
#include "monitorsource.h"
#include "pkt.h"
#include "spiflash.h"
#include "tracesource.h"

#include <QByteArray>
#include <QList>
#include <array>

class Clock;

// The controller's command interpreter: takes one command packet as it came
// from endpoint 0x01 and builds the reply packet for endpoint 0x81. Owns
// everything the commands reach: serial flash, counters, monitor and trace
// sources, the MCU port.
class CommandProcessor
{
public:
    struct Reply
    {
        QByteArray bytes;
        // The controller has the reply ready at this time (a trace fetch waits for a frame).
        qint64 readyAtUs = 0;
    };

    struct Identity
    {
        quint16 model = 0;
        quint16 version = 0;
        std::array<quint16, 4> serial{};
        quint16 processorId = 0;
    };

    explicit CommandProcessor(Clock &clock);

    // A packet shorter than the 4 bytes that name a command gets no reply (empty bytes).
    Reply handle(const QByteArray &packet);
    // Power on: volatile state cleared, flash content kept, settings taken from the flash.
    void powerOn();

    Identity identity;
    quint16 bufferSize = 0;

    SpiFlash flash;
    DeviceSettings settings;
    CounterModel counters;
    MonitorSource monitor;
    TraceSource trace;
    McuPort mcu;

    // Headers of the latest commands, oldest first; a long demo session keeps only the newest.
    static constexpr int MaxLoggedCommands = 1 << 20;
    static constexpr int MaxLoggedLiveWrites = 4096;
    QList<LiveWrite> liveWrites;
    QList<Pkt> commands;

private:
    QByteArray answer(const Pkt &header, const QByteArray &data, qint64 &readyAtUs);
    QByteArray general(const Pkt &header, const QByteArray &data, qint64 &readyAtUs);
    QByteArray identityRecord() const;
    QByteArray mcuLineControl(const QByteArray &data);
    QByteArray mcuSerial(const Pkt &header, const QByteArray &data, qint64 &readyAtUs);

    Clock &clock;
};
