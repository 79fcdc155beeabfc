// The configuration file reader and everything that reads a loaded image: the file and firmware
// readers of t530ctl, the identifiers fields, the model name, the dump as text and as JSON, the
// settings as get, export and dump show them, and the comparison with a new configuration. Whatever the
// bytes, exporting the settings and importing them again gives the same image.
#include "configdiff.h"
#include "devimage.h"
#include "identifiers.h"
#include "imagetext.h"
#include "inputfile.h"
#include "mcdfile.h"
#include "settingsdescription.h"
#include "settingsexport.h"
#include "settingsimport.h"
#include "tdev.h"

#include <QDate>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
const QDate Today(2026, 1, 1);

// One file, rewritten for every input and removed with the folder when the run ends.
const QString &scratchPath()
{
    static QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("input.mcd"));
    return path;
}

// The new configuration an image is compared with, as "Сравнить" and t530ctl diff do: made once per model.
const TDev &blank(quint16 model)
{
    static const TDev lt = SettingsDescription::newImage(TDev::ModelLT, Today);
    static const TDev nt = SettingsDescription::newImage(TDev::ModelNT, Today);
    static const TDev other = DevImage::create(0, Today);
    return model == TDev::ModelLT ? lt : model == TDev::ModelNT ? nt : other;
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
    const QList<ConfigDifference> differences = ConfigDiff::compare(blank(dev.modelWord()), dev);
    ConfigDiff::lines(differences);
    QJsonDocument(ConfigDiff::json(differences)).toJson();
}

// The settings of a file the program takes (a known model): shown, exported and imported back unchanged.
void readSettings(const TDev &dev)
{
    SettingsExport::dumpLines(dev);
    const QByteArray text = SettingsExport::text(dev).toUtf8();
    TDev back{};
    if (!SettingsImport(text).build(0, Today, back) || std::memcmp(back.bytes + 2, dev.bytes + 2, TDev::Size - 2) != 0)
        std::abort();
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

    // The same bytes as an image whose check word holds, so the readers behind the check get them too
    // (a file that passed the check is this image).
    TDev image{};
    std::memcpy(image.bytes, data, std::min<size_t>(size, TDev::Size));
    DevImage::stampFileCheck(image);
    readImage(image);
    if (image.modelWord() == TDev::ModelLT || image.modelWord() == TDev::ModelNT)
        readSettings(image);
    return 0;
}
