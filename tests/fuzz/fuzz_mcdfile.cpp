// The configuration file readers of t530ctl and the firmware reader, then the readers of a loaded
// image. Every input's bytes, stamped with a check word that holds, go through one reader picked by the
// first byte (the file check word's high byte, which the stamp replaces): the identifiers fields and the
// model name, the dump of words as text and JSON, one group of settings as get prints them (the second
// byte picks the group), or the comparison with the same image with one word changed (bytes 2 to 5 give
// its offset and value). A file t530ctl takes (its check word holds, its model is known) also goes
// through the settings dump and the export as text and as JSON, each of which must import to the same
// image. Each reader's work on one setting or word is the same whatever the others hold, so one group or
// one changed word a time covers them at a fraction of the cost.
#include "configdiff.h"
#include "devimage.h"
#include "identifiers.h"
#include "imagetext.h"
#include "inputfile.h"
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

enum Reader { Identity, Words, WordsJson, Get, Compare, Readers };

// One file, rewritten for every input and removed with the folder when the run ends.
const QString &scratchPath()
{
    static QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("input.mcd"));
    return path;
}

// The settings exported from a file, imported back.
void roundTrip(const TDev &dev, const QByteArray &exported)
{
    TDev back{};
    if (!SettingsImport(exported).build(0, Today, back) ||
        std::memcmp(back.bytes + 2, dev.bytes + 2, TDev::Size - 2) != 0)
        std::abort();
}

quint16 wordAt(const quint8 *data, size_t size, size_t at)
{
    return at + 1 < size ? quint16(data[at] << 8 | data[at + 1]) : 0;
}

void read(const TDev &dev, const quint8 *data, size_t size)
{
    switch (Reader(size == 0 ? 0 : data[0] % Readers)) {
    case Identity: {
        DevImage::modelName(dev.modelWord());
        const quint8 *block = dev.identifiers();
        Identifiers::mac(block);
        Identifiers::serial(block);
        Identifiers::year(block);
        Identifiers::descriptionLength(block);
        Identifiers::description(block);
        ImageText::identityLines(ImageText::identityOf(dev));
        ImageText::identifierLines(block);
        break;
    }
    case Words:
        ImageText::dumpLines(dev);
        break;
    case WordsJson:
        QJsonDocument(ImageText::dumpJson(dev)).toJson();
        break;
    case Get: {
        const SettingsDescription &description = SettingsDescription::of(dev.modelWord());
        const QList<SettingGroup> &groups = description.groups();
        SettingsExport::lines(dev, description.named(groups.at((size > 1 ? data[1] : 0) % groups.size()).key));
        break;
    }
    case Compare: {
        TDev other = dev;
        other.setWord(2 * (wordAt(data, size, 2) % (TDev::Size / 2)), wordAt(data, size, 4));
        const QList<ConfigDifference> differences = ConfigDiff::compare(dev, other);
        ConfigDiff::lines(differences);
        QJsonDocument(ConfigDiff::json(differences)).toJson();
        break;
    }
    case Readers:
        break;
    }
}

// What t530ctl dump and export do with a file it takes.
void exportFile(const TDev &dev)
{
    SettingsExport::dumpLines(dev);
    roundTrip(dev, SettingsExport::text(dev).toUtf8());
    roundTrip(dev, QJsonDocument(SettingsExport::json(dev)).toJson());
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
    if (InputFile::readConfiguration(scratchPath(), dev).ok())
        exportFile(dev);
    QByteArray firmware;
    InputFile::readFirmware(scratchPath(), 4096, firmware);

    // The same bytes as an image whose check word holds, so the readers behind the check get them too
    // (a file that passed the check is this image).
    TDev image{};
    std::memcpy(image.bytes, data, std::min<size_t>(size, TDev::Size));
    DevImage::stampFileCheck(image);
    read(image, data, size);
    return 0;
}
