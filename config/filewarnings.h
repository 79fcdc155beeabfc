#pragma once

#include <QString>

// The warning every window and program gives when a file it writes did not get all of its bytes.
class FileWarnings
{
public:
    // "Файл NAME не удалось записать."
    static QString notWritten(const QString &name);
};
