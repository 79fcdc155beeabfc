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
    // A firmware image, read whole; an empty one is refused.
    static Outcome readFirmware(const QString &path, QByteArray &bytes);
};
