#pragma once

#include <QByteArray>
#include <QString>

// One figure as a line a script can compare between runs: "RESULT <name> <value> <unit>".
inline QString resultLine(const QByteArray &name, double value, const char *unit)
{
    return QStringLiteral("RESULT %1 %2 %3\n").arg(QLatin1String(name)).arg(value, 0, 'g', 6).arg(QLatin1String(unit));
}
