/*
 * Qt Test cases for TerminalWindow check its starting state, the actions, menus and tool bars it
 * builds, the recent-file list it keeps in QSettings, and its log dock, which puts the newest line
 * first and copies each line to standard error. They also cover the connection state and the
 * report timer, driven directly through conn and reportTmr or through the worker thread, and the
 * MDI child windows: about, the window menu and Ctrl+W. Each test builds its own window through
 * makeWindow, and cleanup runs after every test function, so checks never depend on the window of
 * an earlier test. The last tests cover closing, including the order in which child windows and
 * the worker are destroyed.
 */
#include "shellfixture.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>
#include <QToolBar>
#include <QtTest>
#include <memory>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
// A child window that will not close, like a loader in the middle of a transfer.
class StubbornWindow : public QWidget
{
protected:
    // Ignoring the event keeps the widget open, so closing it through the MDI area fails and
    // QWidget::close on the main window returns false.
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

// Visible actions of a menu or tool bar: object names, "|" for a separator, menu titles for submenus.
QString layoutOf(const QList<QAction *> &actions)
{
    // Hidden actions are skipped, so hidden recent-file entries and their hidden separator leave
    // no trace; for example, a file menu with no recent files yields "newAct openAct | saveAct
    // saveAsAct | С&равнить | closeAct exitAct".
    QStringList parts;
    for (const QAction *act : actions) {
        if (!act->isVisible()) {
            continue;
        }
        if (act->isSeparator()) {
            parts << "|";
        } else if (act->menu()) {
            parts << act->menu()->title();
        } else {
            parts << act->objectName();
        }
    }
    // Parts are joined by single spaces, so a separator shows as " | " between names.
    return parts.join(' ');
}
} // namespace

// Each private slot is one test function; QtTest runs them in declaration order, with each *_data
// slot feeding rows to the test of the same name.
class TestTerminalWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void windowAtStart();
    void actionsAtStart_data();
    void actionsAtStart();
    void menusAndToolBars();
    void logComesBackFromTheWindowMenu();
    void windowMenuListsTheOpenWindows();
    void ctrlWClosesTheConfiguration_data();
    void ctrlWClosesTheConfiguration();

    void recentFilesDropTheOldest();
    void recentFileMovesToFront();
    void recentFilesShownAtStart();

    void logPutsNewestFirst();
    void logCopiesLinesToStandardError();
    void threadMessagesReachTheLog();

    void connectingEnablesReadOnly();
    void disconnectingStopsTheReportTimer();
    void reportTimerFollowsTheThread();
    void registeredReportStartsTheTimer();
    void hotPlugAsksTheThreadToLook();

    void aboutOpensOnce();
    void aboutClosesOnItsButton();
    void unknownWindowOpensNothing();
    void userActionStaysCheckedAtUserLevel();
    void openAsksForAConfigurationFile();

    void closeKeptWhileAChildRefuses();
    void closeStopsTheThread();
    void closedWindowsGoBeforeTheWorker();

private:
    // The window on an unplugged controller, with its start-up check done.
    TerminalWindow *makeWindow(bool plugged = false) { return fx.start(plugged); }
    void settle() { fx.settle(); }
    // Q_ASSERT only fires in debug builds; in release a wrong name returns null, and the caller's
    // dereference crashes instead of failing cleanly.
    QAction *action(const char *name) const
    {
        QAction *act = fx.action(name);
        Q_ASSERT(act);
        return act;
    }
    // The log's lines with their times of day.
    QStringList logLines() const
    {
        // SkipEmptyParts drops the empty part a trailing newline would leave, so the count equals
        // the number of logged lines.
        return fx.window->findChild<CLogEdit *>("logEdit")->toPlainText().split('\n', Qt::SkipEmptyParts);
    }

    ShellFixture fx;
    // These references alias the fixture's members; window is a QPointer, so it turns null once
    // the window is deleted, which the closing tests check through window.isNull().
    QPointer<TerminalWindow> &window = fx.window;
    ScriptedPrompts &prompts = fx.prompts;
};

void TestTerminalWindow::initTestCase()
{
    // initTestCase runs once before the first test function.
    fx.initSettings();
}

