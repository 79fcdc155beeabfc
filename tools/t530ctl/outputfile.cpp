#include "outputfile.h"

#include <QSaveFile>

QString OutputFile::problem(const QString &path)
{
    // Opened the way the result will be written, and let go: only its temporary file was made.
    QSaveFile probe(path);
    if (!probe.open(QIODevice::WriteOnly))
        return probe.errorString();
    probe.cancelWriting();
    return {};
}

bool OutputFile::save(const QString &path, QByteArrayView bytes, QString *error)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && writeAll(file, bytes) && file.commit())
        return true;
    *error = file.errorString();
    return false;
}

bool OutputFile::writeAll(QIODevice &file, QByteArrayView bytes)
{
    // A write cut short by a full disk or a size limit reports nothing; the one after it says why.
    while (!bytes.isEmpty()) {
        const qint64 written = file.write(bytes.data(), bytes.size());
        if (written <= 0)
            return false;
        bytes = bytes.sliced(written);
    }
    return true;
}
