/*
 * Guards a state file with a sibling lock file and checks its fixed layout: an 8-byte tag followed
 * by the two flash images at fixed offsets. open() takes the lock and vets the file; load() and
 * save() do not check the lock themselves.
 */
#include "statefile.h"

#include "checkedsave.h"
#include "mcuport.h"
#include "spiflash.h"

#include <QFile>
#include <QFileInfo>

namespace {
const QByteArray Tag = QByteArrayLiteral("T530VST1");
// A file of any other size cannot be a state file; hasTag and load both require exactly this size.
const qint64 ExpectedSize = Tag.size() + SpiFlash::Size + McuPort::FlashSize;

bool hasTag(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.size() == ExpectedSize && file.read(Tag.size()) == Tag;
}
} // namespace

StateFile::StateFile(const QString &path) : filePath(path), lock(path + QStringLiteral(".lock"))
{
    // A program may keep the file for days: only a lock whose program has ended is stale.
    lock.setStaleLockTime(0);
}

bool StateFile::open(QString *error)
{
    const QFileInfo info(filePath);
    // Checked before anything is opened: a named pipe would block, a device never end.
    if (info.exists() && !info.isFile()) {
        *error = QStringLiteral("%1 is not a regular file").arg(filePath);
        return false;
    }
    // A timeout of 0 makes this a single attempt, so a second run fails at once instead of
    // blocking.
    if (!lock.tryLock(0)) {
        *error = lock.error() == QLockFile::LockFailedError
                     ? QStringLiteral("%1 is in use by another program (lock file %1.lock)").arg(filePath)
                     : QStringLiteral("cannot create the lock file %1.lock").arg(filePath);
        return false;
    }
    // An absent or empty file is accepted as a new state file. A non-empty file with the wrong
    // size or tag is refused, and the lock is released so the failed call holds nothing.
    if (info.exists() && info.size() > 0 && !hasTag(filePath)) {
        lock.unlock();
        *error = QStringLiteral("%1 is not a virtual controller's state file; it is left as it is").arg(filePath);
        return false;
    }
    return true;
}

bool StateFile::load(QByteArray &serialFlash, QByteArray &mcuFlash) const
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly) || file.size() != ExpectedSize)
        return false;
    const QByteArray bytes = file.read(ExpectedSize);
    // Catches a short read even when the size already matched.
    if (bytes.size() != ExpectedSize || !bytes.startsWith(Tag))
        return false;
    serialFlash = bytes.mid(Tag.size(), SpiFlash::Size);
    mcuFlash = bytes.mid(Tag.size() + SpiFlash::Size, McuPort::FlashSize);
    return true;
}

bool StateFile::save(const QByteArray &serialFlash, const QByteArray &mcuFlash) const
{
    CheckedSave file(filePath);
    // Each step runs only when the previous one succeeded, so commit is reached only after all
    // three writes.
    return file.open() && file.write(Tag) && file.write(serialFlash) && file.write(mcuFlash) && file.commit();
}
