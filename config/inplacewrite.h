#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

// Rewrites an existing file in place, for a directory that takes no new file beside it. The old
// contents stay in memory until the new ones are all out, and go back into the file when they are
// not: a write that fails half-way (a full disk) leaves the file as it was.
class InPlaceWrite
{
public:
    explicit InPlaceWrite(const QString &path);
    ~InPlaceWrite();

    // Keeps the old contents and empties the file for the new ones.
    bool open();
    // False when not every byte went out; the old contents are back then.
    bool write(QByteArrayView bytes);
    // False when the new contents did not all reach the file; the old ones are back then.
    bool commit();

private:
    void restore();

    QFile file;
    QByteArray old;
    bool opened = false;
    bool done = false;
};
