#include "terminalwindow.h"

#include "blockview.h"
#include "cdevtree.h"
#include "clogedit.h"
#include "crc16usb.h"
#include "createdev.h"
#include "devimage.h"
#include "loadboot.h"
#include "loadbrd.h"
#include "loaddev.h"
#include "loaddsp.h"
#include "loadmcu.h"
#include "mcdfile.h"
#include "read.h"
#include "service.h"
#include "tthread.h"
#include "usbbackend.h"
#include "wabout.h"
#include "windowcode.h"
#include "winfo.h"

#include <QAction>
#include <QCloseEvent>
#include <QDate>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {
const QString ReadWindow = QStringLiteral("Задачи - Прочитать");
const QString WriteWindow = QStringLiteral("Задачи - Записать");
const QString AboutWindow = QStringLiteral("О программе");
const QString RecentFilesKey = QStringLiteral("recentFileList");
constexpr int StatusMs = 2000;
} // namespace

TerminalWindow::TerminalWindow(UsbBackend *usb, Clock *clock, QWidget *parent)
    : QMainWindow(parent), crc(Crc16Usb::shared())
{
    // The icons live in the GUI library; a static library needs its resources registered by hand.
    Q_INIT_RESOURCE(terminal);
    setAttribute(Qt::WA_DeleteOnClose);

    tthread = new TThread(usb, clock, this);
    repTimer = std::make_unique<QTimer>();

    connect(tthread, &TThread::conn, this, &TerminalWindow::conn);
    connect(tthread, &TThread::reportTmr, this, &TerminalWindow::reportTmr);
    connect(repTimer.get(), &QTimer::timeout, this, &TerminalWindow::reportTime);

    mdiArea = new QMdiArea;
    mdiArea->setObjectName("mdiArea");
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea);

    createActions();
    createMenus();
    createToolBars();
    createLogDock();
    statusBar();

    winTable.insert(ReadWindow, 0x00000000);
    winTable.insert(WriteWindow, 0x00000100);
    winTable.insert(AboutWindow, 0x09000000);

    setWindowTitle(tr("Терминал контроллеров системы Т-530А"));
    setWindowIcon(QIcon(":/images/chip.ico"));
    setMinimumSize(150, 200);
    resize(800, 600);

    level = 1;
    tthread->setLevel(1);
    tthread->checkDev();

    // Hot-plug events arrive from the backend's own thread; checkDev only queues a request.
    connect(usb, &UsbBackend::devicesChanged, tthread, &TThread::checkDev, Qt::QueuedConnection);
    usb->startWatching();
}

TerminalWindow::~TerminalWindow()
{
    // Also when the window is destroyed without being closed: a QThread must not die running.
    stopWorker();
}

void TerminalWindow::setPrompts(Prompts *prompts)
{
    activePrompts = prompts ? prompts : &realPrompts;
}

