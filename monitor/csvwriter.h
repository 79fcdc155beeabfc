#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Monitor samples as a table for a spreadsheet or a script: a header line, then one
// line a sample with its index, its time in seconds from the first and its signed
// 32-bit value as the controller sent it; comma-separated, a dot before decimals.
class CsvWriter
{
public:
    static QByteArray bytes(const QList<qint32> &samples, int sampleRate);
    // Writes the file whole or not at all (a file already there stays as it was); false when it could not.
    static bool save(const QString &path, const QList<qint32> &samples, int sampleRate);
};