// Runs after every test function and after every data row, so each test starts with no window left
// over.
void TestTerminalWindow::cleanup()
{
    fx.stop();
}

void TestTerminalWindow::windowAtStart()
{
    makeWindow();
    // The title carries the mark of unsaved changes, which dialogs leave out.
    QCOMPARE(window->windowTitle(), QString("Терминал контроллеров системы Т-530А[*]"));
    QCOMPARE(Prompts::titleOf(window), QString("Терминал контроллеров системы Т-530А"));
    QVERIFY(!window->isWindowModified());
    QVERIFY(!window->windowIcon().isNull());
    QCOMPARE(window->minimumSize(), QSize(150, 200));
    QCOMPARE(window->size(), QSize(800, 600));
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(qobject_cast<QMdiArea *>(window->centralWidget()));
    // Level 1 is the level the user action keeps in userActionStaysCheckedAtUserLevel.
    QCOMPARE(window->accessLevel(), quint8(1));
    QVERIFY(!window->isConnected());
    QVERIFY(!window->hasConfiguration());
    QVERIFY(!window->reportTimer().isActive());

    // Exactly one dock is expected, so docks.first() is the log dock.
    const QList<QDockWidget *> docks = window->findChildren<QDockWidget *>();
    QCOMPARE(docks.size(), 1);
    QDockWidget *logDock = docks.first();
    QCOMPARE(logDock->windowTitle(), QString("Лог программы"));
    QCOMPARE(logDock->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    QCOMPARE(window->dockWidgetArea(logDock), Qt::BottomDockWidgetArea);
    auto *logEdit = qobject_cast<CLogEdit *>(logDock->widget());
    QVERIFY(logEdit);
    QVERIFY(logEdit->isReadOnly());
    QCOMPARE(logEdit->sizeHint().height(), 80);

    // No controller: the status bar says so until one is found.
    auto *state = window->statusBar()->findChild<QLabel *>("connectionState");
    QVERIFY(state && !state->isHidden());
    QCOMPARE(state->text(), QString("Контроллер не подключен"));
    // conn switches the label in both directions; it is not a one-way "found" message.
    window->conn(true);
    QCOMPARE(state->text(), QString("Контроллер подключен"));
    window->conn(false);
    QCOMPARE(state->text(), QString("Контроллер не подключен"));
}

void TestTerminalWindow::logComesBackFromTheWindowMenu()
{
    makeWindow();
    window->show();
    auto *logDock = window->findChild<QDockWidget *>("logDock");
    // Closing a dock widget only hides it, so the same dock can be shown again by the menu action.
    logDock->close();
    QVERIFY(!logDock->isVisible());
    QAction *showLog = action("logDockAct");
    QCOMPARE(showLog->text(), QString("Лог программы"));
    QVERIFY(window->findChild<QMenu *>("windowMenu")->actions().contains(showLog));
    showLog->trigger();
    QVERIFY(logDock->isVisible());
}

void TestTerminalWindow::windowMenuListsTheOpenWindows()
{
    makeWindow();
    fx.createConfiguration(1);
    window->show();
    auto *menu = window->findChild<QMenu *>("windowMenu");
    // Only checkable entries without an object name are counted: the fixed window-menu actions all
    // have names, so this keeps just the per-window entries, with "* " marking the checked
    // (active) one.
    const auto listed = [menu] {
        QStringList texts;
        for (const QAction *entry : menu->actions()) {
            if (entry->isCheckable() && entry->objectName().isEmpty())
                texts << (entry->isChecked() ? "* " : "") + entry->text();
        }
        return texts;
    };
    // Emitting aboutToShow rebuilds the menu's entries without popping the menu up.
    emit menu->aboutToShow();
    QCOMPARE(listed(), QStringList());

    fx.activate("Сеть - Коммутатор");
    fx.activate("Регистратор");
    // Made anew at every opening: no window is listed twice.
    emit menu->aboutToShow();
    emit menu->aboutToShow();
    // Entries are numbered in list order with an & mnemonic; "Регистратор" was activated last, so
    // it alone carries the check mark.
    QCOMPARE(listed(), QStringList({"&1 Сеть - Коммутатор", "* &2 Регистратор"}));

    // Triggering the entry by its text must activate that subwindow, as the next comparison
    // checks.
    for (QAction *entry : menu->actions()) {
        if (entry->text() == "&1 Сеть - Коммутатор")
            entry->trigger();
    }
    QCOMPARE(fx.mdi()->activeSubWindow()->widget()->windowTitle(), QString("Сеть - Коммутатор"));
}

void TestTerminalWindow::ctrlWClosesTheConfiguration_data()
{
    QTest::addColumn<bool>("childWindow");
    QTest::newRow("no child window") << false;
    QTest::newRow("a child window active") << true;
}

void TestTerminalWindow::ctrlWClosesTheConfiguration()
{
    QFETCH(bool, childWindow);
    // Two owners of the key would leave it to neither, with a warning.
    QTest::failOnWarning(QRegularExpression("Ambiguous"));
    makeWindow();
    fx.createConfiguration(1);
    window->show();
    // Shortcuts are only delivered to an active window, so the key sequence would otherwise be
    // lost.
    QVERIFY(QTest::qWaitForWindowActive(window));
    QWidget *target = window;
    if (childWindow) {
        fx.activate("Информация");
        target = fx.childWindow("Информация");
        QVERIFY(target);
        // With focus inside the MDI child, the row checks that the shortcut still reaches the main
        // window's action from a child.
        target->setFocus();
    }
    // QKeySequence::Close is the platform's standard close binding, the same one closeAct carries
    // in actionsAtStart.
    QTest::keySequence(target, QKeySequence(QKeySequence::Close));
    QVERIFY(!window->hasConfiguration());
    QVERIFY(window->findChild<QMdiArea *>("mdiArea")->subWindowList().isEmpty());
}

void TestTerminalWindow::actionsAtStart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("icon");
    // Standard keys are stored as int and cast back to QKeySequence::StandardKey when the row is
    // checked.
    QTest::addColumn<int>("shortcut");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("checkable");

    // UnknownKey marks a row whose action must have no shortcut at all.
    const int none = QKeySequence::UnknownKey;
    QTest::newRow("new") << "newAct"
                         << "&Создать"
                         << "page.png" << int(QKeySequence::New) << "Cоздать файл конфигурации устройства" << true
                         << false;
    QTest::newRow("open") << "openAct"
                          << "&Открыть"
                          << "open.png" << int(QKeySequence::Open) << "Открыть файл конфигурации устройства" << true
                          << false;
    QTest::newRow("save") << "saveAct"
                          << "&Сохранить"
                          << "save.png" << int(QKeySequence::Save) << "Сохранить файл конфигурации устройства" << false
                          << false;
    QTest::newRow("save as") << "saveAsAct"
                             << "&Сохранить как"
                             << "save_as.png" << int(QKeySequence::SaveAs)
                             << "Сохранить файл конфигурации устройства как..." << false << false;
    QTest::newRow("close") << "closeAct"
                           << "&Закрыть..."
                           << "" << int(QKeySequence::Close) << "Закрыть файл конфигурации устройства" << true << false;
    QTest::newRow("exit") << "exitAct"
                          << "&Выход"
                          << "" << int(QKeySequence::Quit) << "Выйти из программы" << true << false;
    QTest::newRow("read") << "readAct"
                          << "&Прочитать"
                          << "db_read.png" << none << "Прочитать конфигурацию из устройства" << false << false;
    QTest::newRow("write") << "writeAct"
                           << "&Записать"
                           << "db_save.png" << none << "Записать конфигурацию в устройство" << false << false;
    QTest::newRow("load") << "loadAct"
                          << "&Загрузить ПО"
                          << "db_serv.png" << none << "Обновить программу устройства" << false << false;
    QTest::newRow("user") << "userAct"
                          << "&Пользовательский"
                          << "" << none << "Установить пользовательский режим" << true << true;
    QTest::newRow("service") << "serviceAct"
                             << "&Сервис"
                             << "db_serv.png" << none << "Установить сервисный режим" << true << false;
    QTest::newRow("about") << "aboutAct"
                           << "&О программе"
                           << "" << none << "Информация о версии программы" << true << false;
    QTest::newRow("close window") << "closeWinAct"
                                  << "Закрыть"
                                  << "" << none << "Закрыть активное окно" << true << false;
    QTest::newRow("close all") << "closeAllAct"
                               << "Закрыть все"
                               << "" << none << "Закрыть все окна" << true << false;
    QTest::newRow("tile") << "tileAct"
                          << "Развернуть"
                          << "" << none << "Развернуть все окна" << true << false;
    QTest::newRow("cascade") << "cascadeAct"
                             << "Каскадом"
                             << "" << none << "Каскад окон" << true << false;
}

