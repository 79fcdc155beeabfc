#pragma once

#include <QByteArrayView>
#include <QString>

class QIODevice;

// The files the commands write their results to. A file is checked before a command does its work,
// so that a recording is not made for nothing; a result is written whole in the file's place or not
// at all; and every failure says why, as the system tells it.
class OutputFile
{
public:
    // Empty when a file can be written at path; else why not. A file already there stays as it is.
    static QString problem(const QString &path);
    // Puts bytes in the file's place whole, or leaves the file as it was and says why in error.
    static bool save(const QString &path, QByteArrayView bytes, QString *error);
    // Writes all the bytes to an open file; false when it could not, with the file's error string saying why.
    static bool writeAll(QIODevice &file, QByteArrayView bytes);
};
