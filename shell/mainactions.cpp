/*
 * Creates every action of the main window, each parented to the window and wired to one of its
 * slots or to the child-window area, then lays the actions out in menus and tool bars. The same
 * action objects appear in both places, so one setEnabled call in update() greys an entry
 * everywhere it appears. The actions that need a configuration or a controller start disabled and
 * change only when update() is given a State.
 */
#include "mainactions.h"

#include "recentfiles.h"
#include "terminalwindow.h"

#include <QAction>
#include <QMdiArea>
#include <QMenuBar>
#include <QToolBar>

// Order matters: the menus and tool bars add the pointers that createActions fills, and those are
// null before it runs.
MainActions::MainActions(TerminalWindow *window, QMdiArea *mdi, RecentFiles *recent)
{
    createActions(window, mdi, recent);
    createMenus(window, recent);
    createToolBars(window);
}

void MainActions::update(const State &state)
{
    readAct->setEnabled(state.connected);
    saveAct->setEnabled(state.configuration);
    saveAsAct->setEnabled(state.configuration);
    compareFileAct->setEnabled(state.configuration);
    // For example, with a controller connected and a configuration shown but a write running,
    // write is off while comparing with the controller stays on.
    writeAct->setEnabled(state.configuration && state.connected && !state.writing);
    compareControllerAct->setEnabled(state.configuration && state.connected);
    // Load needs no controller, only a tree built at a firmware level and no DSP load already
    // running.
    loadAct->setEnabled(state.firmware && !state.loadingDsp);
    // Only the user action carries a check mark for the level; the service action is not
    // checkable.
    userAct->setChecked(state.userLevel);
}

void MainActions::createActions(TerminalWindow *window, QMdiArea *mdi, RecentFiles *recent)
{
    // The window is each action's parent and owner; an empty icon path leaves the action without
    // an icon, as the menu-only actions below pass.
    auto action = [window](const char *name, const QString &text, const QString &icon, const QString &tip) {
        auto *act = new QAction(text, window);
        act->setObjectName(name);
        if (!icon.isEmpty()) {
            act->setIcon(QIcon(icon));
        }
        act->setStatusTip(tip);
        return act;
    };
    using W = TerminalWindow;

    newAct = action("newAct", W::tr("&Создать"), ":/images/page.png", W::tr("Cоздать файл конфигурации устройства"));
    newAct->setShortcuts(QKeySequence::New);
    QObject::connect(newAct, &QAction::triggered, window, &W::create);

    openAct = action("openAct", W::tr("&Открыть"), ":/images/open.png", W::tr("Открыть файл конфигурации устройства"));
    openAct->setShortcuts(QKeySequence::Open);
    QObject::connect(openAct, &QAction::triggered, window, &W::open);

    saveAct =
        action("saveAct", W::tr("&Сохранить"), ":/images/save.png", W::tr("Сохранить файл конфигурации устройства"));
    saveAct->setShortcuts(QKeySequence::Save);
    // Save and the other actions that update() governs start disabled, so nothing that needs a
    // configuration or a controller is offered before the first update().
    saveAct->setEnabled(false);
    QObject::connect(saveAct, &QAction::triggered, window, &W::save);

    saveAsAct = action("saveAsAct", W::tr("&Сохранить как"), ":/images/save_as.png",
                       W::tr("Сохранить файл конфигурации устройства как..."));
    saveAsAct->setShortcuts(QKeySequence::SaveAs);
    saveAsAct->setEnabled(false);
    QObject::connect(saveAsAct, &QAction::triggered, window, &W::saveAs);

    // All recent-file actions share one slot; RecentFiles stores each one's full path as its data.
    for (QAction *act : recent->actions()) {
        QObject::connect(act, &QAction::triggered, window, &W::openRecentFile);
    }

    compareFileAct = action("compareFileAct", W::tr("С &файлом..."), QString(),
                            W::tr("Сравнить конфигурацию с файлом конфигурации"));
    compareFileAct->setEnabled(false);
    QObject::connect(compareFileAct, &QAction::triggered, window, &W::compareFile);

    compareControllerAct = action("compareControllerAct", W::tr("С &контроллером"), QString(),
                                  W::tr("Сравнить конфигурацию с конфигурацией контроллера"));
    compareControllerAct->setEnabled(false);
    QObject::connect(compareControllerAct, &QAction::triggered, window, &W::compareController);

    closeAct = action("closeAct", W::tr("&Закрыть..."), QString(), W::tr("Закрыть файл конфигурации устройства"));
    closeAct->setShortcuts(QKeySequence::Close);
    QObject::connect(closeAct, &QAction::triggered, window, &W::shut);

    exitAct = action("exitAct", W::tr("&Выход"), QString(), W::tr("Выйти из программы"));
    exitAct->setShortcuts(QKeySequence::Quit);
    // Exit only asks the window to close, the same as its close box, so both go through whatever
    // the window does on close.
    QObject::connect(exitAct, &QAction::triggered, window, &QWidget::close);

    readAct =
        action("readAct", W::tr("&Прочитать"), ":/images/db_read.png", W::tr("Прочитать конфигурацию из устройства"));
    readAct->setEnabled(false);
    QObject::connect(readAct, &QAction::triggered, window, &W::read);

    writeAct =
        action("writeAct", W::tr("&Записать"), ":/images/db_save.png", W::tr("Записать конфигурацию в устройство"));
    writeAct->setEnabled(false);
    QObject::connect(writeAct, &QAction::triggered, window, &W::write);

    loadAct = action("loadAct", W::tr("&Загрузить ПО"), ":/images/db_serv.png", W::tr("Обновить программу устройства"));
    loadAct->setEnabled(false);
    QObject::connect(loadAct, &QAction::triggered, window, &W::load);

    // Connect is never disabled: update() does not touch it.
    connectAct = action("connectAct", W::tr("Под&ключить…"), QString(),
                        W::tr("Выбрать один из подключенных к компьютеру контроллеров и подключиться к нему"));
    QObject::connect(connectAct, &QAction::triggered, window, &W::connectController);

    userAct = action("userAct", W::tr("&Пользовательский"), QString(), W::tr("Установить пользовательский режим"));
    userAct->setCheckable(true);
    // Triggering flips the check mark before the slot runs; the next update() sets it from
    // state.userLevel.
    QObject::connect(userAct, &QAction::triggered, window, &W::user);

    serviceAct = action("serviceAct", W::tr("&Сервис"), ":/images/db_serv.png", W::tr("Установить сервисный режим"));
    QObject::connect(serviceAct, &QAction::triggered, window, &W::service);

    aboutAct = action("aboutAct", W::tr("&О программе"), QString(), W::tr("Информация о версии программы"));
    QObject::connect(aboutAct, &QAction::triggered, window, &W::about);

    closeWinAct = action("closeWinAct", W::tr("Закрыть"), QString(), W::tr("Закрыть активное окно"));
    // The window-menu actions act on the child-window area directly, not through the main window.
    QObject::connect(closeWinAct, &QAction::triggered, mdi, &QMdiArea::closeActiveSubWindow);

    closeAllAct = action("closeAllAct", W::tr("Закрыть все"), QString(), W::tr("Закрыть все окна"));
    QObject::connect(closeAllAct, &QAction::triggered, mdi, &QMdiArea::closeAllSubWindows);

    tileAct = action("tileAct", W::tr("Развернуть"), QString(), W::tr("Развернуть все окна"));
    QObject::connect(tileAct, &QAction::triggered, mdi, &QMdiArea::tileSubWindows);

    cascadeAct = action("cascadeAct", W::tr("Каскадом"), QString(), W::tr("Каскад окон"));
    QObject::connect(cascadeAct, &QAction::triggered, mdi, &QMdiArea::cascadeSubWindows);
}