void TestTerminalWindow::actionsAtStart()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, icon);
    QFETCH(int, shortcut);
    QFETCH(QString, tip);
    QFETCH(bool, enabled);
    QFETCH(bool, checkable);

    makeWindow();
    // toLatin1 gives a QByteArray temporary whose data stays valid for the whole call.
    QAction *act = action(name.toLatin1());
    QCOMPARE(act->text(), text);
    QCOMPARE(act->statusTip(), tip);
    QCOMPARE(act->isEnabled(), enabled);
    QCOMPARE(act->isCheckable(), checkable);
    QVERIFY(!act->isChecked());
    // keyBindings can return several sequences for one standard key on some platforms, so the
    // whole list is compared, and an empty list stands for "no shortcut".
    const QList<QKeySequence> keys = shortcut == QKeySequence::UnknownKey
                                         ? QList<QKeySequence>()
                                         : QKeySequence::keyBindings(QKeySequence::StandardKey(shortcut));
    QCOMPARE(act->shortcuts(), keys);
    if (icon.isEmpty()) {
        QVERIFY(act->icon().isNull());
    } else {
        // QIcon has no equality, so both icons are rendered at 24 pixels and compared as images;
        // the null check on the expected image stops a missing resource from passing as two null
        // images.
        const QImage expected = QIcon(":/images/" + icon).pixmap(24).toImage();
        QVERIFY(!expected.isNull());
        QCOMPARE(act->icon().pixmap(24).toImage(), expected);
    }
}

