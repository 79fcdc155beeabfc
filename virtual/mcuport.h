#pragma once

#include <QByteArray>
#include <QtGlobal>

// The controller's side of its MCU: the reset and boot-select lines and the
// serial line to the MCU's boot loader, and the MCU's 1 MB of flash.
// The lines and the serial line do nothing yet: the serial line stays silent.
class McuPort
{
public:
    static constexpr int FlashSize = 1024 * 1024;

    McuPort();

    void lineControl(quint16 first, quint16 second);
    // Sends `out` on the serial line and returns what came back, at most maxCollect bytes.
    QByteArray serial(const QByteArray &out, int maxCollect);

    const QByteArray &flash() const { return flashBytes; }
    void setFlash(const QByteArray &bytes);

private:
    QByteArray flashBytes;
};
