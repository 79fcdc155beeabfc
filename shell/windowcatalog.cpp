/*
 * Lists every window the program can open and opens them from a window code. Each row names the
 * code's type and id, the window's place in the tree, whether it needs a connection or a
 * configuration, how many instances exist, a factory, and optionally the block view it edits with
 * a mapping from instance to view index. find matches a code to its row and checks the instance
 * against the count. open then checks the needs, maps the index, opens the view in the
 * configuration, points the block into the working copy and calls the factory, whose windows reach
 * the host through adopt.
 */
#include "windowcatalog.h"

#include "configcompare.h"
#include "configuration.h"
#include "controllerinfo.h"
#include "firmwarefile.h"
#include "flashprogrammer.h"
#include "gatepermit.h"
#include "loadboot.h"
#include "loadbrd.h"
#include "loaddev.h"
#include "loaddsp.h"
#include "loadmcu.h"
#include "mcdfile.h"
#include "mcubootloader.h"
#include "oscilloscope.h"
#include "prompts.h"
#include "read.h"
#include "report.h"
#include "reportch.h"
#include "reportrad.h"
#include "trace.h"
#include "treport.h"
#include "tthread.h"
#include "wabout.h"
#include "wamp.h"
#include "wcodec.h"
#include "wdecoder.h"
#include "wencoder.h"
#include "wgpio.h"
#include "windowhost.h"
#include "winfo.h"
#include "winput.h"
#include "wlink.h"
#include "wmac.h"
#include "wmux.h"
#include "woutput.h"
#include "wphy.h"
#include "wradio.h"
#include "wrecord.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <array>

const quint8 *WindowContext::modelWord() const
{
    // Points at the model word in the image's identity bytes; null without an image.
    return image ? image->bytes + TDev::IdentityOffset : nullptr;
}

quint8 *WindowContext::workingAt(int imageOffset) const
{
    // Turns an offset in the image into the matching address in the working copy.
    return working + BlockView::workingOffset(imageOffset);
}

template <class Window> QWidget *WindowContext::adopt(Window *window) const
{
    // t530ctl builds editors for a new image's defaults without a main window to close them.
    if (host) {
        QObject::connect(window, &Window::reqClose, host, &WindowHost::closeRequested);
        // A window that writes files tells the log about them.
        if constexpr (requires { &Window::mes; }) {
            QObject::connect(window, &Window::mes, host, &WindowHost::mes);
        }
    }
    return window;
}

namespace {
using Catalog = WindowCatalog;
using Context = WindowContext;

// Free functions have no QObject::tr, so the texts here are translated under the WindowCatalog
// context.
QString tr(const char *text)
{
    return QCoreApplication::translate("WindowCatalog", text);
}

// Asks for a firmware file for a flash of capacity bytes and reads it whole; none when cancelled, or
// after a warning when it is unreadable, not a regular file or larger than the flash.
std::optional<QByteArray> readFirmware(const Context &c, const QString &filter, qint64 capacity)
{
    // Unlike adopt, this path needs a host: its window is the parent of the file and warning
    // dialogs.
    QWidget *parent = c.host->window();
    const QString path = c.prompts->openFileName(parent, tr("Открыть файл"), filter);
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty()) {
        return std::nullopt;
    }
    QByteArray data;
    const FirmwareFile::Result result = FirmwareFile::read(path, capacity, data);
    if (result != FirmwareFile::Result::Ok) {
        c.prompts->warning(parent, Prompts::titleOf(parent), FirmwareFile::warningText(result, path, capacity));
        return std::nullopt;
    }
    return data;
}

// A load of a kind runs until its outcome arrives: a second one would follow the first one's signals.
// True while one does, after the refusal was logged and shown.
bool loadRuns(const Context &c, TThread::MemIndex record, const QString &what)
{
    // No load of this memory is running, so nothing is shown and the caller may start one.
    if (!c.thread->isLoading(record)) {
        return false;
    }
    const QString text = tr("Новая загрузка не начата: ещё идёт загрузка ") + what + ".";
    emit c.host->mes(text);
    c.prompts->warning(c.host->window(), Prompts::titleOf(c.host->window()), text);
    return true;
}