void TestTerminalWindow::menusAndToolBars()
{
    makeWindow();
    // Every menu-bar entry is a submenu, so layoutOf lists their titles with the separators
    // between them.
    QCOMPARE(layoutOf(window->menuBar()->actions()), QString("&Файл | &Задачи | &Опции | Окно | &Справка"));

    QStringList menus;
    // The menu layouts are collected in menu-bar order, which fixes the order of the expected list
    // below.
    for (const QAction *entry : window->menuBar()->actions()) {
        if (entry->menu()) {
            menus << layoutOf(entry->menu()->actions());
        }
    }
    // With no recent files the recent-file separator stays hidden.
    QCOMPARE(menus, QStringList({"newAct openAct | saveAct saveAsAct | С&равнить | closeAct exitAct",
                                 "readAct writeAct | loadAct | connectAct", "userAct serviceAct",
                                 "closeWinAct closeAllAct | tileAct cascadeAct | logDockAct", "aboutAct"}));

    const QList<QToolBar *> bars = window->findChildren<QToolBar *>();
    // The test expects the file bar first and the task bar second in the order findChildren
    // returns them.
    QCOMPARE(bars.size(), 2);
    QCOMPARE(bars[0]->windowTitle(), QString("Файл"));
    QCOMPARE(layoutOf(bars[0]->actions()), QString("newAct openAct saveAct saveAsAct"));
    QCOMPARE(bars[1]->windowTitle(), QString("Задачи"));
    QCOMPARE(layoutOf(bars[1]->actions()), QString("readAct writeAct loadAct"));
}

