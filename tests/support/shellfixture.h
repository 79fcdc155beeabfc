#pragma once

#include "cdevtree.h"
#include "clogedit.h"
#include "fakeclock.h"
#include "scriptedprompts.h"
#include "terminalwindow.h"
#include "tthread.h"
#include "virtualcontroller.h"
#include "workerrig.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDockWidget>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <QtTest>
#include <memory>

// Header only, for the areas with windows (shell, e2e).
// The main window on a virtual controller in simulated time, its dialogs answered by a script and
// its settings kept in a temporary folder.
class ShellFixture
{
public:
    // Once per test program, before any window exists.
    void initSettings()
    {
        QVERIFY(settingsDir.isValid());
        QCoreApplication::setOrganizationName("OOO NPF KORA");
        QCoreApplication::setApplicationName("Terminal T-530A");
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    }

    TerminalWindow *start(bool plugged, const VirtualOptions &options = {})
    {
        Q_ASSERT(!window);
        QSettings().setValue("recentFileList", recentFiles);
        prompts = ScriptedPrompts();
        clock = std::make_unique<FakeClock>();
        device = std::make_unique<VirtualController>(*clock, options);
        if (!plugged) {
            device->unplug();
        }
        window = new TerminalWindow(device.get(), clock.get());
        window->setPrompts(&prompts);
        settle();
        return window;
    }

    void stop()
    {
        delete window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        device.reset();
        clock.reset();
        recentFiles.clear();
    }

    // Lets the worker finish what it was asked and delivers its signals.
    void settle()
    {
        QCoreApplication::processEvents();
        window->worker()->wait();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QAction *action(const char *name) const { return window->findChild<QAction *>(name); }
    QMdiArea *mdi() const { return window->findChild<QMdiArea *>("mdiArea"); }
    CDevTree *tree() const { return window->findChild<CDevTree *>("devTree"); }
    QDockWidget *treeDock() const { return window->findChild<QDockWidget *>("treeDock"); }
    QString status() const { return window->statusBar()->currentMessage(); }

    QStringList logLines() const
    {
        QStringList lines = window->findChild<CLogEdit *>("logEdit")->toPlainText().split('\n', Qt::SkipEmptyParts);
        // Without the time of day.
        for (QString &line : lines) {
            line = line.mid(line.indexOf("-> ") + 3);
        }
        return lines;
    }

    // The window names of the tree's items in order, one per item.
    QStringList treeNames() const
    {
        QStringList names;
        if (CDevTree *devTree = tree()) {
            for (QTreeWidgetItemIterator it(devTree); *it; ++it) {
                names << CDevTree::windowName(*it);
            }
        }
        return names;
    }

    QTreeWidgetItem *treeItem(const QString &name) const
    {
        for (QTreeWidgetItemIterator it(tree()); *it; ++it) {
            if (CDevTree::windowName(*it) == name) {
                return *it;
            }
        }
        return nullptr;
    }

    // Activates a tree item as a double click or Enter would.
    void activate(const QString &name)
    {
        QTreeWidgetItem *item = treeItem(name);
        QVERIFY2(item, qPrintable(name));
        emit tree()->itemActivated(item, 0);
    }

    QWidget *childWindow(const QString &title) const
    {
        for (QMdiSubWindow *sub : mdi()->subWindowList()) {
            if (sub->widget() && sub->widget()->windowTitle() == title) {
                return sub->widget();
            }
        }
        return nullptr;
    }

    // A new configuration through the dialog: model 1 is T-530LT, 2 is T-530NT.
    void createConfiguration(int model)
    {
        prompts.onDialog = [model](QDialog *dialog) {
            dialog->findChild<QComboBox *>("boxModel")->setCurrentIndex(model - 1);
            dialog->findChild<QPushButton *>("bSet")->click();
            return dialog->result();
        };
        window->create();
        prompts.onDialog = nullptr;
    }

    // Types a service code into the service dialog and presses "Ввод".
    void enterServiceCode(const QString &code)
    {
        prompts.onDialog = [code](QDialog *dialog) {
            dialog->findChild<QLineEdit *>("eCode")->setText(code);
            dialog->findChild<QPushButton *>("bSet")->click();
            return dialog->result();
        };
        window->service();
        prompts.onDialog = nullptr;
    }

    // Fires a window's running timer of that name now instead of waiting for it.
    static void fireTimer(QObject *owner, const QString &name)
    {
        QVERIFY2(WorkerRig::fire(owner, name), qPrintable(name));
    }

    QTemporaryDir settingsDir;
    // The recent-file list the window finds at start.
    QStringList recentFiles;
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<VirtualController> device;
    QPointer<TerminalWindow> window;
    ScriptedPrompts prompts;
};
