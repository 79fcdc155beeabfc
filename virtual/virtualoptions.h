#pragma once

#include "monitorsource.h"
#include "tdev.h"

#include <QByteArray>
#include <QString>

// How a virtual controller presents itself. The defaults are a T-530LT with
// the software version the terminal reads.
struct VirtualOptions
{
    quint16 model = TDev::ModelLT;
    quint16 version = TDev::SupportedVersion;
    QByteArray productString = "KORA T-530A";
    quint16 bufferSize = 1536;
    // The unit's serial number: the factory identifiers block and the processor serial derive from it.
    quint16 serialNumber = 1;
    // Where it sits on the USB: virtual controllers are on bus 0, which no real bus is numbered.
    QString portPath = QStringLiteral("0-1");
    // Serial flash and MCU flash are kept in this file between runs when it is set.
    QString statePath;
    // Starts in DSP boot mode (configuration 1 only) instead of running normally.
    bool bootMode = false;

    // A busy controller. Monitor frames a second on each channel; 0 keeps 8000 samples a second.
    int monitorFrameRate = 0;
    // Test tones through the levels set, square waves between the extremes, or one plain sine.
    MonitorSource::Wave monitorWave = MonitorSource::Wave::Tone;
    int traceFrameRate = 50;
    // Trace frames captured together, at the same average rate.
    int traceBurst = 1;
    // Every n-th trace frame an odd one: channel number only, an unknown channel, longer than a record; 0: none.
    int traceOddEvery = 0;
};
