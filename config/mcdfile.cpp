/*
 * Reads and writes the .mcd configuration image and maps each outcome to a user-facing message.
 * read accepts only a regular file of exactly TDev::Size bytes that reads in full and passes the
 * file check. write stamps the check word and writes the image through CheckedSave, which must
 * commit before the write counts.
 */
#include "mcdfile.h"

#include "checkedsave.h"
#include "devimage.h"
#include "filewarnings.h"

#include <QFile>
#include <QFileInfo>

McdFile::Result McdFile::read(const QString &path, TDev &dev)
{
    // Checked before opening: opening a named pipe waits for a writer.
    if (!QFileInfo(path).isFile())
        return Result::CannotOpen;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result::CannotOpen;
    if (file.size() != TDev::Size)
        return Result::WrongSize;
    // The file is read into a local image, so dev keeps its old contents on every failed read.
    TDev image;
    if (file.read(reinterpret_cast<char *>(image.bytes), TDev::Size) != TDev::Size)
        return Result::ShortRead;
    if (!DevImage::hasValidFileCheck(image))
        return Result::Corrupted;
    dev = image;
    return Result::Ok;
}

McdFile::Result McdFile::write(const QString &path, TDev &dev)
{
    CheckedSave file(path);
    if (!file.open())
        return Result::CannotOpen;
    // The stamp comes after a successful open, so an unopenable path leaves dev unchanged. dev
    // keeps the new stamp even if the write fails afterwards.
    DevImage::stampFileCheck(dev);
    const bool written = file.write(QByteArrayView(dev.bytes, TDev::Size));
    // commit runs only after a full write. A failure of either step reports ShortWrite.
    return written && file.commit() ? Result::Ok : Result::ShortWrite;
}

QString McdFile::warningText(Result result, const QString &name)
{
    switch (result) {
    case Result::Ok:
        return {};
    case Result::CannotOpen:
        return QStringLiteral("Файл ") + name + QStringLiteral(" не удалось открыть.");
    case Result::WrongSize:
        return QStringLiteral("Файл ") + name + QStringLiteral(" не соответсвует типу контроллера.");
    case Result::ShortRead:
        return QStringLiteral("Файл ") + name + QStringLiteral(" не удалось прочитать.");
    case Result::Corrupted:
        return QStringLiteral("Файл ") + name + QStringLiteral(" поврежден.");
    case Result::ShortWrite:
        return FileWarnings::notWritten(name);
    }
    // Reached only for a value outside the enumerators.
    return {};
}
