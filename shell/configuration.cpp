#include "configuration.h"

#include "mcdfile.h"
#include "prompts.h"

#include <QDate>
#include <QWidget>

namespace {
QString fileFilter()
{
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
}

bool Configuration::open()
{
    const QString path = ask->openFileName(dialogs, tr("Открыть файл"), fileFilter());
    return !path.isEmpty() && openFile(path);
}

bool Configuration::openFile(const QString &path)
{
    curFile = path;
    auto read = std::make_unique<TDev>();
    const McdFile::Result result = McdFile::read(path, *read);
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
    dev = std::move(read);
    reading = false;
    emit mes(tr("Загружена конфигурация из файла: ") + path + " (" + QString::number(TDev::Size) + tr(" байт)"));
    return true;
}

void Configuration::save()
{
    if (curFile.isEmpty()) {
        saveAs();
    } else {
        writeFile();
    }
}

void Configuration::saveAs()
{
    const QString path = ask->saveFileName(dialogs, tr("Сохранить файл"), fileFilter());
    if (path.isEmpty()) {
        return;
    }
    curFile = path;
    writeFile();
}

void Configuration::writeFile()
{
    if (!isReady()) {
        return;
    }
    const McdFile::Result result = McdFile::write(curFile, *dev);
    if (result != McdFile::Result::Ok) {
        warn(McdFile::warningText(result, curFile));
        return;
    }
    emit fileUsed(curFile);
    emit status(tr("Файл сохранен"));
    emit mes(tr("Конфигурация контроллера ") + DevImage::modelName(dev->modelWord()) + "(" +
             QString::number(TDev::Size) + tr(" байт)") + tr(" записана в файл: ") + curFile);
}

void Configuration::warn(const QString &text)
{
    ask->warning(dialogs, dialogs->windowTitle(), text);
}

bool Configuration::confirmClose()
{
    if (!dev) {
        return true;
    }
    if (!ask->question(dialogs, dialogs->windowTitle(), tr("Закрыть текущее устройство"), tr("&Да"), tr("&Нет"))) {
        return false;
    }
    close();
    return true;
}

void Configuration::close()
{
    emit closing();
    dev.reset();
    reading = false;
}

TDev *Configuration::beginRead()
{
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
