#pragma once

#include "tdev.h"

#include <QString>

// The configuration file (*.mcd): the 1024-byte image itself, guarded by its file check word.
class McdFile
{
public:
    enum class Result { Ok, CannotOpen, WrongSize, ShortRead, Corrupted, ShortWrite };

    // dev is filled only when the result is Ok.
    static Result read(const QString &path, TDev &dev);
    // Stamps the file check word into dev once the file is open, then replaces the file as a whole:
    // a failed write leaves the previous file as it was.
    static Result write(const QString &path, TDev &dev);

    // The warning shown to the user for a failed read or write; empty for Ok.
    static QString warningText(Result result, const QString &name);
};