void TerminalWindow::createActions()
{
    auto action = [this](const char *name, const QString &text, const QString &icon, const QString &tip) {
        auto *act = new QAction(text, this);
        act->setObjectName(name);
        if (!icon.isEmpty()) {
            act->setIcon(QIcon(icon));
        }
        act->setStatusTip(tip);
        return act;
    };

    newAct = action("newAct", tr("&Создать"), ":/images/page.png", tr("Cоздать файл конфигурации устройства"));
    newAct->setShortcuts(QKeySequence::New);
    connect(newAct, &QAction::triggered, this, &TerminalWindow::create);

    openAct = action("openAct", tr("&Открыть"), ":/images/open.png", tr("Открыть файл конфигурации устройства"));
    openAct->setShortcuts(QKeySequence::Open);
    connect(openAct, &QAction::triggered, this, &TerminalWindow::open);

    saveAct = action("saveAct", tr("&Сохранить"), ":/images/save.png", tr("Сохранить файл конфигурации устройства"));
    saveAct->setShortcuts(QKeySequence::Save);
    saveAct->setEnabled(false);
    connect(saveAct, &QAction::triggered, this, &TerminalWindow::save);

    saveAsAct = action("saveAsAct", tr("&Сохранить как"), ":/images/save_as.png",
                       tr("Сохранить файл конфигурации устройства как..."));
    saveAsAct->setShortcuts(QKeySequence::SaveAs);
    saveAsAct->setEnabled(false);
    connect(saveAsAct, &QAction::triggered, this, &TerminalWindow::saveAs);

    for (int i = 0; i < MaxRecentFiles; ++i) {
        recentFileActs[i] = new QAction(this);
        recentFileActs[i]->setObjectName(QStringLiteral("recentFileAct%1").arg(i + 1));
        recentFileActs[i]->setVisible(false);
        connect(recentFileActs[i], &QAction::triggered, this, &TerminalWindow::openRecentFile);
    }

    closeAct = action("closeAct", tr("&Закрыть..."), QString(), tr("Закрыть файл конфигурации устройства"));
    closeAct->setShortcuts(QKeySequence::Close);
    connect(closeAct, &QAction::triggered, this, &TerminalWindow::shut);

    exitAct = action("exitAct", tr("&Выход"), QString(), tr("Выйти из программы"));
    exitAct->setShortcuts(QKeySequence::Quit);
    connect(exitAct, &QAction::triggered, this, &QWidget::close);

    readAct = action("readAct", tr("&Прочитать"), ":/images/db_read.png", tr("Прочитать конфигурацию из устройства"));
    readAct->setEnabled(false);
    connect(readAct, &QAction::triggered, this, &TerminalWindow::read);

    writeAct = action("writeAct", tr("&Записать"), ":/images/db_save.png", tr("Записать конфигурацию в устройство"));
    writeAct->setEnabled(false);
    connect(writeAct, &QAction::triggered, this, &TerminalWindow::write);

    loadAct = action("loadAct", tr("&Загрузить ПО"), ":/images/db_serv.png", tr("Обновить программу устройства"));
    loadAct->setEnabled(false);
    connect(loadAct, &QAction::triggered, this, &TerminalWindow::load);

    userAct = action("userAct", tr("&Пользовательский"), QString(), tr("Установить пользовательский режим"));
    userAct->setCheckable(true);
    connect(userAct, &QAction::triggered, this, &TerminalWindow::user);

    serviceAct = action("serviceAct", tr("&Сервис"), ":/images/db_serv.png", tr("Установить сервисный режим"));
    connect(serviceAct, &QAction::triggered, this, &TerminalWindow::service);

    aboutAct = action("aboutAct", tr("&О программе"), QString(), tr("Информация о версии программы"));
    connect(aboutAct, &QAction::triggered, this, &TerminalWindow::about);

    closeWinAct = action("closeWinAct", tr("Закрыть"), QString(), tr("Закрыть активное окно"));
    connect(closeWinAct, &QAction::triggered, mdiArea, &QMdiArea::closeActiveSubWindow);

    closeAllAct = action("closeAllAct", tr("Закрыть все"), QString(), tr("Закрыть все окна"));
    connect(closeAllAct, &QAction::triggered, mdiArea, &QMdiArea::closeAllSubWindows);

    tileAct = action("tileAct", tr("Развернуть"), QString(), tr("Развернуть все окна"));
    connect(tileAct, &QAction::triggered, mdiArea, &QMdiArea::tileSubWindows);

    cascadeAct = action("cascadeAct", tr("Каскадом"), QString(), tr("Каскад окон"));
    connect(cascadeAct, &QAction::triggered, mdiArea, &QMdiArea::cascadeSubWindows);
}