// Asks before a load overwrites what the controller holds, naming the controller it goes to.
bool confirmOverwrite(const Context &c, const QString &question, const QString &replaced)
{
    ControllerInfo controller;
    controller.identified = true;
    {
        // The permit lives only for this block, so it is held just while the report's identity
        // words are copied.
        const GatePermit permit(c.thread->reportGate());
        const quint16 *ident = c.thread->report()->ident;
        // Copies as many words as the identity array holds, starting at the report's ident.
        std::copy(ident, ident + controller.identity.size(), controller.identity.begin());
    }
    const QString named = controller.model() + tr(", процессор S/N ") + controller.processorSerial();
    // The question's %1 becomes the model and processor serial; the replaced text follows on its
    // own line.
    return c.prompts->question(c.host->window(), Prompts::titleOf(c.host->window()),
                               question.arg(named) + QLatin1Char('\n') + replaced, tr("&Да"), tr("&Нет"));
}

QWidget *openRead(const Context &c)
{
    // A read replaces the open configuration, so unsaved changes are settled first; beginRead then
    // supplies what the Read window fills.
    if (!c.config->confirmClose()) {
        return nullptr;
    }
    return c.adopt(new Read(c.thread, c.config->beginRead(), c.level));
}

QWidget *openDspLoad(const Context &c)
{
    if (loadRuns(c, TThread::MemDsp, tr("ПО DSP"))) {
        return nullptr;
    }
    const std::optional<QByteArray> firmware =
        readFirmware(c, tr("ПО DSP контроллера (*.rom);;Все файлы (*.*)"), FlashProgrammer::FlashSize);
    if (!firmware) {
        return nullptr;
    }
    // A controller without a connection may be waiting in DSP boot mode.
    if (c.connected) {
        // Connected, the load goes through the running controller; otherwise the boot-mode loader
        // is used.
        return c.adopt(new LoadDsp(c.thread, *firmware));
    }
    return c.adopt(new LoadBoot(c.thread, *firmware));
}

QWidget *openMcuLoad(const Context &c)
{
    if (loadRuns(c, TThread::MemMcu, tr("ПО MCU"))) {
        return nullptr;
    }
    const std::optional<QByteArray> firmware =
        readFirmware(c, tr("ПО MCU контроллера (*.bin);;Все файлы (*.*)"), McuBootLoader::FlashSize);
    // The boot loader is reached only through a connected controller.
    return firmware && c.connected ? c.adopt(new LoadMcu(c.thread, *firmware)) : nullptr;
}

QWidget *openInput(const Context &c)
{
    return c.adopt(new WInput(c.thread, c.modelWord(), c.block, c.index, c.level, c.connected));
}

QWidget *openOutput(const Context &c)
{
    return c.adopt(new WOutput(c.thread, c.modelWord(), c.block, c.index, c.level, c.connected));
}

// Instance 0 maps to output selector 2 and instance 1 to selector 4.
quint8 headsetOutput(quint8 index)
{
    // The headset outputs of the two radio interfaces are output selectors 2 and 4.
    return quint8(2 + 2 * index);
}

// Monitor output pair 0 maps to channel 2 and pair 1 to channel 3.
quint8 outputChannel(quint8 index)
{
    // The monitor's output signals are its channels 2 and 3.
    return quint8(index + 2);
}

QWidget *openOscilloscope(const Context &c)
{
    // The oscilloscope is parented to the host's window and gets the mapped index: 0 or 1 for
    // inputs, 2 or 3 for outputs.
    return c.adopt(new Oscilloscope(c.host->window(), c.thread, c.index, c.connected, *c.prompts));
}

// The window name of the tree item that edits a difference: the window of its block view, the
// information window for the identifiers; none for the identity, or when the tree offers no such item.
ConfigCompare::Locator treeItems(const Context &c)
{
    // The init-capture copies the window table into the locator, so later changes to the table do
    // not reach it.
    return [table = c.host->windowTable()](const ConfigDifference &difference) {
        // The first match in the table's key order wins; any information window answers an
        // identifiers difference.
        for (auto entry = table.cbegin(); entry != table.cend(); ++entry) {
            const quint32 code = quint32(entry.value());
            if (difference.section == ConfigDifference::Identifiers && WindowCode::type(code) == WindowCode::Info) {
                return entry.key();
            }
            const std::optional<WindowCatalog::View> view = WindowCatalog::view(code);
            // A block difference matches the window whose row view and mapped instance equal the
            // difference's kind and index; a difference in Output 4, say, finds the headset output
            // of instance 1.
            if (difference.section == ConfigDifference::Block && view &&
                *view == WindowCatalog::View{difference.kind, difference.index}) {
                return entry.key();
            }
        }
        return QString();
    };
}

QWidget *adoptCompare(const Context &c, ConfigCompare *window)
{
    // A compare window's request to open an item goes to the host, so a difference can be edited
    // from there.
    QObject::connect(window, &ConfigCompare::openItem, c.host, &WindowHost::openRequested);
    return c.adopt(window);
}

