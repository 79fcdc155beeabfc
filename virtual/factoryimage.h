#pragma once

#include <QByteArray>
#include <QtGlobal>

class SpiFlash;

// What a controller's serial flash holds when it leaves the factory: an
// identifiers block and a configuration record with a valid checksum.
class FactoryImage
{
public:
    static constexpr int IdentifiersAddress = 0x60000;
    static constexpr int RecordAddress = 0x70000;

    static QByteArray identifiers(quint16 model, quint16 serial);
    // Checksum (high byte first) and the configuration area in controller word order. The codec's
    // blocks carry their register numbers for the model, as a configured controller's do, and the inputs
    // and outputs the values it is shipped with, so its monitor signals are full tones.
    static QByteArray configurationRecord(quint16 model);
    static void program(SpiFlash &flash, quint16 model, quint16 serial);

private:
    static void workingSettings(quint8 *configuration, quint16 model);
};
