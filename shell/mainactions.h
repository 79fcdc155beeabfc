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

    // The actions that need a configuration: save, save as and the comparison with a file.
    void enableConfiguration(bool on);
    // The actions that need a configuration and a connected controller: write and the comparison with it.
    void enableControllerJobs(bool on);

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