void MainActions::createMenus(TerminalWindow *window, RecentFiles *recent)
{
    // Each top-level menu is added to the bar in the order of the calls below and given an object
    // name.
    QMenuBar *bar = window->menuBar();
    auto menu = [bar](const char *name, const QString &title) {
        QMenu *created = bar->addMenu(title);
        created->setObjectName(name);
        return created;
    };

    fileMenu = menu("fileMenu", TerminalWindow::tr("&Файл"));
    fileMenu->addAction(newAct);
    fileMenu->addAction(openAct);
    fileMenu->addSeparator();
    fileMenu->addAction(saveAct);
    fileMenu->addAction(saveAsAct);
    fileMenu->addSeparator();
    compareMenu = fileMenu->addMenu(TerminalWindow::tr("С&равнить"));
    compareMenu->setObjectName("compareMenu");
    compareMenu->addAction(compareFileAct);
    compareMenu->addAction(compareControllerAct);
    // RecentFiles puts its own separator and its five actions here, between the comparisons and
    // close, hiding those with no file.
    recent->addTo(fileMenu);
    fileMenu->addSeparator();
    fileMenu->addAction(closeAct);
    fileMenu->addAction(exitAct);

    bar->addSeparator();
    taskMenu = menu("taskMenu", TerminalWindow::tr("&Задачи"));
    taskMenu->addAction(readAct);
    taskMenu->addAction(writeAct);
    taskMenu->addSeparator();
    taskMenu->addAction(loadAct);
    taskMenu->addSeparator();
    taskMenu->addAction(connectAct);

    bar->addSeparator();
    optionMenu = menu("optionMenu", TerminalWindow::tr("&Опции"));
    optionMenu->addAction(userAct);
    optionMenu->addAction(serviceAct);

    bar->addSeparator();
    windowMenu = menu("windowMenu", TerminalWindow::tr("Окно"));
    windowMenu->addAction(closeWinAct);
    windowMenu->addAction(closeAllAct);
    windowMenu->addSeparator();
    windowMenu->addAction(tileAct);
    windowMenu->addAction(cascadeAct);

    bar->addSeparator();
    helpMenu = menu("helpMenu", TerminalWindow::tr("&Справка"));
    helpMenu->addAction(aboutAct);
}

// Tool bars carry object names, as the menus do, so the main window can save and restore their
// layout by name.
void MainActions::createToolBars(TerminalWindow *window)
{
    fileToolBar = window->addToolBar(TerminalWindow::tr("Файл"));
    fileToolBar->setObjectName("fileToolBar");
    fileToolBar->addAction(newAct);
    fileToolBar->addAction(openAct);
    fileToolBar->addAction(saveAct);
    fileToolBar->addAction(saveAsAct);

    taskToolBar = window->addToolBar(TerminalWindow::tr("Задачи"));
    taskToolBar->setObjectName("taskToolBar");
    taskToolBar->addAction(readAct);
    taskToolBar->addAction(writeAct);
    // Read, write and load here are the same objects as in the Tasks menu, so update() enables or
    // disables them in both.
    taskToolBar->addAction(loadAct);
}
