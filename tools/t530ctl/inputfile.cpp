/*
 * Wraps the McdFile and FirmwareFile reads so that any failure becomes a usage error carrying
 * their own warning text.
 */
#include "inputfile.h"

#include "controllermodel.h"
#include "firmwarefile.h"
#include "mcdfile.h"
#include "tdev.h"

Outcome InputFile::readConfiguration(const QString &path, TDev &dev)
{
    const McdFile::Result result = McdFile::read(path, dev);
    if (result != McdFile::Result::Ok)
        return Outcome::usageError(McdFile::warningText(result, path));
    // A file that reads cleanly is still refused when ControllerModel does not know its model
    // word, before any command uses it.
    if (!ControllerModel::isKnown(dev.modelWord()))
        return Outcome::usageError(QStringLiteral("Модель контроллера не определена"));
    return Outcome::success();
}

Outcome InputFile::readFirmware(const QString &path, qint64 capacity, QByteArray &bytes)
{
    const FirmwareFile::Result result = FirmwareFile::read(path, capacity, bytes);
    if (result != FirmwareFile::Result::Ok)
        return Outcome::usageError(FirmwareFile::warningText(result, path, capacity));
    return Outcome::success();
}