void TestTerminalWindow::recentFilesDropTheOldest()
{
    makeWindow();
    const QString dir = fx.settingsDir.path();
    // Six files are set but the list keeps five: c1 is the oldest and is dropped, leaving c6 down
    // to c2.
    for (int i = 1; i <= 6; ++i) {
        window->setCurrentFile(QString("%1/c%2.mcd").arg(dir).arg(i));
    }
    const QStringList expected{dir + "/c6.mcd", dir + "/c5.mcd", dir + "/c4.mcd", dir + "/c3.mcd", dir + "/c2.mcd"};
    QCOMPARE(QSettings().value("recentFileList").toStringList(), expected);
    for (int i = 0; i < 5; ++i) {
        QAction *act = action(QString("recentFileAct%1").arg(i + 1).toLatin1());
        QVERIFY(act->isVisible());
        // The text is "&index basename": for i = 0 it is "&1 c6.mcd", for i = 4 "&5 c2.mcd", while
        // data keeps the full path.
        QCOMPARE(act->text(), QString("&%1 c%2.mcd").arg(i + 1).arg(6 - i));
        QCOMPARE(act->data().toString(), expected[i]);
    }
    // The window's file path follows the file set last.
    QCOMPARE(window->windowFilePath(), dir + "/c6.mcd");
}

void TestTerminalWindow::recentFileMovesToFront()
{
    makeWindow();
    window->setCurrentFile("/data/a.mcd");
    window->setCurrentFile("/data/b.mcd");
    window->setCurrentFile("/data/c.mcd");
    // Setting a.mcd again moves it to the front instead of adding a duplicate, so three entries
    // remain: a, c, b.
    window->setCurrentFile("/data/a.mcd");
    QCOMPARE(QSettings().value("recentFileList").toStringList(),
             QStringList({"/data/a.mcd", "/data/c.mcd", "/data/b.mcd"}));

    auto *fileMenu = window->findChild<QMenu *>("fileMenu");
    // With recent files present, the entries and the separator after them become visible between
    // "С&равнить" and closeAct.
    QCOMPARE(layoutOf(fileMenu->actions()), QString("newAct openAct | saveAct saveAsAct | С&равнить | recentFileAct1 "
                                                    "recentFileAct2 recentFileAct3 | closeAct exitAct"));
    QCOMPARE(action("recentFileAct1")->text(), QString("&1 a.mcd"));
    QCOMPARE(action("recentFileAct3")->text(), QString("&3 b.mcd"));
}

void TestTerminalWindow::recentFilesShownAtStart()
{
    // The list is given before makeWindow, so the entries must already be filled in when the
    // window starts.
    fx.recentFiles = {"/data/x.mcd", "/data/y.mcd"};
    makeWindow();
    QVERIFY(action("recentFileAct1")->isVisible());
    QCOMPARE(action("recentFileAct2")->text(), QString("&2 y.mcd"));
    QCOMPARE(action("recentFileAct2")->data().toString(), QString("/data/y.mcd"));
    QVERIFY(!action("recentFileAct3")->isVisible());
}

void TestTerminalWindow::logPutsNewestFirst()
{
    makeWindow();
    window->log("первая строка");
    QCOMPARE(logLines().size(), 1);
    // mes is emitted as a signal here, yet its line lands in the same log as a direct log call.
    emit window->mes("вторая строка");
    const QStringList lines = logLines();
    QCOMPARE(lines.size(), 2);
    // Each line is "hh:mm:ss-> text", and the line added last is at index 0.
    const QRegularExpression second("^\\d\\d:\\d\\d:\\d\\d-> вторая строка$");
    const QRegularExpression first("^\\d\\d:\\d\\d:\\d\\d-> первая строка$");
    QVERIFY2(second.match(lines[0]).hasMatch(), qPrintable(lines[0]));
    QVERIFY2(first.match(lines[1]).hasMatch(), qPrintable(lines[1]));
}

void TestTerminalWindow::logCopiesLinesToStandardError()
{
#ifdef Q_OS_UNIX
    makeWindow();
    QTemporaryFile capture;
    QVERIFY(capture.open());
    // Flushing first keeps earlier buffered output out of the capture, and dup keeps the original
    // descriptor so stderr can be restored afterwards.
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(capture.handle(), STDERR_FILENO);
    window->log("Контроллер найден");
    // The second flush pushes the logged line into the file before stderr is switched back.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);

    // Writes through the duplicated descriptor moved the shared file offset, so the file is
    // rewound before reading; the pattern's "\n$" demands exactly one line.
    capture.seek(0);
    const QString written = QString::fromUtf8(capture.readAll());
    QVERIFY2(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d-> Контроллер найден\n$").match(written).hasMatch(),
             qPrintable(written));
#else
    QSKIP("needs POSIX file descriptors");
#endif
}

