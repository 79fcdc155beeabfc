/*
 * Stands between the controller and a simulated boot loader: lineControl tracks whether reset is
 * held and restarts the MCU when it is let go, while serial logs every write, forwards it unless
 * reset is held and adds up busy time and flash-changing exchanges.
 */
#include "mcuport.h"

void McuPort::lineControl(quint16 driven, quint16 levels)
{
    if (driven == 0) {
        heldInReset = false;
        mcu.reset(false);
        return;
    }
    const bool releasing = levels & ResetLine;
    if (!releasing) {
        heldInReset = true;
        return;
    }
    // Only a release of a held reset restarts the MCU; a release while it is already running
    // leaves it alone.
    if (heldInReset)
        mcu.reset(levels & BootSelectLine);
    heldInReset = false;
}

QByteArray McuPort::serial(const QByteArray &out, int maxCollect)
{
    if (written.size() == MaxLoggedWrites)
        written.removeFirst();
    written.append(out);
    lastBusy = 0;
    // An MCU held in reset hears nothing.
    if (heldInReset)
        return {};
    const QByteArray reply = mcu.receive(out);
    lastBusy = mcu.busyUs();
    busyTotal += lastBusy;
    if (lastBusy > 0)
        ++changes;
    // What the controller did not collect is lost.
    return reply.left(qMax(maxCollect, 0));
}

void McuPort::powerOn()
{
    heldInReset = false;
    mcu.reset(false);
}
