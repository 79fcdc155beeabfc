#pragma once

#include "configuration.h"
#include "prompts.h"

#include <QMainWindow>
#include <QMap>
#include <memory>

class ChildWindows;
class LogDock;
class Clock;
class ControllerConnector;
class MainActions;
class QDockWidget;
class QMdiArea;
class LoadProgress;
class QuitSequence;
class Reconnector;
class StatusLine;
class QTimer;
class QTreeWidgetItem;
class RecentFiles;
class TreeDock;
class TThread;
class UsbBackend;
class WindowOpener;
struct WindowContext;

// The main window: the MDI area with the child windows and their table, the device tree and the log
// docks, the actions, the worker thread, the connection state and the report timer. The open
// configuration itself is a Configuration.
class TerminalWindow : public QMainWindow
{
    Q_OBJECT

public:
    // The backend and the clock are not owned and must outlive the window.
    TerminalWindow(UsbBackend *usb, Clock *clock, QWidget *parent = nullptr);
    ~TerminalWindow() override;

    // The seam every modal question goes through; nullptr restores the real dialogs.
    void setPrompts(Prompts *prompts);
    Prompts &prompts() const { return *activePrompts; }

    TThread *worker() const { return tthread; }
    quint8 accessLevel() const { return level; }
    bool isConnected() const { return connected; }
    bool hasConfiguration() const { return config.isLoaded(); }
    // The open configuration, read-only: for a look at the image and the working copy.
    const Configuration &configuration() const { return config; }
    const QTimer &reportTimer() const { return *repTimer; }
    // Window name -> window code of every window that can be opened by name.
    const QMap<QString, int> &windowTable() const;

    // Makes path the current file and puts it at the front of the recent-file list.
    void setCurrentFile(const QString &path);
    // Opens a configuration file as "Открыть" does, with the same checks and messages.
    void openFile(const QString &path);
    ControllerConnector *controllerConnector() const { return connector; }

Q_SIGNALS:
    void mes(QString text);

public Q_SLOTS:
    void create();
    void open();
    void save();
    void saveAs();
    void openRecentFile();
    void shut();
    void read();
    void write();
    void load();
    void user();
    void service();
    void about();
    void compareFile();
    void compareController();
    void connectController();
    void openItem(QTreeWidgetItem *item, int column);
    void openWin(QString name);
    QWidget *openWinTsk(quint8 id);
    QWidget *openWinNet(quint8 id, quint8 index);
    QWidget *openWinRad(quint8 id, quint8 index);
    QWidget *openWinGpio(quint8 id, quint8 index);
    QWidget *openWinReg(quint8 index);
    QWidget *openWinRep(quint8 id, quint8 index);
    QWidget *openWinMon(quint8 id, quint8 index);
    void closeWin(QString name, bool keep);
    void closeWinTsk(quint8 id, bool keep);
    void closeWinNet(quint8 id, quint8 index);
    void closeWinRad(quint8 id, quint8 index);
    void closeWinGpio(quint8 id, quint8 index);
    void closeWinReg(quint8 index);
    void log(QString text);
    void conn(bool on);
    void reportTmr(bool on);
    void reportTime();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
#ifdef Q_OS_WIN
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;
#endif

private:
    // The configuration is going: its windows close and the tree empties.
    void closeDevice();
    // Moves to another access level: closes every window and rebuilds the tree.
    void switchLevel(quint8 newLevel);
    void buildTree(quint8 treeLevel);
    // Sets every action's state from the program's.
    void updateActions();
    void stopWorker();

    QMdiArea *mdiArea = nullptr;
    std::unique_ptr<ChildWindows> windows;
    TreeDock *treeDock = nullptr;
    StatusLine *statusLine = nullptr;
    LoadProgress *loadProgress = nullptr;
    Reconnector *reconnector = nullptr;
    QuitSequence *quit = nullptr;
    std::unique_ptr<WindowOpener> opener;
    LogDock *logDock = nullptr;
    RecentFiles *recent = nullptr;
    std::unique_ptr<MainActions> acts;

    Prompts realPrompts;
    Prompts *activePrompts = &realPrompts;
    Configuration config;
    TThread *tthread = nullptr;
    ControllerConnector *connector = nullptr;
    quint8 level = 0;
    bool connected = false;
    // The tree shows the configuration; the last tree was built at a level that loads firmware.
    bool treeShown = false;
    bool firmware = false;

    std::unique_ptr<QTimer> repTimer;
};
