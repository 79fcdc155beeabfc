/*
 * bytes() builds the whole CSV text in memory; save() hands it to CheckedSave, opening, writing
 * and committing in that order and stopping at the first step that fails.
 */
#include "csvwriter.h"

#include "checkedsave.h"

QByteArray CsvWriter::bytes(const QList<qint32> &samples, int sampleRate)
{
    QByteArray bytes = "index,time_s,value\n";
    // About 30 characters a line.
    bytes.reserve(bytes.size() + samples.size() * 30);
    for (qsizetype i = 0; i < samples.size(); ++i) {
        bytes.append(QByteArray::number(i));
        bytes.append(',');
        // Sample 4 at 8000 samples a second reads 0.000500.
        bytes.append(QByteArray::number(double(i) / sampleRate, 'f', 6));
        bytes.append(',');
        bytes.append(QByteArray::number(samples[i]));
        bytes.append('\n');
    }
    return bytes;
}

bool CsvWriter::save(const QString &path, const QList<qint32> &samples, int sampleRate)
{
    CheckedSave file(path);
    return file.open() && file.write(bytes(samples, sampleRate)) && file.commit();
}