void TerminalWindow::createMenus()
{
    fileMenu = menuBar()->addMenu(tr("&Файл"));
    fileMenu->setObjectName("fileMenu");
    fileMenu->addAction(newAct);
    fileMenu->addAction(openAct);
    fileMenu->addSeparator();
    fileMenu->addAction(saveAct);
    fileMenu->addAction(saveAsAct);
    recentSeparator = fileMenu->addSeparator();
    for (QAction *act : recentFileActs) {
        fileMenu->addAction(act);
    }
    fileMenu->addSeparator();
    fileMenu->addAction(closeAct);
    fileMenu->addAction(exitAct);
    updateRecentFileActions();

    menuBar()->addSeparator();
    taskMenu = menuBar()->addMenu(tr("&Задачи"));
    taskMenu->setObjectName("taskMenu");
    taskMenu->addAction(readAct);
    taskMenu->addAction(writeAct);
    taskMenu->addSeparator();
    taskMenu->addAction(loadAct);

    menuBar()->addSeparator();
    optionMenu = menuBar()->addMenu(tr("&Опции"));
    optionMenu->setObjectName("optionMenu");
    optionMenu->addAction(userAct);
    optionMenu->addAction(serviceAct);

    menuBar()->addSeparator();
    windowMenu = menuBar()->addMenu(tr("Окно"));
    windowMenu->setObjectName("windowMenu");
    windowMenu->addAction(closeWinAct);
    windowMenu->addAction(closeAllAct);
    windowMenu->addSeparator();
    windowMenu->addAction(tileAct);
    windowMenu->addAction(cascadeAct);

    menuBar()->addSeparator();
    helpMenu = menuBar()->addMenu(tr("&Справка"));
    helpMenu->setObjectName("helpMenu");
    helpMenu->addAction(aboutAct);
}

void TerminalWindow::createToolBars()
{
    fileToolBar = addToolBar(tr("Файл"));
    fileToolBar->setObjectName("fileToolBar");
    fileToolBar->addAction(newAct);
    fileToolBar->addAction(openAct);
    fileToolBar->addAction(saveAct);
    fileToolBar->addAction(saveAsAct);

    taskToolBar = addToolBar(tr("Задачи"));
    taskToolBar->setObjectName("taskToolBar");
    taskToolBar->addAction(readAct);
    taskToolBar->addAction(writeAct);
    taskToolBar->addAction(loadAct);
}

void TerminalWindow::createLogDock()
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
}

void TerminalWindow::updateRecentFileActions()
{
    const QStringList files = QSettings().value(RecentFilesKey).toStringList();
    const int shown = qMin(int(files.size()), MaxRecentFiles);
    for (int i = 0; i < shown; ++i) {
        recentFileActs[i]->setText(tr("&%1 %2").arg(i + 1).arg(QFileInfo(files[i]).fileName()));
        recentFileActs[i]->setData(files[i]);
        recentFileActs[i]->setVisible(true);
    }
    for (int i = shown; i < MaxRecentFiles; ++i) {
        recentFileActs[i]->setVisible(false);
    }
    recentSeparator->setVisible(shown > 0);
}

void TerminalWindow::setCurrentFile(const QString &path)
{
    setWindowFilePath(path);
    QSettings settings;
    QStringList files = settings.value(RecentFilesKey).toStringList();
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > MaxRecentFiles) {
        files.removeLast();
    }
    settings.setValue(RecentFilesKey, files);
    updateRecentFileActions();
}

void TerminalWindow::create()
{
    if (!confirmCloseDevice()) {
        return;
    }
    const int model = activePrompts->exec(new CreateDev(this));
    if (model == 0) {
        return;
    }
    const quint16 word = model == 2 ? TDev::ModelNT : TDev::ModelLT;
    image = std::make_unique<TDev>(DevImage::create(word, QDate::currentDate()));
    buildTree(level);
    emit mes(tr("Создана новая конфигурация контроллера ") + DevImage::modelName(word));
}

void TerminalWindow::open()
{
    if (!confirmCloseDevice()) {
        return;
    }
    const QString path =
        activePrompts->openFileName(this, tr("Открыть файл"), tr("файл конфигурации (*.mcd);;Все файлы (*.*)"));
    if (path.isEmpty()) {
        return;
    }
    curFile = std::make_unique<QFile>(path);
    readFile();
}

void TerminalWindow::save()
{
    if (curFile) {
        writeFile();
    } else {
        saveAs();
    }
}

void TerminalWindow::saveAs()
{
    const QString path =
        activePrompts->saveFileName(this, tr("Сохранить файл"), tr("файл конфигурации (*.mcd);;Все файлы (*.*)"));
    if (path.isEmpty()) {
        return;
    }
    curFile = std::make_unique<QFile>(path);
    writeFile();
}

