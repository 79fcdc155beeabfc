#pragma once

#include "fakeclock.h"
#include "faultybackend.h"
#include "scriptedprompts.h"
#include "terminalwindow.h"
#include "tthread.h"
#include "virtualcontroller.h"
#include "workerrig.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

// The main window on a virtual controller in simulated time, behind a seeded fault wrapper that is
// quiet until asked. The controller outlives the windows: after a quit the next window finds it as
// it was, as a technician who starts the program again finds the unit on the bench.
class WorkflowRig
{
public:
    explicit WorkflowRig(quint32 seed)
        : device(std::make_unique<VirtualController>(clock)), faulty(*device, clock, seed)
    {}
    ~WorkflowRig() { stopWindow(); }

    static void initSettings(const QTemporaryDir &settingsDir)
    {
        QCoreApplication::setOrganizationName("OOO NPF KORA");
        QCoreApplication::setApplicationName("Terminal T-530A");
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    }

    void startWindow()
    {
        prompts = ScriptedPrompts();
        window = new TerminalWindow(&faulty, &clock);
        window->setPrompts(&prompts);
        window->show();
        settle();
    }

    void stopWindow()
    {
        if (window) {
            delete window.data();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Lets the worker finish what it was asked and delivers its signals; false when it is still busy
    // after ten seconds, which no job of the simulated controller needs.
    bool settle()
    {
        QCoreApplication::processEvents();
        if (window && !window->worker()->wait(QDeadlineTimer(10000))) {
            return false;
        }
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return true;
    }

    QMdiArea *mdi() const { return window->findChild<QMdiArea *>("mdiArea"); }
    QString status() const { return window->statusBar()->currentMessage(); }

    QWidget *childWindow(const QString &title) const
    {
        for (QMdiSubWindow *sub : mdi()->subWindowList()) {
            if (sub->widget() && sub->widget()->windowTitle() == title) {
                return sub->widget();
            }
        }
        return nullptr;
    }

    QStringList openTitles() const
    {
        QStringList titles;
        for (QMdiSubWindow *sub : mdi()->subWindowList()) {
            if (sub->widget()) {
                titles << sub->widget()->windowTitle();
            }
        }
        return titles;
    }

    // Answers the new-configuration dialog with a model: 1 is T-530LT, 2 is T-530NT.
    void answerCreate(int model)
    {
        prompts.onDialog = [model](QDialog *dialog) {
            if (auto *box = dialog->findChild<QComboBox *>("boxModel")) {
                box->setCurrentIndex(model - 1);
                dialog->findChild<QPushButton *>("bSet")->click();
            }
            return dialog->result();
        };
    }

    // Answers the service dialog with a code.
    void answerService(const QString &code)
    {
        prompts.onDialog = [code](QDialog *dialog) {
            if (auto *edit = dialog->findChild<QLineEdit *>("eCode")) {
                edit->setText(code);
                dialog->findChild<QPushButton *>("bSet")->click();
            }
            return dialog->result();
        };
    }

    // Whatever a step scripted and did not use is not left for the next one.
    void forgetScript()
    {
        prompts.answers.clear();
        prompts.choices.clear();
        prompts.fileNames.clear();
        prompts.chosenFilters.clear();
        prompts.onDialog = nullptr;
    }

    FakeClock clock;
    std::unique_ptr<VirtualController> device;
    FaultyBackend faulty;
    QPointer<TerminalWindow> window;
    ScriptedPrompts prompts;
};
