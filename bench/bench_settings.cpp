// The settings commands' own work on one configuration file, as t530ctl does it (the program's start
// aside): every setting read from the file and printed as get prints it, and one JSON export imported
// back into a .mcd file. Each is the median of many runs.

#include "benchresult.h"
#include "mcdfile.h"
#include "settingsdescription.h"
#include "settingsexport.h"
#include "settingsimport.h"
#include "tdev.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>

namespace {
constexpr int Runs = 51;

double medianMs(const std::function<void()> &job)
{
    QList<qint64> times;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        job();
        times << timer.nsecsElapsed();
    }
    std::sort(times.begin(), times.end());
    return times.at(Runs / 2) / 1e6;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("unit.mcd"));
    const QString written = dir.filePath(QStringLiteral("back.mcd"));

    // A configuration with bits no setting shows, so that the export carries words too.
    TDev dev = SettingsDescription::newImage(TDev::ModelLT, QDate::currentDate());
    dev.setWord(192, 0x2A77);
    dev.setWord(270 + 16, 5000);
    if (McdFile::write(file, dev) != McdFile::Result::Ok) {
        out << "the configuration file could not be written\n";
        return 1;
    }
    const SettingsDescription &description = SettingsDescription::of(TDev::ModelLT);
    QList<const SettingField *> all;
    for (const SettingField &field : description.fields())
        all << &field;

    qsizetype lines = 0;
    const double getMs = medianMs([&] {
        TDev read;
        McdFile::read(file, read);
        lines = SettingsExport::lines(read, all).size();
    });
    const QByteArray json = QJsonDocument(SettingsExport::json(dev)).toJson();
    bool same = false;
    const double importMs = medianMs([&] {
        TDev built{};
        SettingsImport settings(json);
        settings.build(0, QDate::currentDate(), built);
        McdFile::write(written, built);
        same = std::equal(built.bytes, built.bytes + TDev::Size, dev.bytes);
    });
    const double buildMs = medianMs([&] {
        TDev built{};
        SettingsImport(json).build(0, QDate::currentDate(), built);
    });
    const double exportMs = medianMs([&] { SettingsExport::text(dev); });

    out << "get of every setting (" << lines << " lines): " << getMs << " ms\n"
        << "import of one JSON export (" << json.size() << " bytes) into a .mcd file: " << importMs << " ms"
        << (same ? "" : " (NOT the same bytes)") << "; of which reading and building the image " << buildMs
        << " ms, the rest the file's safe replacement\n"
        << "export as key = value lines: " << exportMs << " ms\n"
        << resultLine("settings_get_all_ms", getMs, "ms") << resultLine("settings_import_ms", importMs, "ms")
        << resultLine("settings_export_ms", exportMs, "ms");
    return same ? 0 : 1;
}
