/*
 * Serves four load commands from one class, told apart by kind: the name, file argument, help,
 * access levels, memory record and closing texts each switch on it. prepare reads the file once
 * into image, either a firmware image bounded by the target's flash size or the identifiers block
 * taken out of a configuration. run opens the controller, sets a MemoryJob on the worker's memory
 * record for the kind, queues the matching load on the worker thread and waits for the job's
 * outcome.
 */
#include "loadcommand.h"

#include "accesslevel.h"
#include "devicesession.h"
#include "flashprogrammer.h"
#include "inputfile.h"
#include "mcubootloader.h"
#include "memoryjob.h"
#include "tdev.h"
#include "tthread.h"

#include <QCommandLineParser>

namespace {
// One name for the option in the help text, its registration and the parse, so the three agree.
const QString FastOption = QStringLiteral("fast");
} // namespace

QString LoadCommand::name() const
{
    switch (kind) {
    case Dsp:
        return QStringLiteral("load-dsp");
    case Mcu:
        return QStringLiteral("load-mcu");
    case Boot:
        return QStringLiteral("boot-dsp");
    case Identifiers:
        return QStringLiteral("load-id");
    }
    // Reached only by a value outside Kind; the same holds for the fallbacks of the other
    // switches.
    return {};
}

QString LoadCommand::arguments() const
{
    // Only load-dsp has an option, so its help line reads "FILE.rom [--fast]" while the others
    // show the file alone.
    return kind == Dsp ? fileArgument() + QStringLiteral(" [--") + FastOption + u']' : fileArgument();
}

QString LoadCommand::fileArgument() const
{
    switch (kind) {
    case Dsp:
    case Boot:
        return QStringLiteral("FILE.rom");
    case Mcu:
        return QStringLiteral("FILE.bin");
    case Identifiers:
        return QStringLiteral("FILE.mcd");
    }
    return {};
}

QString LoadCommand::summary() const
{
    switch (kind) {
    case Dsp:
        return QStringLiteral("DSP firmware into the serial flash; --fast waits for each page erase by polling the "
                              "flash's status instead of the fixed 50 ms pause");
    case Mcu:
        return QStringLiteral("MCU firmware through its boot loader");
    case Boot:
        return QStringLiteral("DSP image into a controller in boot mode");
    case Identifiers:
        return QStringLiteral("identifiers block of a configuration file");
    }
    return {};
}

QList<int> LoadCommand::levels() const
{
    // Writing identifiers asks for its own right; every firmware kind, boot included, asks for
    // LoadFirmware.
    return AccessLevel::levelsWith(kind == Identifiers ? AccessLevel::WriteIdentifiers : AccessLevel::LoadFirmware);
}

void LoadCommand::addOptions(QCommandLineParser &parser) const
{
    parser.addPositionalArgument(fileArgument(), kind == Identifiers ? QStringLiteral("The configuration file whose "
                                                                                      "identifiers block is written.")
                                                                     : QStringLiteral("The firmware image."));
    if (kind == Dsp) {
        parser.addOption(QCommandLineOption(
            FastOption, QStringLiteral("Wait for each page erase by polling the flash's status register instead of "
                                       "the fixed 50 ms pause, within the same time limit; the read-back is the "
                                       "same.")));
    }
}

Outcome LoadCommand::prepare(const QCommandLineParser &parser, const QStringList &positional)
{
    if (positional.size() != 1)
        return Outcome::usageError(QStringLiteral("%1 needs exactly one %2").arg(name(), fileArgument()));
    // The option is registered only for Dsp, and the kind test comes first, so the parser is never
    // asked about it for the other kinds.
    fast = kind == Dsp && parser.isSet(FastOption);
    const QString &path = positional.constFirst();
    // Firmware kinds read the file against the flash size of where it goes: the MCU boot loader's
    // for Mcu, the serial flash's for Dsp and Boot.
    if (kind != Identifiers)
        return InputFile::readFirmware(path, kind == Mcu ? McuBootLoader::FlashSize : FlashProgrammer::FlashSize,
                                       image);
    // The whole configuration is read and checked, but only TDev::IdentifiersSize bytes from its
    // identifiers block become the image; on failure image is left as it was and the outcome is
    // returned.
    TDev dev;
    const Outcome outcome = InputFile::readConfiguration(path, dev);
    if (outcome.ok())
        image = QByteArray(reinterpret_cast<const char *>(dev.identifiers()), TDev::IdentifiersSize);
    return outcome;
}

int LoadCommand::memoryRecord() const
{
    switch (kind) {
    case Dsp:
    case Boot:
        // The boot stream reports on the DSP's record, as a DSP load does.
        return TThread::MemDsp;
    case Mcu:
        return TThread::MemMcu;
    case Identifiers:
        return TThread::MemBrd;
    }
    return TThread::MemDsp;
}

MemoryJob::Texts LoadCommand::texts() const
{
    switch (kind) {
    case Dsp:
        return {QStringLiteral("DSP firmware loaded and verified"), QStringLiteral("the DSP firmware load failed")};
    case Mcu:
        return {QStringLiteral("MCU firmware loaded and verified"), QStringLiteral("the MCU firmware load failed")};
    case Boot:
        // Nothing answers in boot mode: a transfer that fails has lost the controller.
        return {QStringLiteral("DSP image sent in boot mode"), QStringLiteral("the transfer in boot mode failed"),
                QStringLiteral("no controller in boot mode found"), Outcome::NoController};
    case Identifiers:
        return {QStringLiteral("identifiers block written and verified"),
                QStringLiteral("the identifiers block load failed")};
    }
    return {};
}

Outcome LoadCommand::run(DeviceSession *session)
{
    // A controller in boot mode is not announced: the boot stream opens it by itself.
    const Outcome outcome = kind == Boot ? session->selectController(true) : session->connectController();
    if (!outcome.ok())
        return outcome;
    TThread &thread = session->thread();
    const auto size = quint32(image.size());
    // The job is made before the load is queued, so its handlers on the memory record are in place
    // by the time the worker signals; its total is the image's byte count.
    MemoryJob job(*session, console, *thread.mem(memoryRecord()), size, texts());
    switch (kind) {
    case Dsp:
        thread.loadDsp(image.constData(), size,
                       fast ? FlashProgrammer::EraseWait::Poll : FlashProgrammer::EraseWait::Pause);
        break;
    case Mcu:
        thread.loadMcu(image.constData(), size);
        break;
    case Boot:
        thread.loadBoot(image.constData(), size);
        break;
    case Identifiers:
        thread.loadBrd(image.constData(), size);
        break;
    }
    return job.wait();
}
