#pragma once

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

// Replaces a file as a whole: the new contents go to a temporary file beside it, which takes the
// file's place only when every byte was written. Where the directory cannot take a temporary file
// but the file itself is writable, the file is written in place instead.
class CheckedSave
{
public:
    explicit CheckedSave(const QString &path);

    bool open();
    // False when not every byte went out; nothing is committed after that.
    bool write(QByteArrayView bytes);
    // False when any write failed or the file could not take the old one's place.
    bool commit();

private:
    QSaveFile file;
    bool failed = false;
};
