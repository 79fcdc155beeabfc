#pragma once

#include "inplacewrite.h"

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>
#include <memory>

// Replaces a file as a whole: the new contents go to a temporary file beside it, which takes the
// file's place only when every byte was written. Where the directory cannot take a temporary file
// but the file itself is writable, the file is rewritten in place, and its old contents are put back
// when the new ones do not all get there. A failed save never leaves less than the file that was.
class CheckedSave
{
public:
    explicit CheckedSave(const QString &path);
    ~CheckedSave();

    bool open();
    // False when not every byte went out; nothing is committed after that.
    bool write(QByteArrayView bytes);
    // False when any write failed or the file could not take the old one's place.
    bool commit();

private:
    QSaveFile file;
    std::unique_ptr<InPlaceWrite> inPlace;
    bool failed = false;
};
