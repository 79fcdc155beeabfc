#pragma once

#include "prompts.h"
#include "tdev.h"

#include <QByteArray>
#include <QMainWindow>
#include <QMap>
#include <array>
#include <memory>
#include <optional>

class CDevTree;
class CLogEdit;
class Clock;
class Crc16Usb;
class QAction;
class QDockWidget;
class QFile;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;
class QToolBar;
class QTreeWidgetItem;
class TThread;
class UsbBackend;

// The main window: owns the worker thread, the configuration image and its
// working copy, the current file, the report timer, the log and the table of
// child windows.
class TerminalWindow : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int MaxRecentFiles = 5;

    // The backend and the clock are not owned and must outlive the window.
    TerminalWindow(UsbBackend *usb, Clock *clock, QWidget *parent = nullptr);
    ~TerminalWindow() override;

    // The seam every modal question goes through; nullptr restores the real dialogs.
    void setPrompts(Prompts *prompts);
    Prompts &prompts() const { return *activePrompts; }

    TThread *worker() const { return tthread; }
    quint8 accessLevel() const { return level; }
    bool isConnected() const { return connected; }
    bool hasConfiguration() const { return image != nullptr; }
    const QTimer &reportTimer() const { return *repTimer; }
    // Window name -> window code of every window that can be opened by name.
    const QMap<QString, int> &windowTable() const { return winTable; }

    // Makes path the current file and puts it at the front of the recent-file list.
    void setCurrentFile(const QString &path);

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
#ifdef Q_OS_WIN
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;
#endif

private:
    void createActions();
    void createMenus();
    void createToolBars();
    void createLogDock();
    void updateRecentFileActions();
    void readFile();
    void writeFile();
    // A warning box with the window's title and an OK button.
    void warn(const QString &text);

    // Opens the window that a window code names; nullptr when there is none.
    QWidget *createWindow(quint32 code);
    QMdiSubWindow *findWin(const QString &name) const;
    QWidget *openRead();
    // Asks for a firmware file and reads it whole; none when cancelled or unreadable (after a warning).
    std::optional<QByteArray> readFirmware(const QString &filter);
    // Copies an editor window's block from the working copy back into the image.
    void storeBlock(quint32 code);
    // A loaded image that may be written: not one that a read is still filling.
    bool configurationReady() const
    {
        return image && !reading;
    }
    // Asks whether to drop the loaded configuration; closes it on yes.
    // True when the command may go on.
    bool confirmCloseDevice();
    void closeDevice();
    // Moves to another access level: closes every window and rebuilds the tree.
    void switchLevel(quint8 newLevel);
    void destroyTree();
    void buildTree(quint8 treeLevel);
    void stopWorker();

    QMdiArea *mdiArea = nullptr;
    QDockWidget *treeDock = nullptr;
    CDevTree *tree = nullptr;
    CLogEdit *logEdit = nullptr;

    QMenu *fileMenu = nullptr;
    QMenu *taskMenu = nullptr;
    QMenu *optionMenu = nullptr;
    QMenu *windowMenu = nullptr;
    QMenu *helpMenu = nullptr;
    QToolBar *fileToolBar = nullptr;
    QToolBar *taskToolBar = nullptr;

    QAction *newAct = nullptr;
    QAction *openAct = nullptr;
    QAction *saveAct = nullptr;
    QAction *saveAsAct = nullptr;
    std::array<QAction *, MaxRecentFiles> recentFileActs{};
    QAction *recentSeparator = nullptr;
    QAction *closeAct = nullptr;
    QAction *exitAct = nullptr;
    QAction *readAct = nullptr;
    QAction *writeAct = nullptr;
    QAction *loadAct = nullptr;
    QAction *userAct = nullptr;
    QAction *serviceAct = nullptr;
    QAction *aboutAct = nullptr;
    QAction *closeWinAct = nullptr;
    QAction *closeAllAct = nullptr;
    QAction *tileAct = nullptr;
    QAction *cascadeAct = nullptr;

    std::unique_ptr<QFile> curFile;
    const Crc16Usb &crc;
    std::array<quint8, TDev::RecordSize> workingCopy{};
    std::unique_ptr<TDev> image;
    bool reading = false;
    TThread *tthread = nullptr;
    quint8 level = 0;
    bool connected = false;
    std::unique_ptr<QTimer> repTimer;
    QMap<QString, int> winTable;

    Prompts realPrompts;
    Prompts *activePrompts = &realPrompts;
};
