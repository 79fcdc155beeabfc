#include "terminalwindow.h"

#include "accesslevel.h"
#include "cdevtree.h"
#include "childwindows.h"
#include "clogedit.h"
#include "controllerconnector.h"
#include "createdev.h"
#include "devimage.h"
#include "mainactions.h"
#include "recentfiles.h"
#include "service.h"
#include "treedock.h"
#include "tthread.h"
#include "usbbackend.h"
#include "windowcatalog.h"
#include "windowcode.h"

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {
const QString ReadWindow = QStringLiteral("Задачи - Прочитать");
const QString WriteWindow = QStringLiteral("Задачи - Записать");
const QString AboutWindow = QStringLiteral("О программе");
const QString CompareFileWindow = QStringLiteral("Сравнить с файлом");
const QString CompareControllerWindow = QStringLiteral("Сравнить с контроллером");
constexpr int StatusMs = 2000;
constexpr int ReportIntervalMs = 1000;
} // namespace

TerminalWindow::TerminalWindow(UsbBackend *usb, Clock *clock, QWidget *parent)
    : QMainWindow(parent), config(this, activePrompts)
{
    // The icons live in a static library, whose resources must be registered by hand.
    Q_INIT_RESOURCE(terminal);
    setAttribute(Qt::WA_DeleteOnClose);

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
    QDockWidget *logDock = createLogDock();
    // A closed log comes back from the window menu.
    acts->windowMenu->addSeparator();
    QAction *showLog = logDock->toggleViewAction();
    showLog->setObjectName("logDockAct");
    acts->windowMenu->addAction(showLog);

    // Until the worker finds one, no controller is there; the status bar says so.
    connectionState = new QLabel(tr("Контроллер не подключен"));
    connectionState->setObjectName("connectionState");
    statusBar()->addPermanentWidget(connectionState);

    windows = std::make_unique<ChildWindows>(mdiArea);
    windows->table().insert(ReadWindow, int(WindowCode::make(WindowCode::Task, TaskId::Read, 0)));
    windows->table().insert(WriteWindow, int(WindowCode::make(WindowCode::Task, TaskId::Write, 0)));
    windows->table().insert(AboutWindow, int(WindowCode::make(WindowCode::About, 0, 0)));
    windows->table().insert(CompareFileWindow, int(WindowCode::make(WindowCode::Compare, CompareId::File, 0)));
    windows->table().insert(CompareControllerWindow,
                            int(WindowCode::make(WindowCode::Compare, CompareId::Controller, 0)));

    // "[*]" marks a configuration with changes not yet kept in a file or a controller.
    setWindowTitle(tr("Терминал контроллеров системы Т-530А") + QStringLiteral("[*]"));
    setWindowIcon(QIcon(":/images/chip.ico"));
    setMinimumSize(150, 200);
    resize(800, 600);

    level = AccessLevel::User;
    tthread->setLevel(level);
    tthread->checkDev();

    // Hot-plug events arrive from the backend's own thread; checkDev only queues a request.
    connect(usb, &UsbBackend::devicesChanged, tthread, &TThread::checkDev, Qt::QueuedConnection);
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
    activePrompts = prompts ? prompts : &realPrompts;
    config.setPrompts(activePrompts);
}

