#include "devicelock.h"

#include <QDir>
#include <QStandardPaths>
#include <QSysInfo>
#include <cerrno>
#include <csignal>

QString DeviceLock::pathFor(const QString &portPath)
{
    const QString directory = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(directory).filePath(QStringLiteral("t530-usb-%1.lock").arg(portPath));
}

bool DeviceLock::heldElsewhere(const QString &portPath)
{
    const QLockFile file(pathFor(portPath));
    qint64 pid = 0;
    QString host;
    QString application;
    if (!file.getLockInfo(&pid, &host, &application))
        return false;
    // A program on another host sharing the directory cannot be asked; a lock left by one that ended
    // holds nothing.
    if (host != QSysInfo::machineHostName())
        return true;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

bool DeviceLock::take(const QString &portPath)
{
    if (lock && heldPort == portPath)
        return true;
    release();
    auto file = std::make_unique<QLockFile>(pathFor(portPath));
    // A job may hold its controller for hours: only a lock whose program has ended is stale.
    file->setStaleLockTime(0);
    if (!file->tryLock(0)) {
        // Without a writable runtime directory the kernel's claim is the only guard left; that must not
        // keep the program off every controller.
        return file->error() != QLockFile::LockFailedError;
    }
    lock = std::move(file);
    heldPort = portPath;
    return true;
}

void DeviceLock::release()
{
    lock.reset();
    heldPort.clear();
}
