/*
 * Builds and drives the main window: the constructor creates the worker thread, the configuration,
 * the docks, the actions and the helpers that open and close child windows, and wires their
 * signals back into this class. User actions mostly go through the Configuration and end in
 * buildTree, which refills the device tree for the current access level. updateActions then
 * recomputes the actions from the shared flags connected, treeShown, firmware and level, and from
 * the worker's loads. A level change closes every child window, rebuilds the tree and tells the
 * worker, and closing stops the worker before the window is accepted.
 */
#include "terminalwindow.h"

#include "accesslevel.h"
#include "cdevtree.h"
#include "childwindows.h"
#include "controllerconnector.h"
#include "controllermodel.h"
#include "createdev.h"
#include "devimage.h"
#include "loadprogress.h"
#include "logdock.h"
#include "mainactions.h"
#include "openwindowsmenu.h"
#include "quitsequence.h"
#include "recentfiles.h"
#include "reconnector.h"
#include "service.h"
#include "settingsdescription.h"
#include "statusline.h"
#include "treedock.h"
#include "tthread.h"
#include "usbbackend.h"
#include "windowcatalog.h"
#include "windowcode.h"
#include "windowopener.h"

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QMdiArea>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {
// How long a passing status-bar message stays, in milliseconds.
constexpr int StatusMs = 2000;
// Period of the report poll: while the worker keeps the timer on, reportTime asks it for a report
// once a second.
constexpr int ReportIntervalMs = 1000;
} // namespace

TerminalWindow::TerminalWindow(UsbBackend *usb, Clock *clock, QWidget *parent)
    : QMainWindow(parent), config(this, activePrompts)
{
    // The icons live in a static library, whose resources must be registered by hand.
    Q_INIT_RESOURCE(terminal);
    setAttribute(Qt::WA_DeleteOnClose);

    // The worker is a child of the window, but the destructor and closeEvent still stop it and
    // wait for it explicitly.
    tthread = new TThread(usb, clock, this);
    connector = new ControllerConnector(this);
    repTimer = std::make_unique<QTimer>();
    repTimer->setObjectName("reportTimer");

    connect(tthread, &TThread::conn, this, &TerminalWindow::conn);
    connect(tthread, &TThread::reportTmr, this, &TerminalWindow::reportTmr);
    connect(repTimer.get(), &QTimer::timeout, this, &TerminalWindow::reportTime);
    connect(&config, &Configuration::mes, this, &TerminalWindow::mes);
    connect(&config, &Configuration::status, this,
            [this](const QString &text) { statusBar()->showMessage(text, StatusMs); });
    connect(&config, &Configuration::fileUsed, this, &TerminalWindow::setCurrentFile);
    connect(&config, &Configuration::closing, this, &TerminalWindow::closeDevice);
    connect(&config, &Configuration::modifiedChanged, this, &TerminalWindow::setWindowModified);

    mdiArea = new QMdiArea;
    mdiArea->setObjectName("mdiArea");
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea);

    treeDock = new TreeDock(this);
    connect(treeDock, &TreeDock::itemActivated, this, &TerminalWindow::openItem);
    recent = new RecentFiles(this);
    acts = std::make_unique<MainActions>(this, mdiArea, recent);
    logDock = new LogDock(this);
    addDockWidget(Qt::BottomDockWidgetArea, logDock);
    // The window's own messages and the worker's messages both end in the log dock.
    connect(this, &TerminalWindow::mes, this, &TerminalWindow::log);
    connect(tthread, &TThread::mes, this, &TerminalWindow::log);
    acts->windowMenu->addSeparator();
    acts->windowMenu->addAction(logDock->toggleViewAction());
    new OpenWindowsMenu(acts->windowMenu, mdiArea);

    statusLine = new StatusLine(statusBar());
    loadProgress = new LoadProgress(tthread, statusBar());
    // A load that starts or ends changes which actions are allowed, so the actions are recomputed.
    connect(loadProgress, &LoadProgress::changed, this, &TerminalWindow::updateActions);
    reconnector = new Reconnector(tthread, this);

    windows = std::make_unique<ChildWindows>(mdiArea);
    // The quit sequence and the opener are given the window list, the configuration and the load
    // progress, so these are built first.
    quit = new QuitSequence(this, mdiArea, *windows, config, tthread, *loadProgress);
    opener = std::make_unique<WindowOpener>(this, *windows, config, *loadProgress);
    connect(quit, &QuitSequence::mes, this, &TerminalWindow::mes);

    // "[*]" marks a configuration with changes not yet kept in a file or a controller.
    setWindowTitle(tr("Терминал контроллеров системы Т-530А") + QStringLiteral("[*]"));
    setWindowIcon(QIcon(":/images/chip.ico"));
    setMinimumSize(150, 200);
    resize(800, 600);

    // Start state: the user level, made known to the worker, a first search for a controller, and
    // the reconnector told that none is connected.
    level = AccessLevel::User;
    tthread->setLevel(level);
    tthread->checkDev();
    reconnector->setConnected(false);

    // Hot-plug events arrive from the backend's own thread; checkDev only queues a request.
    connect(usb, &UsbBackend::devicesChanged, tthread, &TThread::checkDev, Qt::QueuedConnection);
    // Watching starts only after the hot-plug signal is connected, so the first change already
    // reaches the worker.
    usb->startWatching();
}