QWidget *openCompareFile(const Context &c)
{
    QWidget *parent = c.host->window();
    const QString path =
        c.prompts->openFileName(parent, tr("Сравнить с файлом"), tr("файл конфигурации (*.mcd);;Все файлы (*.*)"));
    if (path.isEmpty()) {
        return nullptr;
    }
    // The file's configuration is read into a separate device and compared with the open image,
    // labelled by its file name alone.
    TDev other;
    const McdFile::Result result = McdFile::read(path, other);
    if (result != McdFile::Result::Ok) {
        c.prompts->warning(parent, Prompts::titleOf(parent), McdFile::warningText(result, path));
        return nullptr;
    }
    return adoptCompare(c, new ConfigCompare(c.image, other, QFileInfo(path).fileName(), treeItems(c)));
}

QWidget *openCompareController(const Context &c)
{
    // Compares the open image with what the connected controller reports.
    return adoptCompare(c, new ConfigCompare(c.image, c.thread, c.connected, treeItems(c)));
}

// The tree's folders. The decoders' folder begins with a Latin A, as their window names do.
constexpr TreeFolder Tasks{"Задачи", "db_task.png"};
constexpr TreeFolder Network{"Сеть", "net.png"};
constexpr TreeFolder Radio{"Радио", "radio.png"};
constexpr TreeFolder RadioPort{"Радио %1", "radio.png"};
constexpr TreeFolder Decoders{"Aудио декодеры", "decoder.png"};
constexpr TreeFolder Gpio{"GPIO", "gpio.png"};
constexpr TreeFolder Statistics{"Статистика", "report.png"};
constexpr TreeFolder Monitor{"Монитор", "monitor.png"};

// Instance counts of the rows that are not counted from a block kind.
constexpr int Channels = 8;
constexpr int Radios = 2;
constexpr int MonitorPairs = 2;
// Shorthands for the needs flags that open checks before it builds a window.
constexpr int Free = Catalog::NeedsNothing;
constexpr int Connected = Catalog::NeedsConnection;
constexpr int Loaded = Catalog::NeedsConfiguration;
constexpr int ConnectedLoaded = Catalog::NeedsConnection | Catalog::NeedsConfiguration;
using Type = WindowCode;
using Block = BlockView;
using Models = TreePlace::Models;
} // namespace

