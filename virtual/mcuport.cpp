#include "mcuport.h"

McuPort::McuPort() : flashBytes(FlashSize, char(0xFF)) {}

void McuPort::lineControl(quint16 first, quint16 second)
{
    Q_UNUSED(first);
    Q_UNUSED(second);
}

QByteArray McuPort::serial(const QByteArray &out, int maxCollect)
{
    Q_UNUSED(out);
    Q_UNUSED(maxCollect);
    return {};
}

void McuPort::setFlash(const QByteArray &bytes)
{
    flashBytes = bytes.left(FlashSize);
    flashBytes.append(QByteArray(FlashSize - flashBytes.size(), char(0xFF)));
}