TerminalWindow::~TerminalWindow()
{
    // The child windows go first: their destructors may still queue requests on the worker. Then the
    // worker, also when the window is destroyed without being closed: a QThread must not die running.
    windows->destroyAll();
    stopWorker();
}

void TerminalWindow::setPrompts(Prompts *prompts)
{
    // nullptr falls back to the real dialogs; the configuration gets the same pointer, so its
    // questions go through the same seam.
    activePrompts = prompts ? prompts : &realPrompts;
    config.setPrompts(activePrompts);
}

const QMap<QString, int> &TerminalWindow::windowTable() const
{
    return windows->table();
}

void TerminalWindow::setCurrentFile(const QString &path)
{
    setWindowFilePath(path);
    recent->add(path);
}

void TerminalWindow::create()
{
    if (!config.confirmClose()) {
        return;
    }
    // The model dialog returns 0 when cancelled; 2 selects the NT model word and any other choice
    // the LT one.
    const int model = activePrompts->exec(new CreateDev(this));
    if (model == 0) {
        return;
    }
    const quint16 word = model == 2 ? TDev::ModelNT : TDev::ModelLT;
    // The new configuration starts from the default block settings and is shown at the current
    // level.
    config.create(word, SettingsDescription::blockDefaults());
    buildTree(level);
    emit mes(tr("Создана новая конфигурация контроллера ") + DevImage::modelName(word));
}

void TerminalWindow::open()
{
    if (config.confirmClose() && config.open()) {
        buildTree(level);
    }
}

void TerminalWindow::save()
{
    config.save();
}

void TerminalWindow::saveAs()
{
    config.saveAs();
}

void TerminalWindow::openRecentFile()
{
    // sender() is the recent-file action that fired; its data holds the path, and an action
    // without a path opens nothing.
    if (const auto *act = qobject_cast<QAction *>(sender()); act && !act->data().toString().isEmpty()) {
        openFile(act->data().toString());
    }
}

void TerminalWindow::openFile(const QString &path)
{
    if (config.confirmClose() && config.openFile(path)) {
        buildTree(level);
    }
}

void TerminalWindow::connectController()
{
    connector->connectController();
}

void TerminalWindow::shut()
{
    // Declining to keep the changes stops here; otherwise the file name is forgotten before a
    // loaded configuration is closed.
    if (!config.keepChanges()) {
        return;
    }
    config.forgetFile();
    if (config.isLoaded()) {
        config.close();
    }
}

void TerminalWindow::read()
{
    openWin(ChildWindows::ReadWindow);
}

void TerminalWindow::write()
{
    openWin(ChildWindows::WriteWindow);
}

void TerminalWindow::load()
{
    // Also without a configuration: a controller waiting in DSP boot mode needs none.
    opener->open(tr("Задачи - Загрузить DSP ПО"), WindowCode::make(WindowCode::Task, TaskId::LoadDsp, 0));
}

