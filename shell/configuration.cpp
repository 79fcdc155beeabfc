/*
 * Holds the one loaded image and its life: made new, read from a file, filled by a controller
 * read, saved, written and closed. Whether it is modified is found by comparing bytes from
 * KeptFrom to the end of the image with a copy taken by markKept. A write to the controller copies
 * its bytes in beginWrite and adds them to that copy in endWrite once verified. Every question
 * goes through the prompts, with dialogs as parent and title. The view calls move a block between
 * image and working copy, and do nothing without an image.
 */
#include "configuration.h"

#include "mcdfile.h"
#include "prompts.h"

#include <QDate>
#include <QWidget>
#include <algorithm>

namespace {
QString fileFilter()
{
    // The same filter serves the open and the save dialogs.
    return Configuration::tr("файл конфигурации (*.mcd);;Все файлы (*.*)");
}
} // namespace

Configuration::Configuration(QWidget *dialogs, Prompts *prompts) : dialogs(dialogs), ask(prompts) {}

void Configuration::create(quint16 model, const DevImage::BlockDefaults &blockDefaults)
{
    dev = std::make_unique<TDev>(DevImage::create(model, QDate::currentDate(), blockDefaults));
    reading = false;
    // A new configuration has no file yet: its first save asks for a name rather than overwrite the
    // file that was open before it.
    curFile.clear();
    // The new image is its own last kept state, so it starts unmodified.
    markKept();
}

bool Configuration::open()
{
    const QString path = ask->openFileName(dialogs, tr("Открыть файл"), fileFilter());
    return !path.isEmpty() && openFile(path);
}

bool Configuration::openFile(const QString &path)
{
    // The path becomes the current file before anything is read and stays so whatever the result.
    curFile = path;
    // Read into an image of its own, so the loaded one stays until the file proves good.
    auto read = std::make_unique<TDev>();
    const McdFile::Result result = McdFile::read(path, *read);
    // A corrupted result passes here so the path still reaches the recent list, and is refused
    // below; the old image stays loaded.
    if (result != McdFile::Result::Ok && result != McdFile::Result::Corrupted) {
        warn(McdFile::warningText(result, path));
        return false;
    }
    // A damaged file was still read whole: it goes into the recent list all the same.
    emit fileUsed(path);
    emit status(tr("Файл открыт"));
    if (result == McdFile::Result::Corrupted) {
        warn(McdFile::warningText(result, path));
        return false;
    }
    // Only now is the old image replaced.
    dev = std::move(read);
    reading = false;
    markKept();
    emit mes(tr("Загружена конфигурация из файла: ") + path + " (" + QString::number(TDev::Size) + tr(" байт)"));
    return true;
}

bool Configuration::save()
{
    // With no current file (new image, or forgetFile), saving goes through the name dialog.
    return curFile.isEmpty() ? saveAs() : writeFile();
}

bool Configuration::saveAs()
{
    const QString path = ask->saveFileName(dialogs, tr("Сохранить файл"), fileFilter(), QStringLiteral("mcd"));
    if (path.isEmpty()) {
        return false;
    }
    // The chosen name stays current even when the write below fails.
    curFile = path;
    return writeFile();
}

bool Configuration::writeFile()
{
    // Nothing loaded, or a read still filling the image: false, with no warning.
    if (!isReady()) {
        return false;
    }
    const McdFile::Result result = McdFile::write(curFile, *dev);
    if (result != McdFile::Result::Ok) {
        warn(McdFile::warningText(result, curFile));
        return false;
    }
    // The kept copy is taken first, so modifiedChanged(false) comes before fileUsed.
    markKept();
    emit fileUsed(curFile);
    emit status(tr("Файл сохранен"));
    emit mes(tr("Конфигурация контроллера ") + DevImage::modelName(dev->modelWord()) + "(" +
             QString::number(TDev::Size) + tr(" байт)") + tr(" записана в файл: ") + curFile);
    return true;
}

void Configuration::warn(const QString &text)
{
    ask->warning(dialogs, Prompts::titleOf(dialogs), text);
}

