#include "statefile.h"

#include "mcuport.h"
#include "spiflash.h"

#include <QFile>
#include <QSaveFile>

namespace {
const QByteArray Tag = QByteArrayLiteral("T530VST1");
const qint64 ExpectedSize = Tag.size() + SpiFlash::Size + McuPort::FlashSize;
} // namespace

StateFile::StateFile(const QString &path) : path(path) {}

bool StateFile::load(QByteArray &serialFlash, QByteArray &mcuFlash) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != ExpectedSize)
        return false;
    const QByteArray bytes = file.read(ExpectedSize);
    if (bytes.size() != ExpectedSize || !bytes.startsWith(Tag))
        return false;
    serialFlash = bytes.mid(Tag.size(), SpiFlash::Size);
    mcuFlash = bytes.mid(Tag.size() + SpiFlash::Size, McuPort::FlashSize);
    return true;
}

bool StateFile::save(const QByteArray &serialFlash, const QByteArray &mcuFlash) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(Tag);
    file.write(serialFlash);
    file.write(mcuFlash);
    return file.commit();
}
