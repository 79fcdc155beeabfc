#include "inputfile.h"

#include "mcdfile.h"
#include "tdev.h"

#include <QFile>

Outcome InputFile::readConfiguration(const QString &path, TDev &dev)
{
    const McdFile::Result result = McdFile::read(path, dev);
    if (result != McdFile::Result::Ok)
        return Outcome::usageError(McdFile::warningText(result, path));
    if (dev.modelWord() != TDev::ModelLT && dev.modelWord() != TDev::ModelNT)
        return Outcome::usageError(QStringLiteral("Модель контроллера не определена"));
    return Outcome::success();
}

Outcome InputFile::readFirmware(const QString &path, QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Outcome::usageError(McdFile::warningText(McdFile::Result::CannotOpen, path));
    const qint64 size = file.size();
    bytes = file.readAll();
    if (bytes.size() != size)
        return Outcome::usageError(McdFile::warningText(McdFile::Result::ShortRead, path));
    if (bytes.isEmpty())
        return Outcome::usageError(QStringLiteral("the file %1 is empty").arg(path));
    return Outcome::success();
}