void TerminalWindow::openRecentFile()
{
    auto *act = qobject_cast<QAction *>(sender());
    if (!act || !confirmCloseDevice()) {
        return;
    }
    const QString path = act->data().toString();
    if (path.isEmpty()) {
        return;
    }
    curFile = std::make_unique<QFile>(path);
    readFile();
}

void TerminalWindow::readFile()
{
    const QString name = curFile->fileName();
    auto dev = std::make_unique<TDev>();
    const McdFile::Result result = McdFile::read(name, *dev);
    if (result != McdFile::Result::Ok && result != McdFile::Result::Corrupted) {
        warn(McdFile::warningText(result, name));
        return;
    }
    // A damaged file was still read whole: it goes into the recent list all the same.
    setCurrentFile(name);
    statusBar()->showMessage(tr("Файл открыт"), StatusMs);
    if (result == McdFile::Result::Corrupted) {
        warn(McdFile::warningText(result, name));
        return;
    }
    image = std::move(dev);
    emit mes(tr("Загружена конфигурация из файла: ") + name + " (" + QString::number(TDev::Size) + tr(" байт)"));
    buildTree(level);
}

void TerminalWindow::writeFile()
{
    const QString name = curFile->fileName();
    const McdFile::Result result = McdFile::write(name, *image);
    if (result != McdFile::Result::Ok) {
        warn(McdFile::warningText(result, name));
        return;
    }
    setCurrentFile(name);
    statusBar()->showMessage(tr("Файл сохранен"), StatusMs);
    emit mes(tr("Конфигурация контроллера ") + DevImage::modelName(image->modelWord()) + "(" +
             QString::number(TDev::Size) + tr(" байт)") + tr(" записана в файл: ") + name);
}

void TerminalWindow::warn(const QString &text)
{
    activePrompts->warning(this, windowTitle(), text);
}