// Built once on first call and kept; each row gives the type, id, tree place, needs, instance
// count and factory, and optionally the block view and an instance-to-view mapping.
const QList<WindowCatalog::Row> &WindowCatalog::rows()
{
    // Rows without a factory belong to windows not built yet: they open nothing.
    static const QList<Row> all{
        {Type::Task, TaskId::Read, TreePlace::in("Прочитать", "db_read.png", Tasks), Connected, 1, openRead},
        {Type::Task, TaskId::Write, TreePlace::in("Записать", "db_save.png", Tasks), ConnectedLoaded, 1,
         [](const Context &c) -> QWidget * {
             // Refused while a configuration load still runs or when the user declines the
             // overwrite; a write that goes ahead marks the record region with beginWrite, which
             // closeWinTsk later ends with endWrite.
             if (loadRuns(c, TThread::MemDev, tr("конфигурации")) ||
                 !confirmOverwrite(c, tr("Записать конфигурацию в контроллер %1?"),
                                   tr("Конфигурация, которая сейчас в нём, будет заменена."))) {
                 return nullptr;
             }
             c.config->beginWrite(TDev::RecordOffset, TDev::RecordSize);
             return c.adopt(new LoadDev(c.thread, c.image));
         }},
        {Type::Task, TaskId::LoadDsp,
         TreePlace::in("Загрузить DSP ПО", "db_serv.png", Tasks).needing(AccessLevel::LoadFirmware), Free, 1,
         openDspLoad},
        {Type::Task, TaskId::LoadMcu,
         TreePlace::in("Загрузить MCU ПО", "db_serv.png", Tasks).needing(AccessLevel::LoadFirmware), Free, 1,
         openMcuLoad},
        {Type::Task, TaskId::LoadIdentifiers,
         TreePlace::in("Загрузить ID", "db_serv.png", Tasks).needing(AccessLevel::WriteIdentifiers), ConnectedLoaded, 1,
         [](const Context &c) -> QWidget * {
             // The same order for identifiers: no MemBrd load running, the user's consent, then
             // beginWrite over the identifiers region before LoadBrd gets the image's identifiers
             // block.
             if (loadRuns(c, TThread::MemBrd, tr("идентификаторов")) ||
                 !confirmOverwrite(c, tr("Записать идентификаторы в контроллер %1?"),
                                   tr("Его серийный номер, дата, MAC-адрес и описание будут заменены "
                                      "значениями открытой конфигурации."))) {
                 return nullptr;
             }
             c.config->beginWrite(TDev::IdentifiersOffset, TDev::IdentifiersSize);
             return c.adopt(new LoadBrd(c.thread, c.image->identifiers(), TDev::IdentifiersSize));
         }},

        {Type::Net, NetId::Link, TreePlace::in("IP Канал %1", "net_channel.png", Network), Loaded,
         Block::count(Block::Link),
         [](const Context &c) {
             return c.adopt(new WLink(c.thread, c.modelWord(), c.block, c.index, c.level, *c.prompts));
         },
         Block::Link},
        {Type::Net, NetId::Mux, TreePlace::in("Коммутатор", "mux.png", Network), Loaded, 1,
         [](const Context &c) { return c.adopt(new WMux(c.modelWord(), c.block, c.level)); }, Block::Mux},
        {Type::Net, NetId::Mac, TreePlace::in("MAC", "link.png", Network).needing(AccessLevel::EditHardware), Loaded, 1,
         [](const Context &c) { return c.adopt(new WMac(c.thread, c.modelWord(), c.block, c.level, c.connected)); },
         Block::Mac},
        {Type::Net, NetId::Phy, TreePlace::in("Драйвер", "phy.png", Network), Loaded, 1,
         [](const Context &c) { return c.adopt(new WPhy(c.thread, c.modelWord(), c.block, c.level, c.connected)); },
         Block::Phy},

        {Type::Radio, RadioId::Codec, TreePlace::in("Кодек", "codec.png", Radio).needing(AccessLevel::EditHardware),
         Loaded, 1, [](const Context &c) { return c.adopt(new WCodec(c.block, c.level)); }, Block::Codec},
        {Type::Radio, RadioId::Settings, TreePlace::in("Параметры", "radio_port.png", Radio, RadioPort).ltHas(1),
         Loaded, Block::count(Block::Radio),
         [](const Context &c) {
             // With ltHas(1), the LT offers only the first radio port's parameters.
             return c.adopt(new WRadio(c.thread, c.modelWord(), c.block, c.index, c.level, c.connected));
         },
         Block::Radio},
        {Type::Radio, RadioId::MicrophoneInput,
         TreePlace::in("Вход микрофона", "mic.png", Radio, RadioPort).only(Models::LT), Loaded,
         Block::count(Block::Input), openInput, Block::Input},
        {Type::Radio, RadioId::ReceiverOutput,
         TreePlace::in("Выход приемника", "transmit.png", Radio, RadioPort).only(Models::LT), Loaded, Radios,
         openOutput, Block::Output},
        {Type::Radio, RadioId::HeadsetOutput,
         TreePlace::in("Выход гарнитуры", "cast.png", Radio, RadioPort).only(Models::LT), Loaded, Radios, openOutput,
         Block::Output, headsetOutput},
        {Type::Radio, RadioId::ReceiverInput,
         TreePlace::in("Вход приемника", "transmit.png", Radio, RadioPort).only(Models::NT), Loaded,
         Block::count(Block::Input), openInput, Block::Input},
        {Type::Radio, RadioId::MicrophoneOutput,
         TreePlace::in("Выход микрофона", "mic.png", Radio, RadioPort).only(Models::NT), Loaded, Radios, openOutput,
         Block::Output},
        {Type::Radio, RadioId::Encoder, TreePlace::in("Аудио кодер", "encoder.png", Radio, RadioPort), Loaded,
         Block::count(Block::Encoder),
         [](const Context &c) { return c.adopt(new WEncoder(c.thread, c.block, c.level, c.connected)); },
         Block::Encoder},
        {Type::Radio, RadioId::Decoder, TreePlace::in("Канал %1", "decoder_ch.png", Radio, Decoders), Loaded,
         Block::count(Block::Decoder),
         [](const Context &c) { return c.adopt(new WDecoder(c.thread, c.block, c.index, c.level, c.connected)); },
         Block::Decoder},

        {Type::Gpio, 0, TreePlace::in("Порт %1", "gpio.png", Gpio), Loaded, Block::count(Block::Gpio),
         [](const Context &c) {
             // GPIO ports have no id of their own: their row is found by type and id 0.
             return c.adopt(new WGpio(c.thread, c.modelWord(), c.block, c.index, c.level, c.connected));
         },
         Block::Gpio},
        {Type::Amp, 0, TreePlace::in("Усилитель НЧ", "sound.png").only(Models::LT), Loaded, 1,
         [](const Context &c) { return c.adopt(new WAmp(c.thread, c.block, c.level, c.connected)); }, Block::Amp},
        {Type::Record, 0, TreePlace::in("Регистратор", "recorder_ctrl.png"), Loaded, 1,
         [](const Context &c) {
             // The recorder's block is its selector; its levels are output selector 4's bytes.
             return c.adopt(new WRecord(c.thread, c.modelWord(), c.block, c.workingAt(BlockView::RecordLevelOffset),
                                        c.level, c.connected));
         },
         Block::Record},

        {Type::Report, ReportId::Controller, TreePlace::in("Общая", "report.png", Statistics), Free, 1,
         [](const Context &c) { return c.adopt(new Report(c.host->window(), c.thread, c.index, c.connected)); }},
        {Type::Report, ReportId::Radio, TreePlace::in("Радио %1", "report.png", Statistics), Free, Radios,
         [](const Context &c) { return c.adopt(new ReportRad(c.host->window(), c.thread, c.index, c.connected)); }},
        {Type::Report, ReportId::Channel, TreePlace::in("IP Канал %1", "report.png", Statistics), Free, Channels,
         [](const Context &c) { return c.adopt(new ReportCh(c.host->window(), c.thread, c.index, c.connected)); }},

        {Type::Monitor, MonitorId::Input, TreePlace::in("Сигнал вход %1", "channel.png", Monitor).numberedFrom(0), Free,
         MonitorPairs, openOscilloscope},
        {Type::Monitor, MonitorId::Output, TreePlace::in("Сигнал выход %1", "channel.png", Monitor).numberedFrom(0),
         Free, MonitorPairs, openOscilloscope, std::nullopt, outputChannel},
        {Type::Monitor, MonitorId::Trace,
         TreePlace::in("Трассировка", "trace.png", Monitor).needing(AccessLevel::Trace), Free, 1,
         [](const Context &c) { return c.adopt(new Trace(c.host->window(), c.thread, c.connected, *c.prompts)); }},

        {Type::Info, 0, TreePlace::in("Информация", "info.png"), Loaded, 1,
         [](const Context &c) {
             // The identifiers block is edited in the image itself.
             return c.adopt(new WInfo(c.modelWord(), c.image->identifiers(), c.level));
         }},
        {Type::About, 0, {}, Free, 1, [](const Context &c) { return c.adopt(new WAbout(c.host->window())); }},
        {Type::Compare, CompareId::File, {}, Loaded, 1, openCompareFile},
        {Type::Compare, CompareId::Controller, {}, ConnectedLoaded, 1, openCompareController},
    };
    return all;
}

