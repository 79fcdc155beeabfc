#include "checkedsave.h"

CheckedSave::CheckedSave(const QString &path) : file(path)
{
    file.setDirectWriteFallback(true);
}

bool CheckedSave::open()
{
    // Unbuffered, so a short write shows at once: a failed flush inside commit() can go unreported.
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool CheckedSave::write(QByteArrayView bytes)
{
    if (failed || file.write(bytes.data(), bytes.size()) != bytes.size()) {
        failed = true;
        file.cancelWriting();
    }
    return !failed;
}

bool CheckedSave::commit()
{
    return !failed && file.commit();
}
