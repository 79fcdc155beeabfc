/*
 * Builds the shared warning text for a file that could not be written in full.
 */
#include "filewarnings.h"

QString FileWarnings::notWritten(const QString &name)
{
    return QStringLiteral("Файл ") + name + QStringLiteral(" не удалось записать.");
}