bool Configuration::confirmClose()
{
    // With no image there is nothing to ask.
    if (!dev) {
        return true;
    }
    // A changed image gets the save question instead of the yes/no one; its Cancel or a failed
    // save keeps the image.
    if (modified) {
        if (!keepChanges()) {
            return false;
        }
    } else if (!ask->question(dialogs, Prompts::titleOf(dialogs), tr("Закрыть текущее устройство"), tr("&Да"),
                              tr("&Нет"))) {
        return false;
    }
    close();
    return true;
}

bool Configuration::keepChanges()
{
    if (!modified) {
        return true;
    }
    // The values match the buttons' order, 0 to 2; any other answer counts as Cancel.
    enum Answer { Save, Discard, Cancel };
    const int answer = ask->choice(dialogs, Prompts::titleOf(dialogs), tr("Сохранить изменения?"),
                                   {tr("Сохранить"), tr("Не сохранять"), tr("Отмена")});
    switch (answer) {
    case Save:
        // A save that was cancelled or failed keeps the configuration open.
        return save();
    case Discard:
        return true;
    default:
        return false;
    }
}

void Configuration::markKept()
{
    if (dev) {
        // Copies bytes KeptFrom to Size - 1; with no image the old copy stays, but modified is
        // still cleared.
        std::copy(dev->bytes + KeptFrom, dev->bytes + TDev::Size, keptBytes.begin());
    }
    setModified(false);
}

void Configuration::beginWrite(int offset, int size)
{
    if (dev) {
        // A second write at the same offset replaces the first one's bytes.
        writing[offset] = QByteArray(reinterpret_cast<const char *>(dev->bytes + offset), size);
    }
}

void Configuration::endWrite(int offset, bool verified)
{
    const auto written = writing.find(offset);
    if (written == writing.end()) {
        return;
    }
    if (verified) {
        // The written range must lie within KeptFrom..Size; its bytes land at offset - KeptFrom of
        // the kept copy.
        std::copy(written->second.cbegin(), written->second.cend(), keptBytes.begin() + (offset - KeptFrom));
    }
    writing.erase(written);
    // An unverified write leaves the kept copy as it was, so the image may still count as changed.
    noteChanges();
}

void Configuration::noteChanges()
{
    // Not ready counts as unchanged; one differing byte in the compared range counts as changed.
    setModified(isReady() && !std::equal(keptBytes.begin(), keptBytes.end(), dev->bytes + KeptFrom));
}

void Configuration::setModified(bool on)
{
    // Emits only on a real change, so receivers see no repeats.
    if (on != modified) {
        modified = on;
        emit modifiedChanged(on);
    }
}

void Configuration::close()
{
    // Emitted before the reset, so receivers can still reach the image.
    emit closing();
    dev.reset();
    reading = false;
    // A write still running was of this image, not of the next one.
    writing.clear();
    setModified(false);
}

TDev *Configuration::beginRead()
{
    // Replaces any loaded image; until endRead, isReady is false.
    dev = std::make_unique<TDev>();
    reading = true;
    return dev.get();
}

void Configuration::endRead(bool keep)
{
    reading = false;
    if (!keep) {
        // Cancelled or failed: the image was never filled.
        dev.reset();
    }
    // A kept image becomes the new baseline; a dropped one leaves the copy untouched and only
    // clears modified.
    markKept();
}

void Configuration::copyToWorking()
{
    if (dev) {
        BlockView::copyToWorking(*dev, workingCopy.data());
    }
}

void Configuration::openView(BlockView::Kind kind, int index)
{
    if (dev) {
        BlockView::openView(kind, index, *dev, workingCopy.data());
    }
}

void Configuration::storeView(BlockView::Kind kind, int index)
{
    if (dev) {
        BlockView::storeView(kind, index, workingCopy.data(), *dev);
    }
}

void Configuration::restoreView(BlockView::Kind kind, int index)
{
    if (dev) {
        BlockView::restoreView(kind, index, *dev, workingCopy.data());
    }
}
