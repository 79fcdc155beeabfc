#pragma once

#include <QByteArray>
#include <QString>

// A firmware image file (*.rom, *.bin): raw bytes, read whole. Only a regular file whose size fits
// the flash it is meant for is read; a pipe or a device would block or never end. An empty file is
// refused: a load of nothing would end in success with nothing written.
class FirmwareFile
{
public:
    enum class Result { Ok, CannotOpen, NotAFile, TooLarge, ShortRead, Empty };

    // bytes is filled only when the result is Ok; capacity is the size of the flash the image goes to.
    static Result read(const QString &path, qint64 capacity, QByteArray &bytes);

    // The warning shown to the user for a refused file; empty for Ok.
    static QString warningText(Result result, const QString &name, qint64 capacity);
};
