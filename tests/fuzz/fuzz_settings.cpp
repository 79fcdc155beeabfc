// The settings reader of t530ctl import fed any text: key = value lines or JSON. What it takes builds a
// configuration whose export it takes again, to the same bytes.
#include "settingsexport.h"
#include "settingsimport.h"
#include "tdev.h"

#include <QByteArray>
#include <QDate>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const quint8 *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QDate today(2026, 1, 1);
    // The model from the text, or given as --model gives it.
    for (const quint16 model : {quint16(0), TDev::ModelNT}) {
        TDev dev{};
        SettingsImport settings(input);
        if (!settings.build(model, today, dev))
            continue;
        TDev back{};
        if (!SettingsImport(SettingsExport::text(dev).toUtf8()).build(0, today, back) ||
            std::memcmp(back.bytes + 2, dev.bytes + 2, TDev::Size - 2) != 0)
            std::abort();
    }
    return 0;
}