void TestTerminalWindow::threadMessagesReachTheLog()
{
    // true gives a plugged controller, so the start-up check finds it and its message reaches the
    // log.
    makeWindow(true);
    QVERIFY(window->isConnected());
    QVERIFY(logLines().join('\n').contains("-> Контроллер KORA T-530A подключен к шине USB"));
}

void TestTerminalWindow::connectingEnablesReadOnly()
{
    makeWindow();
    window->conn(true);
    QVERIFY(window->isConnected());
    QVERIFY(action("readAct")->isEnabled());
    QVERIFY(!action("writeAct")->isEnabled());
    QVERIFY(!action("loadAct")->isEnabled());
}

void TestTerminalWindow::disconnectingStopsTheReportTimer()
{
    makeWindow();
    window->conn(true);
    // The timer is started first so that conn(false) is seen stopping it.
    window->reportTmr(true);
    window->conn(false);
    QVERIFY(!window->isConnected());
    QVERIFY(!action("readAct")->isEnabled());
    QVERIFY(!action("writeAct")->isEnabled());
    QVERIFY(!window->reportTimer().isActive());
}

void TestTerminalWindow::reportTimerFollowsTheThread()
{
    makeWindow();
    window->reportTmr(true);
    QVERIFY(window->reportTimer().isActive());
    // One report per second, repeating until reportTmr(false).
    QCOMPARE(window->reportTimer().interval(), 1000);
    QVERIFY(!window->reportTimer().isSingleShot());
    window->reportTmr(false);
    QVERIFY(!window->reportTimer().isActive());
}

void TestTerminalWindow::registeredReportStartsTheTimer()
{
    makeWindow(true);
    QVERIFY(window->isConnected());
    // The timer is checked only after settle(), because the worker's answer arrives afterwards
    // rather than inside addReport.
    window->worker()->addReport(0, 0);
    settle();
    QVERIFY(window->reportTimer().isActive());
}

void TestTerminalWindow::hotPlugAsksTheThreadToLook()
{
    makeWindow();
    QVERIFY(!window->isConnected());
    // Plugging and unplugging each need settle() before the connection state follows.
    fx.device->plug();
    settle();
    QVERIFY(window->isConnected());
    fx.device->unplug();
    settle();
    QVERIFY(!window->isConnected());
    QVERIFY(!action("readAct")->isEnabled());
}

void TestTerminalWindow::aboutOpensOnce()
{
    makeWindow();
    auto *mdi = window->findChild<QMdiArea *>("mdiArea");
    window->about();
    // A second call must not add a second about window.
    window->about();
    QCOMPARE(mdi->subWindowList().size(), 1);
    QMdiSubWindow *sub = mdi->subWindowList().first();
    // QCOMPARE on two const char* values compares the strings, not the pointers.
    QCOMPARE(sub->widget()->metaObject()->className(), "WAbout");
    QCOMPARE(sub->widget()->windowTitle(), QString("О программе"));
    QCOMPARE(sub->widget()->findChild<QLabel *>("labVersion")->text(), QString("Версия:1.4"));

    // A second request raises the open window instead of opening another.
    auto *other = mdi->addSubWindow(new QWidget);
    other->show();
    // Another window is made active so that raising the about window is visible as a change of the
    // active subwindow.
    mdi->setActiveSubWindow(other);
    action("aboutAct")->trigger();
    QCOMPARE(mdi->subWindowList().size(), 2);
    QCOMPARE(mdi->activeSubWindow(), sub);
}

void TestTerminalWindow::aboutClosesOnItsButton()
{
    makeWindow();
    auto *mdi = window->findChild<QMdiArea *>("mdiArea");
    window->about();
    QPointer<QWidget> about = mdi->subWindowList().first()->widget();
    QTest::mouseClick(about->findChild<QPushButton *>("bClose"), Qt::LeftButton);
    // Pending deferred deletions are run here, so the QPointer turns null only if the button
    // really destroyed the widget.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(mdi->subWindowList().isEmpty());
    QVERIFY(about.isNull());
    // Closed means gone: it opens afresh.
    window->about();
    QCOMPARE(mdi->subWindowList().size(), 1);
}

