#pragma once

#include "stm32bootloader.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

// The controller's side of its MCU: the reset and boot-select lines, the
// serial line to the MCU, and the MCU itself with its 1 MB of flash.
class McuPort
{
public:
    static constexpr int FlashSize = Stm32BootLoader::FlashSize;
    // Bits of the line-control level word: reset released, boot select.
    static constexpr quint16 ResetLine = 0x0040;
    static constexpr quint16 BootSelectLine = 0x0080;
    // The serial log keeps the latest writes only, so a long demo session does not grow without end.
    static constexpr int MaxLoggedWrites = 1 << 17;

    // driven: the lines the controller drives (0 lets go of them and the MCU runs its program);
    // levels: their levels. Releasing a held reset restarts the MCU, into its boot loader with boot select.
    void lineControl(quint16 driven, quint16 levels);
    // Sends `out` on the serial line and returns what came back, at most maxCollect bytes.
    QByteArray serial(const QByteArray &out, int maxCollect);
    // How long the MCU took over the bytes of the last serial(); its answer is ready that late.
    qint64 busyUs() const { return lastBusy; }
    qint64 busyTotalUs() const { return busyTotal; }
    // Power on: the MCU starts its program.
    void powerOn();

    // Refuses the n-th boot loader command from now on (1: the next one); 0 cancels.
    void nackCommand(int n) { mcu.nackCommand(n); }
    bool inBootLoader() const { return !heldInReset && mcu.inBootLoader(); }
    // The serial writes as the MCU got them, in order.
    const QList<QByteArray> &serialWrites() const { return written; }

    const QByteArray &flash() const { return mcu.flash(); }
    void setFlash(const QByteArray &bytes) { mcu.setFlash(bytes); }
    // Grows with every exchange that erased or programmed the flash.
    quint64 changeCount() const { return changes; }

private:
    Stm32BootLoader mcu;
    bool heldInReset = false;
    QList<QByteArray> written;
    qint64 lastBusy = 0;
    qint64 busyTotal = 0;
    quint64 changes = 0;
};
