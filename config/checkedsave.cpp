/*
 * Writes a file through QSaveFile, or through InPlaceWrite when QSaveFile cannot open but the
 * existing file is a writable regular file; open() picks the path, and write() and commit() follow
 * it. The first failed write sets failed, which makes every later write and the commit return
 * false.
 */
#include "checkedsave.h"

#include <QFileInfo>

CheckedSave::CheckedSave(const QString &path) : file(path) {}

CheckedSave::~CheckedSave() = default;

bool CheckedSave::open()
{
    // Unbuffered, so a short write shows at once: a failed flush inside commit() can go unreported.
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return true;
    }
    const QFileInfo existing(file.fileName());
    // The fallback needs an existing file to rewrite; a missing or read-only one ends the save
    // here.
    if (!existing.isFile() || !existing.isWritable()) {
        return false;
    }
    inPlace = std::make_unique<InPlaceWrite>(file.fileName());
    return inPlace->open();
}

bool CheckedSave::write(QByteArrayView bytes)
{
    if (failed) {
        return false;
    }
    if (inPlace) {
        failed = !inPlace->write(bytes);
    } else if (file.write(bytes.data(), bytes.size()) != bytes.size()) {
        failed = true;
        // Drops the temporary file, so commit() cannot put it in place of the original.
        file.cancelWriting();
    }
    return !failed;
}

bool CheckedSave::commit()
{
    if (failed) {
        return false;
    }
    return inPlace ? inPlace->commit() : file.commit();
}
