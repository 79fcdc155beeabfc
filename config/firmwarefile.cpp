/*
 * Reads a firmware file whole into memory and refuses any file that is missing, not a regular
 * file, larger than the flash, empty or read short. Each refusal maps to a warning text for the
 * user. The checks run in that order, so a file that is both too large and otherwise readable
 * reports TooLarge.
 */
#include "firmwarefile.h"

#include <QFile>
#include <QFileInfo>

FirmwareFile::Result FirmwareFile::read(const QString &path, qint64 capacity, QByteArray &bytes)
{
    // Checked before opening: opening a named pipe waits for a writer.
    const QFileInfo info(path);
    // A missing path is reported as one that cannot be opened, not as one that is not a file.
    if (!info.exists())
        return Result::CannotOpen;
    if (!info.isFile())
        return Result::NotAFile;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result::CannotOpen;
    // Replaced by something else since the check: never wait on it.
    if (file.isSequential())
        return Result::NotAFile;
    const qint64 size = file.size();
    // A file of exactly the flash size is accepted.
    if (size > capacity)
        return Result::TooLarge;
    if (size == 0)
        return Result::Empty;
    QByteArray image = file.read(size);
    // Fewer bytes than the reported size means the read did not get the whole file, so the output
    // is left as it was.
    if (image.size() != size)
        return Result::ShortRead;
    // bytes is written only here, so on every refusal the caller keeps what it held before.
    bytes = image;
    return Result::Ok;
}

QString FirmwareFile::warningText(Result result, const QString &name, qint64 capacity)
{
    switch (result) {
    case Result::Ok:
        return {};
    case Result::CannotOpen:
        return QStringLiteral("Файл ") + name + QStringLiteral(" не удалось открыть.");
    case Result::NotAFile:
        return QStringLiteral("Файл ") + name + QStringLiteral(" не удалось открыть: это не обычный файл.");
    case Result::TooLarge:
        return QStringLiteral("Файл ") + name + QStringLiteral(" больше флеш-памяти контроллера (") +
               QString::number(capacity) + QStringLiteral(" байт): образ не помещается во флеш-память.");
    case Result::ShortRead:
        return QStringLiteral("Файл ") + name + QStringLiteral(" не удалось прочитать.");
    case Result::Empty:
        return QStringLiteral("Файл ") + name + QStringLiteral(" пуст: в нём нет ПО для загрузки.");
    }
    // Reached only for a value outside the enum.
    return {};
}