void TerminalWindow::user()
{
    if (level == AccessLevel::User) {
        // Triggering a checkable action toggles it; at the user level it stays checked.
        acts->userAct->setChecked(true);
        return;
    }
    switchLevel(AccessLevel::User);
    // The worker drops the service privileges too (verbose log, no version check).
    tthread->setLevel(level);
}

void TerminalWindow::service()
{
    // The dialog yields the chosen level or 0; both 0 and the level already in force leave every
    // window open.
    const int chosen = activePrompts->exec(new Service(this));
    if (chosen == 0 || chosen == level) {
        return;
    }
    switchLevel(quint8(chosen));
    tthread->setLevel(level);
}

void TerminalWindow::about()
{
    openWin(ChildWindows::AboutWindow);
}

void TerminalWindow::compareFile()
{
    openWin(ChildWindows::CompareFileWindow);
}

void TerminalWindow::compareController()
{
    openWin(ChildWindows::CompareControllerWindow);
}

void TerminalWindow::openItem(QTreeWidgetItem *item, int column)
{
    if (column == 0) {
        openWin(CDevTree::windowName(item));
    }
}

void TerminalWindow::openWin(QString name)
{
    opener->open(name);
}

QWidget *TerminalWindow::openWinTsk(quint8 id)
{
    // Each openWin* packs the window type, id and instance index into one window code, and the
    // opener builds the window from it.
    return opener->create(WindowCode::make(WindowCode::Task, id, 0));
}

QWidget *TerminalWindow::openWinNet(quint8 id, quint8 index)
{
    return opener->create(WindowCode::make(WindowCode::Net, id, index));
}

QWidget *TerminalWindow::openWinRad(quint8 id, quint8 index)
{
    return opener->create(WindowCode::make(WindowCode::Radio, id, index));
}

QWidget *TerminalWindow::openWinGpio(quint8 id, quint8 index)
{
    return opener->create(WindowCode::make(WindowCode::Gpio, id, index));
}

QWidget *TerminalWindow::openWinReg(quint8 index)
{
    return opener->create(WindowCode::make(WindowCode::Record, 0, index));
}

QWidget *TerminalWindow::openWinRep(quint8 id, quint8 index)
{
    return opener->create(WindowCode::make(WindowCode::Report, id, index));
}

QWidget *TerminalWindow::openWinMon(quint8 id, quint8 index)
{
    return opener->create(WindowCode::make(WindowCode::Monitor, id, index));
}

void TerminalWindow::closeWin(QString name, bool keep)
{
    opener->close(name, keep);
}

void TerminalWindow::closeWinTsk(quint8 id, bool keep)
{
    // endRead gets keep either way; only a kept read rebuilds the tree and reports it on the
    // status bar.
    if (id == TaskId::Read) {
        config.endRead(keep);
        if (keep) {
            buildTree(level);
            statusBar()->showMessage(tr("Прочитана конфигурация"), StatusMs);
        }
    } else if (id == TaskId::Write) {
        // Written and verified: the controller keeps what was written.
        config.endWrite(TDev::RecordOffset, keep);
        if (keep) {
            statusBar()->showMessage(tr("Записана конфигурация"), StatusMs);
        }
    } else if (id == TaskId::LoadIdentifiers) {
        config.endWrite(TDev::IdentifiersOffset, keep);
    }
}

void TerminalWindow::closeWinNet(quint8 id, quint8 index)
{
    // Each closeWin* hands the opener's store the code of the closing window, packed as its
    // openWin* counterpart packs it.
    opener->store(WindowCode::make(WindowCode::Net, id, index));
}

void TerminalWindow::closeWinRad(quint8 id, quint8 index)
{
    opener->store(WindowCode::make(WindowCode::Radio, id, index));
}

void TerminalWindow::closeWinGpio(quint8 id, quint8 index)
{
    opener->store(WindowCode::make(WindowCode::Gpio, id, index));
}

void TerminalWindow::closeWinReg(quint8 index)
{
    opener->store(WindowCode::make(WindowCode::Record, 0, index));
}