QDockWidget *TerminalWindow::createLogDock()
{
    auto *dock = new QDockWidget(tr("Лог программы"), this);
    dock->setObjectName("logDock");
    logEdit = new CLogEdit(dock);
    logEdit->setObjectName("logEdit");
    dock->setWidget(logEdit);
    dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    addDockWidget(Qt::BottomDockWidgetArea, dock);

    connect(this, &TerminalWindow::mes, this, &TerminalWindow::log);
    connect(tthread, &TThread::mes, this, &TerminalWindow::log);
    return dock;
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
    const int model = activePrompts->exec(new CreateDev(this));
    if (model == 0) {
        return;
    }
    const quint16 word = model == 2 ? TDev::ModelNT : TDev::ModelLT;
    config.create(word, WindowCatalog::blockDefaults(windowContext()));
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
    auto *act = qobject_cast<QAction *>(sender());
    if (!act || !config.confirmClose()) {
        return;
    }
    const QString path = act->data().toString();
    if (!path.isEmpty() && config.openFile(path)) {
        buildTree(level);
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
    openWin(ReadWindow);
}

void TerminalWindow::write()
{
    openWin(WriteWindow);
}

void TerminalWindow::load()
{
    // Also without a configuration: a controller waiting in DSP boot mode needs none.
    openWindow(tr("Задачи - Загрузить DSP ПО"), WindowCode::make(WindowCode::Task, TaskId::LoadDsp, 0));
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
    const int chosen = activePrompts->exec(new Service(this));
    if (chosen == 0 || chosen == level) {
        return;
    }
    switchLevel(quint8(chosen));
    tthread->setLevel(level);
}

void TerminalWindow::about()
{
    openWin(AboutWindow);
}

void TerminalWindow::compareFile()
{
    openWin(CompareFileWindow);
}

void TerminalWindow::compareController()
{
    openWin(CompareControllerWindow);
}

void TerminalWindow::openItem(QTreeWidgetItem *item, int column)
{
    if (column != 0) {
        return;
    }
    openWin(CDevTree::windowName(item));
}

void TerminalWindow::openWin(QString name)
{
    const auto entry = windows->table().constFind(name);
    if (entry != windows->table().constEnd()) {
        openWindow(name, quint32(entry.value()));
    }
}

void TerminalWindow::openWindow(const QString &name, quint32 code)
{
    if (windows->raise(name, code)) {
        return;
    }
    if (QWidget *window = createWindow(code)) {
        windows->show(name, window);
    }
}

WindowContext TerminalWindow::windowContext()
{
    WindowContext context;
    context.host = this;
    context.thread = tthread;
    context.config = &config;
    context.prompts = activePrompts;
    context.image = config.image();
    context.working = config.working();
    context.level = level;
    context.connected = connected;
    return context;
}

QWidget *TerminalWindow::createWindow(quint32 code)
{
    return WindowCatalog::open(code, windowContext());
}

QWidget *TerminalWindow::openWinTsk(quint8 id)
{
    return createWindow(WindowCode::make(WindowCode::Task, id, 0));
}

QWidget *TerminalWindow::openWinNet(quint8 id, quint8 index)
{
    return createWindow(WindowCode::make(WindowCode::Net, id, index));
}

QWidget *TerminalWindow::openWinRad(quint8 id, quint8 index)
{
    return createWindow(WindowCode::make(WindowCode::Radio, id, index));
}

QWidget *TerminalWindow::openWinGpio(quint8 id, quint8 index)
{
    return createWindow(WindowCode::make(WindowCode::Gpio, id, index));
}

QWidget *TerminalWindow::openWinReg(quint8 index)
{
    return createWindow(WindowCode::make(WindowCode::Record, 0, index));
}

QWidget *TerminalWindow::openWinRep(quint8 id, quint8 index)
{
    return createWindow(WindowCode::make(WindowCode::Report, id, index));
}

QWidget *TerminalWindow::openWinMon(quint8 id, quint8 index)
{
    return createWindow(WindowCode::make(WindowCode::Monitor, id, index));
}

void TerminalWindow::closeWin(QString name, bool keep)
{
    QMdiSubWindow *sub = windows->find(name);
    if (!sub) {
        return;
    }
    const quint32 code = quint32(windows->table().value(name));
    if (WindowCode::type(code) == WindowCode::Task) {
        closeWinTsk(WindowCode::id(code), keep);
    } else if (keep) {
        storeBlock(code);
    } else if (const std::optional<WindowCatalog::View> view = WindowCatalog::view(code)) {
        // Dropped edits must not reach the image through another window whose block overlaps this one.
        config.restoreView(view->kind, view->index);
    }
    // The window's only connection to this window is its reqClose.
    disconnect(sub->widget(), nullptr, this, nullptr);
    sub->close();
    // A kept block or identifiers block may have changed the configuration.
    config.noteChanges();
}

void TerminalWindow::closeWinTsk(quint8 id, bool keep)
{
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
    storeBlock(WindowCode::make(WindowCode::Net, id, index));
}

void TerminalWindow::closeWinRad(quint8 id, quint8 index)
{
    storeBlock(WindowCode::make(WindowCode::Radio, id, index));
}

void TerminalWindow::closeWinGpio(quint8 id, quint8 index)
{
    storeBlock(WindowCode::make(WindowCode::Gpio, id, index));
}

void TerminalWindow::closeWinReg(quint8 index)
{
    storeBlock(WindowCode::make(WindowCode::Record, 0, index));
}

void TerminalWindow::storeBlock(quint32 code)
{
    if (const std::optional<WindowCatalog::View> view = WindowCatalog::view(code)) {
        config.storeView(view->kind, view->index);
    }
}

void TerminalWindow::closeDevice()
{
    mdiArea->closeAllSubWindows();
    treeDock->clear();
    acts->enableConfiguration(false);
    acts->enableControllerJobs(false);
    acts->loadAct->setEnabled(false);
}

void TerminalWindow::switchLevel(quint8 newLevel)
{
    level = newLevel;
    mdiArea->closeAllSubWindows();
    treeDock->destroy();
    acts->enableConfiguration(false);
    acts->enableControllerJobs(false);
    acts->loadAct->setEnabled(false);
    buildTree(level);
}

void TerminalWindow::buildTree(quint8 treeLevel)
{
    if (AccessLevel::may(treeLevel, AccessLevel::LoadFirmware)) {
        acts->loadAct->setEnabled(true);
    }
    acts->userAct->setChecked(treeLevel == AccessLevel::User);
    if (!config.isLoaded()) {
        return;
    }
    const quint16 model = config.image()->modelWord();
    if (model != TDev::ModelLT && model != TDev::ModelNT) {
        emit mes(tr("Модель контроллера не определена"));
        config.discard();
        return;
    }
    emit mes(tr("Загружена конфигурация контроллера ") + DevImage::modelName(model));
    config.copyToWorking();
    acts->enableConfiguration(true);
    // Written only to a controller that is there.
    acts->enableControllerJobs(connected);
    treeDock->show(model, treeLevel, windows->table());
}

void TerminalWindow::log(QString text)
{
    const QString line = QTime::currentTime().toString("hh:mm:ss") + "-> " + text;
    if (logEdit) {
        logEdit->prependLine(line);
    }
    // The same lines on standard error, so "t530-terminal 2> session.log" keeps the session.
    std::fputs(qUtf8Printable(line + '\n'), stderr);
}

void TerminalWindow::conn(bool on)
{
    connected = on;
    connectionState->setText(on ? tr("Контроллер подключен") : tr("Контроллер не подключен"));
    acts->readAct->setEnabled(on);
    if (!on) {
        acts->enableControllerJobs(false);
        repTimer->stop();
    } else if (config.isReady()) {
        acts->enableControllerJobs(true);
    }
}

void TerminalWindow::reportTmr(bool on)
{
    if (on) {
        repTimer->start(ReportIntervalMs);
    } else {
        repTimer->stop();
    }
}

void TerminalWindow::reportTime()
{
    tthread->pollReport();
}

void TerminalWindow::closeEvent(QCloseEvent *event)
{
    if (!config.keepChanges()) {
        event->ignore();
        return;
    }
    mdiArea->closeAllSubWindows();
    const QStringList busy = windows->names();
    if (!busy.isEmpty()) {
        // Only a loader refuses: waiting here for its load to end would freeze the window meanwhile.
        for (const QString &name : busy) {
            emit mes(tr("Программа не закрыта: в окне «") + name +
                     tr("» идёт загрузка. Закройте программу после её окончания."));
        }
        event->ignore();
        return;
    }
    disconnect(this, &TerminalWindow::mes, this, &TerminalWindow::log);
    disconnect(tthread, &TThread::mes, this, &TerminalWindow::log);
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
    tthread->stopDev();
    tthread->wait();
}

#ifdef Q_OS_WIN
bool TerminalWindow::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    constexpr UINT DeviceChange = 0x0219;
    if (eventType == "windows_generic_MSG" && static_cast<MSG *>(message)->message == DeviceChange) {
        tthread->checkDev();
    }
    return QMainWindow::nativeEvent(eventType, message, result);
}
#endif
