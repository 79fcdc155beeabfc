// The configuration file reader and everything that reads a loaded image: the file and firmware
// readers of t530ctl, the identifiers fields, the model name, the dump as text and as JSON.
#include "configdiff.h"
#include "devimage.h"
#include "identifiers.h"
#include "imagetext.h"
#include "inputfile.h"
#include "mcdfile.h"
#include "tdev.h"

#include <QDate>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>

namespace {

// One file, rewritten for every input and removed with the folder when the run ends.
const QString &scratchPath()
{
    static QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("input.mcd"));
    return path;
}

void readImage(const TDev &dev)
{
    DevImage::modelName(dev.modelWord());
    const quint8 *block = dev.identifiers();
    Identifiers::mac(block);
    Identifiers::serial(block);
    Identifiers::year(block);
    Identifiers::descriptionLength(block);
    Identifiers::description(block);
    ImageText::identityLines(ImageText::identityOf(dev));
    ImageText::identifierLines(block);
    ImageText::dumpLines(dev);
    QJsonDocument(ImageText::dumpJson(dev)).toJson();
    // Compared with a new configuration of its model, as "Сравнить" and t530ctl diff do.
    const TDev blank = DevImage::create(dev.modelWord(), QDate(2026, 1, 1));
    const QList<ConfigDifference> differences = ConfigDiff::compare(blank, dev);
    ConfigDiff::lines(differences);
    QJsonDocument(ConfigDiff::json(differences)).toJson();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const quint8 *data, size_t size)
{
    {
        QFile file(scratchPath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    TDev dev;
    if (McdFile::read(scratchPath(), dev) == McdFile::Result::Ok)
        readImage(dev);
    InputFile::readConfiguration(scratchPath(), dev);
    QByteArray firmware;
    InputFile::readFirmware(scratchPath(), 4096, firmware);

    // The same bytes as an image whose check word holds, so the readers behind the check get them too.
    TDev image{};
    std::memcpy(image.bytes, data, std::min<size_t>(size, TDev::Size));
    DevImage::stampFileCheck(image);
    readImage(image);
    return 0;
}