const WindowCatalog::Row *WindowCatalog::find(quint32 code)
{
    for (const Row &row : rows()) {
        // The first row with the code's type and id decides: an index at or past its count gives
        // nullptr, so the Radio report at index 2, with a count of 2, opens nothing.
        if (row.type == WindowCode::type(code) && row.id == WindowCode::id(code)) {
            return WindowCode::index(code) < row.count ? &row : nullptr;
        }
    }
    return nullptr;
}

std::optional<WindowCatalog::View> WindowCatalog::view(quint32 code)
{
    const Row *row = find(code);
    // Rows with no block view, such as tasks and reports, give no view.
    if (!row || !row->view) {
        return std::nullopt;
    }
    const quint8 index = WindowCode::index(code);
    // The instance mapping turns the code's index into the view index, so the headset output's
    // index 1 gives View{Output, 4}.
    return View{*row->view, row->instance ? row->instance(index) : index};
}

bool WindowCatalog::excludes(const View &a, const View &b)
{
    // Two windows exclude each other when their views share bytes.
    return BlockView::shareBytes(a.kind, a.index, b.kind, b.index);
}

// base is a copy, so the index and block set here reach only this window's factory.
QWidget *WindowCatalog::open(quint32 code, WindowContext base)
{
    const Row *row = find(code);
    if (!row || !row->make) {
        return nullptr;
    }
    // A missing connection or configuration returns nullptr without a message.
    if ((row->needs & NeedsConnection) && !base.connected) {
        return nullptr;
    }
    if ((row->needs & NeedsConfiguration) && !base.config->isReady()) {
        return nullptr;
    }
    const quint8 index = WindowCode::index(code);
    // The factory sees the mapped index, not the raw index from the code.
    base.index = row->instance ? row->instance(index) : index;
    if (row->view) {
        // The view is opened in the configuration before block is pointed into the working copy at
        // the mapped index.
        base.config->openView(*row->view, base.index);
        base.block = BlockView::block(*row->view, base.index, base.working);
    }
    // Rows without a factory were turned away above, so make is always set here.
    return row->make(base);
}