void TestTerminalWindow::unknownWindowOpensNothing()
{
    makeWindow();
    // Neither openWin nor closeWin with this name may leave a subwindow behind.
    window->openWin("Сеть");
    window->closeWin("Сеть", true);
    QVERIFY(window->findChild<QMdiArea *>("mdiArea")->subWindowList().isEmpty());
}

void TestTerminalWindow::userActionStaysCheckedAtUserLevel()
{
    makeWindow();
    window->about();
    QAction *user = action("userAct");
    user->trigger();
    QVERIFY(user->isChecked());
    // A second trigger does not uncheck the action; it stays checked and the level stays at 1.
    user->trigger();
    QVERIFY(user->isChecked());
    QCOMPARE(window->accessLevel(), quint8(1));
    // Changing to user level leaves the open about window in place.
    QCOMPARE(window->findChild<QMdiArea *>("mdiArea")->subWindowList().size(), 1);
}

void TestTerminalWindow::openAsksForAConfigurationFile()
{
    makeWindow();
    action("openAct")->trigger();
    // prompts records the file dialog instead of showing one, so its caption and filter can be
    // checked.
    QCOMPARE(prompts.fileDialogs.size(), 1);
    QCOMPARE(prompts.fileDialogs[0].caption, QString("Открыть файл"));
    QCOMPARE(prompts.fileDialogs[0].filter, QString("файл конфигурации (*.mcd);;Все файлы (*.*)"));
    // Nothing loaded, so nothing to confirm; a cancelled dialog changes nothing.
    QVERIFY(prompts.questions.isEmpty());
    QVERIFY(!window->hasConfiguration());
}

void TestTerminalWindow::closeKeptWhileAChildRefuses()
{
    makeWindow();
    auto *mdi = window->findChild<QMdiArea *>("mdiArea");
    window->about();
    mdi->addSubWindow(new StubbornWindow)->show();

    // The about window closes but the stubborn one refuses, so close returns false and exactly one
    // subwindow remains.
    QVERIFY(!window->close());
    // Running deferred deletions proves the window was not scheduled for deletion despite
    // WA_DeleteOnClose.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window.isNull());
    QCOMPARE(mdi->subWindowList().size(), 1);

    // The thread still serves requests and the log still listens.
    fx.device->plug();
    settle();
    QVERIFY(window->isConnected());
    window->log("ещё работает");
    QVERIFY(logLines().first().endsWith("-> ещё работает"));
}

void TestTerminalWindow::closeStopsTheThread()
{
    makeWindow(true);
    window->about();
    TThread *worker = window->worker();
    // With only the about window open, every child accepts closing, so close succeeds.
    QVERIFY(window->close());
    QVERIFY(!worker->isRunning());
    // A request after closing is not served: the thread has been stopped for good.
    worker->checkDev();
    QVERIFY(!worker->isRunning());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());
}

// A statistics window asks the worker to stop its reports as it goes: it must go before the worker,
// also when it was closed and its deletion still waits in the event queue.
void TestTerminalWindow::closedWindowsGoBeforeTheWorker()
{
    makeWindow(true);
    fx.createConfiguration(1);
    fx.activate("Статистика - IP Канал 1");
    QPointer<QWidget> report = fx.childWindow("Статистика - IP Канал 1");
    QVERIFY(report);
    bool reportOutlivedTheWorker = false;
    // The lambda captures by reference and records, at the moment the worker is destroyed, whether
    // the report window still exists.
    connect(window->worker(), &QObject::destroyed, this, [&] { reportOutlivedTheWorker = !report.isNull(); });
    QVERIFY(window->close());
    // The window is deleted right away rather than through the event queue, so any report deletion
    // still pending must be completed by the window itself before the worker goes.
    delete window.data();
    QVERIFY(!reportOutlivedTheWorker);
    QVERIFY(report.isNull());
}

// QTEST_MAIN creates the application object and runs every test slot; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestTerminalWindow)
#include "tst_terminalwindow.moc"
