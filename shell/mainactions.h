#pragma once

class QAction;
class QMdiArea;
class QMenu;
class QToolBar;
class RecentFiles;
class TerminalWindow;

// The main window's actions, menus and tool bars, each action wired to the window's slot.
class MainActions
{
public:
    MainActions(TerminalWindow *window, QMdiArea *mdi, RecentFiles *recent);

    // What the actions depend on.
    struct State
    {
        bool connected = false;
        // A configuration shown in the tree, not one a read is still filling.
        bool configuration = false;
        // The tree was built at a level that loads firmware (until the configuration is closed).
        bool firmware = false;
        bool userLevel = true;
        // A configuration write, a DSP firmware load is running: another of its kind would be refused.
        bool writing = false;
        bool loadingDsp = false;
    };
    // Every action's state from the program's: read needs a controller; save, save as and the
    // comparison with a file a configuration; write and the comparison with the controller both. Write and
    // load wait while a load of their kind runs.
    void update(const State &state);

    QAction *newAct = nullptr;
    QAction *openAct = nullptr;
    QAction *saveAct = nullptr;
    QAction *saveAsAct = nullptr;
    QAction *compareFileAct = nullptr;
    QAction *compareControllerAct = nullptr;
    QAction *closeAct = nullptr;
    QAction *exitAct = nullptr;
    QAction *readAct = nullptr;
    QAction *writeAct = nullptr;
    QAction *loadAct = nullptr;
    QAction *connectAct = nullptr;
    QAction *userAct = nullptr;
    QAction *serviceAct = nullptr;
    QAction *aboutAct = nullptr;
    QAction *closeWinAct = nullptr;
    QAction *closeAllAct = nullptr;
    QAction *tileAct = nullptr;
    QAction *cascadeAct = nullptr;

    QMenu *fileMenu = nullptr;
    QMenu *compareMenu = nullptr;
    QMenu *taskMenu = nullptr;
    QMenu *optionMenu = nullptr;
    QMenu *windowMenu = nullptr;
    QMenu *helpMenu = nullptr;
    QToolBar *fileToolBar = nullptr;
    QToolBar *taskToolBar = nullptr;

private:
    void createActions(TerminalWindow *window, QMdiArea *mdi, RecentFiles *recent);
    void createMenus(TerminalWindow *window, RecentFiles *recent);
    void createToolBars(TerminalWindow *window);
};