void TerminalWindow::closeDevice()
{
    mdiArea->closeAllSubWindows();
    // clear, not destroy: the dock and the tree stay, and the expanded items are remembered for
    // the next configuration.
    treeDock->clear();
    // updateActions then sees no shown tree and no firmware right.
    treeShown = false;
    firmware = false;
    updateActions();
}

void TerminalWindow::switchLevel(quint8 newLevel)
{
    level = newLevel;
    statusLine->setLevel(level);
    // The open windows and the tree were made for the old level, so all of them go; destroy also
    // notes the dock's place, so the rebuilt dock returns there.
    mdiArea->closeAllSubWindows();
    treeDock->destroy();
    treeShown = false;
    buildTree(level);
}

void TerminalWindow::buildTree(quint8 treeLevel)
{
    // The firmware right follows the level alone, so it is set even when no configuration is
    // loaded.
    firmware = AccessLevel::may(treeLevel, AccessLevel::LoadFirmware);
    if (config.isLoaded()) {
        const quint16 model = config.image()->modelWord();
        // An unknown model word discards the configuration instead of showing a tree.
        if (ControllerModel::isKnown(model)) {
            emit mes(tr("Загружена конфигурация контроллера ") + DevImage::modelName(model));
            // The working copy is refreshed from the image before the tree is shown.
            config.copyToWorking();
            treeShown = true;
            // show fills the window table, which windowTable exposes, with every item's window
            // name and code.
            treeDock->show(model, treeLevel, windows->table());
        } else {
            emit mes(tr("Модель контроллера не определена"));
            config.discard();
        }
    }
    updateActions();
}

void TerminalWindow::updateActions()
{
    // The configuration actions need both a shown tree and a ready configuration; writing and
    // loadingDsp follow the worker's device and DSP loads.
    acts->update({.connected = connected,
                  .configuration = treeShown && config.isReady(),
                  .firmware = firmware,
                  .userLevel = level == AccessLevel::User,
                  .writing = tthread->isLoading(TThread::MemDev),
                  .loadingDsp = tthread->isLoading(TThread::MemDsp)});
}

void TerminalWindow::log(QString text)
{
    logDock->log(text);
}

void TerminalWindow::conn(bool on)
{
    connected = on;
    statusLine->setConnected(on);
    reconnector->setConnected(on);
    // A lost connection stops the report poll; only the worker's reportTmr(true) starts it again.
    if (!on) {
        repTimer->stop();
    }
    updateActions();
}

void TerminalWindow::reportTmr(bool on)
{
    on ? repTimer->start(ReportIntervalMs) : repTimer->stop();
}

void TerminalWindow::reportTime()
{
    tthread->pollReport();
}

void TerminalWindow::closeEvent(QCloseEvent *event)
{
    // Any outcome other than Ready keeps the window open.
    if (quit->run(*activePrompts) != QuitSequence::Outcome::Ready) {
        event->ignore();
        return;
    }
    // From here on, neither the window's messages nor the worker's reach the log dock.
    disconnect(this, &TerminalWindow::mes, this, &TerminalWindow::log);
    disconnect(tthread, &TThread::mes, this, &TerminalWindow::log);
    // The worker is stopped before the close is accepted; the destructor's own stopWorker covers a
    // window destroyed without a close.
    stopWorker();
    event->accept();
}

void TerminalWindow::changeEvent(QEvent *event)
{
    // A closing sub-window clears the main window's mark as it goes: the configuration alone decides it.
    if (event->type() == QEvent::ModifiedChange && isWindowModified() != config.isModified()) {
        setWindowModified(config.isModified());
    }
    QMainWindow::changeEvent(event);
}

void TerminalWindow::stopWorker()
{
    // stopDev asks the worker to stop, and wait blocks until its thread has finished.
    tthread->stopDev();
    tthread->wait();
}

#ifdef Q_OS_WIN
bool TerminalWindow::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    constexpr UINT DeviceChange = 0x0219;
    // Any Windows device-change message makes the worker look for a controller, on top of the
    // backend's hot-plug signal; the message still goes on to the base class.
    if (eventType == "windows_generic_MSG" && static_cast<MSG *>(message)->message == DeviceChange) {
        tthread->checkDev();
    }
    return QMainWindow::nativeEvent(eventType, message, result);
}
#endif
