#pragma once

#include "outcome.h"

#include <QByteArray>
#include <QString>

struct TDev;

// Reads the files a command sends to the controller, refusing them in the terminal's own words.
class InputFile
{
public:
    // A configuration file: exact size, intact check word and a known model.
    static Outcome readConfiguration(const QString &path, TDev &dev);
    // A firmware image for a flash of capacity bytes, read whole; an empty one is refused, and so is a
    // larger one before it is read.
    static Outcome readFirmware(const QString &path, qint64 capacity, QByteArray &bytes);
};