void TerminalWindow::shut()
{
    curFile.reset();
    if (image) {
        closeDevice();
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
    openWin(tr("Задачи - Загрузить DSP ПО"));
}

void TerminalWindow::user()
{
    if (level == 1) {
        // Triggering a checkable action toggles it; at the user level it stays checked.
        userAct->setChecked(true);
        return;
    }
    switchLevel(1);
    // The worker drops the service privileges too (verbose log, no version check).
    tthread->setLevel(1);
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

void TerminalWindow::openItem(QTreeWidgetItem *item, int column)
{
    if (column != 0) {
        return;
    }
    openWin(CDevTree::windowName(item));
}

void TerminalWindow::openWin(QString name)
{
    if (QMdiSubWindow *open = findWin(name)) {
        mdiArea->setActiveSubWindow(open);
        return;
    }
    const auto entry = winTable.constFind(name);
    if (entry == winTable.constEnd()) {
        return;
    }
    QWidget *window = createWindow(quint32(entry.value()));
    if (!window) {
        return;
    }
    // Child windows share no base class, only this signal's signature.
    connect(window, SIGNAL(reqClose(QString, bool)), this, SLOT(closeWin(QString, bool)));
    window->setWindowTitle(name);
    QMdiSubWindow *sub = mdiArea->addSubWindow(window);
    window->show();
    sub->adjustSize();
}

QWidget *TerminalWindow::createWindow(quint32 code)
{
    const quint8 id = WindowCode::id(code);
    const quint8 index = WindowCode::index(code);
    switch (WindowCode::type(code)) {
    case 0:
        return openWinTsk(id);
    case 1:
        return openWinNet(id, index);
    case 2:
        return openWinRad(id, index);
    case 3:
        return openWinGpio(id, index);
    case 4:
        // The amplifier editor (WAmp) opens here, after copying its block view.
        return nullptr;
    case 5:
        return openWinReg(index);
    case 6:
        return openWinRep(id, index);
    case 7:
        return openWinMon(id, index);
    case 8:
        // The information window edits the identifiers block in the image itself.
        return image ? new WInfo(image->bytes + TDev::IdentityOffset, image->identifiers(), level) : nullptr;
    case 9:
        return new WAbout(this);
    default:
        return nullptr;
    }
}

QWidget *TerminalWindow::openWinTsk(quint8 id)
{
    switch (id) {
    case 0:
        return openRead();
    case 1:
        return connected && configurationReady() ? new LoadDev(tthread, image.get()) : nullptr;
    case 2: {
        const std::optional<QByteArray> firmware = readFirmware(tr("ПО DSP контроллера (*.rom);;Все файлы (*.*)"));
        if (!firmware) {
            return nullptr;
        }
        // A controller without a connection may be waiting in DSP boot mode.
        if (connected) {
            return new LoadDsp(tthread, *firmware);
        }
        return new LoadBoot(tthread, *firmware);
    }
    case 3: {
        const std::optional<QByteArray> firmware = readFirmware(tr("ПО MCU контроллера (*.bin);;Все файлы (*.*)"));
        return firmware && connected ? new LoadMcu(tthread, *firmware) : nullptr;
    }
    case 4:
        return connected && configurationReady() ? new LoadBrd(tthread, image->identifiers(), TDev::IdentifiersSize)
                                                 : nullptr;
    default:
        return nullptr;
    }
}

QWidget *TerminalWindow::openRead()
{
    if (!connected || !confirmCloseDevice()) {
        return nullptr;
    }
    // Empty until the read succeeds; nothing may save or write it before that.
    image = std::make_unique<TDev>();
    reading = true;
    return new Read(tthread, image.get(), level);
}

std::optional<QByteArray> TerminalWindow::readFirmware(const QString &filter)
{
    const QString path = activePrompts->openFileName(this, tr("Открыть файл"), filter);
    if (path.isEmpty()) {
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        warn(tr("Файл ") + path + tr(" не удалось открыть."));
        return std::nullopt;
    }
    const qint64 size = file.size();
    QByteArray data = file.read(size);
    if (data.size() < size) {
        warn(tr("Файл ") + path + tr(" не удалось прочитать."));
        return std::nullopt;
    }
    return data;
}

QWidget *TerminalWindow::openWinNet(quint8, quint8)
{
    return nullptr;
}

QWidget *TerminalWindow::openWinRad(quint8, quint8)
{
    return nullptr;
}

QWidget *TerminalWindow::openWinGpio(quint8, quint8)
{
    return nullptr;
}

QWidget *TerminalWindow::openWinReg(quint8)
{
    return nullptr;
}

QWidget *TerminalWindow::openWinRep(quint8, quint8)
{
    return nullptr;
}

QWidget *TerminalWindow::openWinMon(quint8, quint8)
{
    return nullptr;
}

QMdiSubWindow *TerminalWindow::findWin(const QString &name) const
{
    const QList<QMdiSubWindow *> windows = mdiArea->subWindowList();
    for (QMdiSubWindow *sub : windows) {
        if (sub->widget() && sub->widget()->windowTitle() == name) {
            return sub;
        }
    }
    return nullptr;
}

void TerminalWindow::closeWin(QString name, bool keep)
{
    QMdiSubWindow *sub = findWin(name);
    if (!sub) {
        return;
    }
    const quint32 code = quint32(winTable.value(name));
    const quint8 id = WindowCode::id(code);
    const quint8 index = WindowCode::index(code);
    switch (WindowCode::type(code)) {
    case 0:
        closeWinTsk(id, keep);
        break;
    case 1:
        if (keep) {
            closeWinNet(id, index);
        }
        break;
    case 2:
        if (keep) {
            closeWinRad(id, index);
        }
        break;
    case 3:
        if (keep) {
            closeWinGpio(id, index);
        }
        break;
    case 4:
        if (keep) {
            storeBlock(code);
        }
        break;
    case 5:
        if (keep) {
            closeWinReg(index);
        }
        break;
    default:
        break;
    }
    disconnect(sub->widget(), SIGNAL(reqClose(QString, bool)), this, SLOT(closeWin(QString, bool)));
    sub->close();
}

void TerminalWindow::closeWinTsk(quint8 id, bool keep)
{
    switch (id) {
    case 0:
        reading = false;
        if (keep) {
            buildTree(level);
            statusBar()->showMessage(tr("Прочитана конфигурация"), StatusMs);
        } else {
            // Cancelled or failed: the image was never filled.
            image.reset();
        }
        break;
    case 1:
        if (keep) {
            statusBar()->showMessage(tr("Записана конфигурация"), StatusMs);
        }
        break;
    default:
        break;
    }
}

void TerminalWindow::closeWinNet(quint8 id, quint8 index)
{
    storeBlock(WindowCode::make(1, id, index));
}

void TerminalWindow::closeWinRad(quint8 id, quint8 index)
{
    storeBlock(WindowCode::make(2, id, index));
}

void TerminalWindow::closeWinGpio(quint8 id, quint8 index)
{
    storeBlock(WindowCode::make(3, id, index));
}

void TerminalWindow::closeWinReg(quint8 index)
{
    storeBlock(WindowCode::make(5, 0, index));
}

void TerminalWindow::storeBlock(quint32 code)
{
    const std::optional<WindowCode::View> view = WindowCode::blockView(code);
    if (image && view) {
        BlockView::storeView(view->kind, view->index, workingCopy.data(), *image);
    }
}

bool TerminalWindow::confirmCloseDevice()
{
    if (!image) {
        return true;
    }
    if (!activePrompts->question(this, windowTitle(), tr("Закрыть текущее устройство"), tr("&Да"), tr("&Нет"))) {
        return false;
    }
    closeDevice();
    return true;
}

void TerminalWindow::closeDevice()
{
    mdiArea->closeAllSubWindows();
    if (tree) {
        tree->clear();
    }
    if (treeDock) {
        treeDock->setWindowTitle(QString());
    }
    saveAct->setEnabled(false);
    saveAsAct->setEnabled(false);
    writeAct->setEnabled(false);
    loadAct->setEnabled(false);
    image.reset();
}

void TerminalWindow::switchLevel(quint8 newLevel)
{
    level = newLevel;
    mdiArea->closeAllSubWindows();
    destroyTree();
    saveAct->setEnabled(false);
    saveAsAct->setEnabled(false);
    writeAct->setEnabled(false);
    loadAct->setEnabled(false);
    buildTree(level);
}

void TerminalWindow::destroyTree()
{
    delete tree;
    tree = nullptr;
    delete treeDock;
    treeDock = nullptr;
}

void TerminalWindow::buildTree(quint8 treeLevel)
{
    if (treeLevel == 2 || treeLevel == 10) {
        loadAct->setEnabled(true);
    }
    userAct->setChecked(treeLevel == 1);
    if (!image) {
        return;
    }
    const quint16 model = image->modelWord();
    if (model != TDev::ModelLT && model != TDev::ModelNT) {
        emit mes(tr("Модель контроллера не определена"));
        image.reset();
        return;
    }
    emit mes(tr("Загружена конфигурация контроллера ") + DevImage::modelName(model));

    if (!treeDock) {
        treeDock = new QDockWidget(QString(), this);
        treeDock->setObjectName("treeDock");
    }
    treeDock->setWindowTitle(" " + DevImage::modelName(model));
    BlockView::copyToWorking(*image, workingCopy.data());
    saveAct->setEnabled(true);
    saveAsAct->setEnabled(true);
    writeAct->setEnabled(true);

    if (!tree) {
        tree = new CDevTree;
        tree->setObjectName("devTree");
        connect(tree, &QTreeWidget::itemActivated, this, &TerminalWindow::openItem);
    }
    tree->fill(model, treeLevel, winTable);
    treeDock->setWidget(tree);
    treeDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    addDockWidget(Qt::LeftDockWidgetArea, treeDock);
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
    readAct->setEnabled(on);
    if (!on) {
        writeAct->setEnabled(false);
        repTimer->stop();
    } else if (configurationReady()) {
        writeAct->setEnabled(true);
    }
}

void TerminalWindow::reportTmr(bool on)
{
    if (on) {
        repTimer->start(1000);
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
    mdiArea->closeAllSubWindows();
    if (!mdiArea->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    disconnect(this, &TerminalWindow::mes, this, &TerminalWindow::log);
    disconnect(tthread, &TThread::mes, this, &TerminalWindow::log);
    stopWorker();
    event->accept();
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
