// Seeded workflow soak: random sequences of what a technician does through the real main window on
// the virtual controller, first on a clean link, then behind transport faults. After each step it
// checks what must hold whatever the step was:
// - the image changes only where the step may change it (a kept window's bytes, the identifiers of
//   the information window, everything for read, open and create);
// - a window the step did not touch keeps its bytes in the working copy, and a window closed without
//   keeping leaves the image's bytes behind;
// - a saved file holds the image; the title's mark says whether the image differs from what was
//   last kept in a file or written to the controller;
// - no step holds the GUI thread for more than a second.
// It runs for a time budget (T530_SOAK_SECONDS, default 50) from a fixed seed (T530_SOAK_SEED),
// prints its figures, and on a failure the seed and the steps that led to it.
#include "blockview.h"
#include "cdevtree.h"
#include "clogedit.h"
#include "configuration.h"
#include "mcdfile.h"
#include "tthread.h"
#include "windowcatalog.h"
#include "workflowrig.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDial>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <cstring>
#include <functional>
#include <map>

namespace {

constexpr int MaxStepMs = 1000;
constexpr int KeptFrom = TDev::DeviceCheckOffset;

int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

QByteArray bytesOf(const TDev *dev)
{
    return dev ? QByteArray(reinterpret_cast<const char *>(dev->bytes), TDev::Size) : QByteArray();
}

// What a step may do to the image.
struct Allowed
{
    enum Scope { Nothing, Ranges, Anything } scope = Nothing;
    QList<BlockView::Range> ranges;
};

struct Figures
{
    int steps = 0;
    int windowsOpened = 0;
    int kept = 0;
    int dropped = 0;
    int saves = 0;
    int reads = 0;
    int readsFailed = 0;
    int writes = 0;
    int writesFailed = 0;
    int quits = 0;
    int quitsRefused = 0;
    int streams = 0;
    int reconnects = 0;
    int faults = 0;
    qint64 longestStepMs = 0;
    std::map<QString, int> byKind;
};

} // namespace

class TestWorkflowSoak : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(settingsDir.isValid());
        QVERIFY(files.isValid());
        WorkflowRig::initSettings(settingsDir);
    }

    void soak();

private:
    using Step = std::function<void()>;

    // The rig and what the soak knows of the program.
    void checkAfter(const QString &step, const QByteArray &imageBefore,
                    const std::map<QString, QByteArray> &editorsBefore, const Allowed &allowed);
    void fail(const QString &what);

    // The steps.
    void openTreeWindow();
    void openNeighbour();
    void changeWidgets();
    void editorButton(const char *button);
    void closeBox();
    void closeAll();
    void readController();
    void writeController();
    void saveFile(bool saveAs);
    void openFile();
    void create();
    void shut();
    void quit();
    void switchLevel();
    void infoWindow();
    void stream();

    // Helpers.
    TerminalWindow *window() const { return rig->window; }
    const TDev *image() const { return window()->configuration().image(); }
    bool ready() const { return window()->configuration().isReady(); }
    QStringList treeWindows() const;
    QWidget *randomEditor();
    std::optional<WindowCatalog::View> viewOf(const QString &title) const;
    QByteArray workingBytes(const QString &title) const;
    std::map<QString, QByteArray> openEditorBytes() const;
    // Random answers to the questions a command may ask before it drops the configuration.
    void answerQuestions();
    bool finishTask(const QString &title);
    void markKept() { kept = bytesOf(image()).mid(KeptFrom); }
    void timed(const std::function<void()> &action);
    int pick(int n) { return int(rng.bounded(quint32(n))); }

    QTemporaryDir settingsDir;
    QTemporaryDir files;
    std::unique_ptr<WorkflowRig> rig;
    QRandomGenerator rng;
    Figures figures;
    QStringList history;
    QStringList savedFiles;
    // The image's bytes 2..1023 as last kept in a file or the controller; empty without a configuration.
    QByteArray kept;
    // What the current step may do to the image, and which editor window it acted on.
    Allowed allowed;
    QString actedOn;
    QString lastEditor;
    bool failed = false;
};

void TestWorkflowSoak::fail(const QString &what)
{
    if (failed)
        return;
    failed = true;
    qWarning().noquote() << "Workflow soak failed at step" << figures.steps << "(seed"
                         << qEnvironmentVariable("T530_SOAK_SEED", "530") << "):" << what;
    qWarning().noquote() << "Steps that led to it, oldest first:";
    for (const QString &step : history.mid(qMax(0, history.size() - 40)))
        qWarning().noquote() << "  " << step;
    if (rig && window()) {
        qWarning().noquote() << "The log, newest first:";
        const QStringList lines = window()->findChild<CLogEdit *>("logEdit")->toPlainText().split('\n');
        for (const QString &line : lines.mid(0, 12))
            qWarning().noquote() << "  " << line;
    }
    QFAIL(qPrintable(what));
}

void TestWorkflowSoak::timed(const std::function<void()> &action)
{
    QElapsedTimer timer;
    timer.start();
    action();
    const qint64 ms = timer.elapsed();
    figures.longestStepMs = qMax(figures.longestStepMs, ms);
    if (ms > MaxStepMs)
        fail(QStringLiteral("the GUI thread was held for %1 ms").arg(ms));
}

QStringList TestWorkflowSoak::treeWindows() const
{
    QStringList names;
    auto *tree = window()->findChild<QTreeWidget *>("devTree");
    if (!tree)
        return names;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const QString name = CDevTree::windowName(*it);
        // Tasks have steps of their own; the loaders need firmware files.
        if (window()->windowTable().contains(name) && !name.startsWith(QStringLiteral("Задачи")))
            names << name;
    }
    return names;
}

std::optional<WindowCatalog::View> TestWorkflowSoak::viewOf(const QString &title) const
{
    const auto code = window()->windowTable().constFind(title);
    if (code == window()->windowTable().constEnd())
        return std::nullopt;
    return WindowCatalog::view(quint32(code.value()));
}

QByteArray TestWorkflowSoak::workingBytes(const QString &title) const
{
    QByteArray bytes;
    const std::optional<WindowCatalog::View> view = viewOf(title);
    if (!view || !image())
        return bytes;
    const quint8 *working = window()->configuration().working();
    for (const BlockView::Range &range : BlockView::ranges(view->kind, view->index))
        bytes.append(reinterpret_cast<const char *>(working + BlockView::workingOffset(range.offset)), range.size);
    return bytes;
}

std::map<QString, QByteArray> TestWorkflowSoak::openEditorBytes() const
{
    std::map<QString, QByteArray> bytes;
    for (const QString &title : rig->openTitles()) {
        if (viewOf(title))
            bytes[title] = workingBytes(title);
    }
    return bytes;
}

QWidget *TestWorkflowSoak::randomEditor()
{
    QList<QWidget *> editors;
    for (const QString &title : rig->openTitles()) {
        // An editor is a window with a block of the configuration.
        QWidget *child = rig->childWindow(title);
        if (child && viewOf(title))
            editors << child;
    }
    if (editors.isEmpty())
        return nullptr;
    // Mostly the window the technician just worked in: sequences such as change, keep, "Сброс" in one
    // window while its neighbour is open come up that way.
    for (QWidget *editor : editors) {
        if (editor->windowTitle() == lastEditor && pick(5) < 3)
            return editor;
    }
    QWidget *editor = editors.at(pick(int(editors.size())));
    lastEditor = editor->windowTitle();
    return editor;
}

void TestWorkflowSoak::answerQuestions()
{
    rig->prompts.answers << (pick(4) != 0);
    rig->prompts.choices << pick(3);
    history.last() += QStringLiteral(" {%1, %2}")
                          .arg(rig->prompts.answers.constLast() ? "да" : "нет")
                          .arg(QStringList{"Сохранить", "Не сохранять", "Отмена"}.at(rig->prompts.choices.constLast()));
    // "Сохранить" there asks for a name when the configuration has no file yet.
    if (window()->isWindowModified() && window()->configuration().currentFile().isEmpty())
        rig->prompts.fileNames << files.filePath(QStringLiteral("asked%1").arg(figures.steps));
}

bool TestWorkflowSoak::finishTask(const QString &title)
{
    if (!rig->settle()) {
        fail(title + QStringLiteral(": the worker did not finish"));
        return false;
    }
    QWidget *task = rig->childWindow(title);
    if (!task)
        return false;
    // Its own timer closes it, with or without keep as its outcome says.
    timed([&] { WorkerRig::fire(task, QStringLiteral("closeTimer")); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return !rig->childWindow(title);
}

void TestWorkflowSoak::openTreeWindow()
{
    const QStringList names = treeWindows();
    if (names.isEmpty())
        return;
    const QString name = names.at(pick(int(names.size())));
    history.last() += QStringLiteral(" ") + name;
    const bool wasOpen = rig->childWindow(name) != nullptr;
    timed([&] {
        auto *tree = window()->findChild<QTreeWidget *>("devTree");
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if (CDevTree::windowName(*it) == name) {
                emit tree->itemActivated(*it, 0);
                break;
            }
        }
    });
    if (!wasOpen && rig->childWindow(name))
        ++figures.windowsOpened;
    lastEditor = name;
}

void TestWorkflowSoak::openNeighbour()
{
    // A window whose bytes lie next to an open editor's: where one window's keep could reach into another's.
    QList<BlockView::Range> open;
    for (const QString &title : rig->openTitles()) {
        if (const std::optional<WindowCatalog::View> view = viewOf(title))
            open << BlockView::ranges(view->kind, view->index);
    }
    if (open.isEmpty())
        return;
    QStringList near;
    for (const QString &name : treeWindows()) {
        const std::optional<WindowCatalog::View> view = viewOf(name);
        if (!view || rig->childWindow(name))
            continue;
        for (const BlockView::Range &mine : BlockView::ranges(view->kind, view->index)) {
            for (const BlockView::Range &other : open) {
                if (mine.offset < other.offset + other.size + 16 && other.offset < mine.offset + mine.size + 16)
                    near << name;
            }
        }
    }
    near.removeDuplicates();
    if (near.isEmpty())
        return;
    const QString name = near.at(pick(int(near.size())));
    history.last() += QStringLiteral(" ") + name;
    timed([&] { window()->openWin(name); });
    if (rig->childWindow(name))
        ++figures.windowsOpened;
    lastEditor = name;
}

void TestWorkflowSoak::changeWidgets()
{
    QWidget *editor = randomEditor();
    if (!editor)
        return;
    history.last() += QStringLiteral(" in ") + editor->windowTitle();
    QList<QWidget *> live;
    for (QWidget *widget : editor->findChildren<QWidget *>()) {
        if (!widget->isEnabled() || !widget->isVisibleTo(editor))
            continue;
        if (qobject_cast<QAbstractSpinBox *>(widget) || qobject_cast<QComboBox *>(widget) ||
            qobject_cast<QCheckBox *>(widget) || qobject_cast<QRadioButton *>(widget) || qobject_cast<QDial *>(widget))
            live << widget;
    }
    if (live.isEmpty())
        return;
    timed([&] {
        for (int n = 1 + pick(3); n > 0; --n) {
            QWidget *widget = live.at(pick(int(live.size())));
            if (auto *spin = qobject_cast<QSpinBox *>(widget))
                spin->setValue(spin->minimum() + pick(spin->maximum() - spin->minimum() + 1));
            else if (auto *dspin = qobject_cast<QDoubleSpinBox *>(widget))
                dspin->setValue(dspin->minimum() + (dspin->maximum() - dspin->minimum()) * rng.generateDouble());
            else if (auto *box = qobject_cast<QComboBox *>(widget); box && box->count() > 0)
                box->setCurrentIndex(pick(box->count()));
            else if (auto *check = qobject_cast<QCheckBox *>(widget))
                check->click();
            else if (auto *radio = qobject_cast<QRadioButton *>(widget))
                radio->click();
            else if (auto *dial = qobject_cast<QDial *>(widget))
                dial->setValue(dial->minimum() + pick(dial->maximum() - dial->minimum() + 1));
        }
        // With "Контроль" on, the changes go into the working copy and to the controller once the
        // debounce runs out.
        WorkerRig::fire(editor, QStringLiteral("testTimer"));
    });
    actedOn = editor->windowTitle();
}

void TestWorkflowSoak::editorButton(const char *button)
{
    QWidget *editor = randomEditor();
    if (!editor)
        return;
    const QString title = editor->windowTitle();
    history.last() += QStringLiteral(" in ") + title;
    actedOn = title;
    auto *pressed = editor->findChild<QAbstractButton *>(button);
    if (!pressed || !pressed->isEnabled())
        return;
    if (qstrcmp(button, "bSave") == 0) {
        if (const std::optional<WindowCatalog::View> view = viewOf(title)) {
            allowed.scope = Allowed::Ranges;
            allowed.ranges = BlockView::ranges(view->kind, view->index);
        }
    }
    timed([&] { pressed->click(); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (rig->childWindow(title))
        return;
    if (qstrcmp(button, "bSave") == 0) {
        ++figures.kept;
        // What the window kept is what it showed: the image holds its bytes now.
        const std::optional<WindowCatalog::View> view = viewOf(title);
        const quint8 *working = window()->configuration().working();
        for (const BlockView::Range &range : BlockView::ranges(view->kind, view->index)) {
            if (std::memcmp(image()->bytes + range.offset, working + BlockView::workingOffset(range.offset),
                            size_t(range.size)) != 0)
                fail(title + QStringLiteral(" kept, but the image differs from what it showed"));
        }
    } else {
        ++figures.dropped;
    }
}

void TestWorkflowSoak::closeBox()
{
    QWidget *editor = randomEditor();
    if (!editor)
        return;
    actedOn = editor->windowTitle();
    history.last() += QStringLiteral(" on ") + actedOn;
    auto *sub = qobject_cast<QMdiSubWindow *>(editor->parentWidget());
    timed([&] { sub->close(); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ++figures.dropped;
}

void TestWorkflowSoak::closeAll()
{
    timed([&] { rig->mdi()->closeAllSubWindows(); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    actedOn = QStringLiteral("*");
}

void TestWorkflowSoak::readController()
{
    if (!window()->isConnected())
        return;
    answerQuestions();
    allowed.scope = Allowed::Anything;
    actedOn = QStringLiteral("*");
    timed([&] { window()->read(); });
    if (!rig->childWindow(QStringLiteral("Задачи - Прочитать")))
        return;
    ++figures.reads;
    finishTask(QStringLiteral("Задачи - Прочитать"));
    if (window()->hasConfiguration() && rig->status() == QStringLiteral("Прочитана конфигурация"))
        markKept();
    else
        ++figures.readsFailed;
}

void TestWorkflowSoak::writeController()
{
    if (!window()->isConnected() || !ready())
        return;
    const QByteArray written = bytesOf(image());
    timed([&] { window()->write(); });
    if (!rig->childWindow(QStringLiteral("Задачи - Записать")))
        return;
    ++figures.writes;
    finishTask(QStringLiteral("Задачи - Записать"));
    if (rig->status() == QStringLiteral("Записана конфигурация")) {
        // The controller keeps the flash record it was given: device check word and configuration.
        kept.replace(0, TDev::RecordSize, written.mid(TDev::RecordOffset, TDev::RecordSize));
    } else {
        ++figures.writesFailed;
    }
}

void TestWorkflowSoak::saveFile(bool saveAs)
{
    if (!ready())
        return;
    // Now and then the name is given without its suffix.
    rig->prompts.fileNames << files.filePath(QStringLiteral("unit%1%2").arg(figures.steps).arg(pick(2) ? ".mcd" : ""));
    timed([&] {
        if (saveAs)
            window()->saveAs();
        else
            window()->save();
    });
    const QString path = window()->configuration().currentFile();
    if (rig->status() != QStringLiteral("Файл сохранен"))
        return;
    if (!path.endsWith(QStringLiteral(".mcd")))
        fail(QStringLiteral("saved without its suffix: ") + path);
    ++figures.saves;
    TDev saved;
    if (McdFile::read(path, saved) != McdFile::Result::Ok)
        fail(QStringLiteral("the saved file %1 does not read back").arg(path));
    else if (std::memcmp(saved.bytes + KeptFrom, image()->bytes + KeptFrom, TDev::Size - KeptFrom) != 0)
        fail(QStringLiteral("the saved file %1 differs from the image").arg(path));
    if (!savedFiles.contains(path))
        savedFiles << path;
    markKept();
}

void TestWorkflowSoak::openFile()
{
    if (savedFiles.isEmpty())
        return;
    answerQuestions();
    rig->prompts.fileNames << savedFiles.at(pick(int(savedFiles.size())));
    allowed.scope = Allowed::Anything;
    actedOn = QStringLiteral("*");
    timed([&] { window()->open(); });
    if (window()->hasConfiguration() && rig->status() == QStringLiteral("Файл открыт"))
        markKept();
}

void TestWorkflowSoak::create()
{
    answerQuestions();
    rig->answerCreate(1 + pick(2));
    allowed.scope = Allowed::Anything;
    actedOn = QStringLiteral("*");
    const qsizetype dialogsBefore = rig->prompts.dialogs.size();
    timed([&] { window()->create(); });
    // The model dialog ran only when the configuration before was given up; it always creates.
    if (rig->prompts.dialogs.size() > dialogsBefore && window()->hasConfiguration())
        markKept();
}

void TestWorkflowSoak::shut()
{
    answerQuestions();
    allowed.scope = Allowed::Anything;
    actedOn = QStringLiteral("*");
    timed([&] { window()->shut(); });
}

void TestWorkflowSoak::quit()
{
    answerQuestions();
    const QByteArray before = bytesOf(image());
    const bool modified = window()->isWindowModified();
    bool closed = false;
    timed([&] { closed = window()->close(); });
    // A window that went out of sight closes by itself once the worker has finished its exchange, and goes
    // with the worker while it is waited for.
    if (!closed && !window()->isVisible()) {
        if (!QTest::qWaitFor([&] { return !rig->window; }, 10000))
            fail(QStringLiteral("the main window did not go after the worker stopped"));
        closed = true;
    }
    ++figures.quits;
    if (!closed) {
        ++figures.quitsRefused;
        if (bytesOf(image()) != before)
            fail(QStringLiteral("a refused quit changed the image"));
        return;
    }
    // Gone with changes nobody chose to give up would be lost work.
    const ScriptedPrompts &asked = rig->prompts;
    if (modified &&
        (asked.questions.isEmpty() || asked.questions.constLast().text != QStringLiteral("Сохранить изменения?")))
        fail(QStringLiteral("the program quit over changes without asking"));
    // The program ends when its main window is gone, also one that went out of sight to wait for the worker.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (rig->window)
        fail(QStringLiteral("a quit left the main window standing"));
    rig->stopWindow();
    rig->startWindow();
    kept.clear();
    actedOn = QStringLiteral("*");
    allowed.scope = Allowed::Anything;
}

void TestWorkflowSoak::switchLevel()
{
    actedOn = QStringLiteral("*");
    timed([&] {
        if (window()->accessLevel() == 1) {
            rig->answerService(QStringLiteral("Root_Opening"));
            window()->service();
        } else {
            window()->user();
        }
    });
}

void TestWorkflowSoak::infoWindow()
{
    const QString name = QStringLiteral("Информация");
    if (!window()->windowTable().contains(name) || !ready())
        return;
    actedOn = name;
    allowed.scope = Allowed::Ranges;
    allowed.ranges = {{TDev::IdentifiersOffset, TDev::IdentifiersSize}};
    timed([&] {
        window()->openWin(name);
        QWidget *info = rig->childWindow(name);
        if (!info)
            return;
        if (pick(2) == 0) {
            info->findChild<QGroupBox *>("boxInfo")->setChecked(true);
            info->findChild<QPlainTextEdit *>("eInfo")->setPlainText(QStringLiteral("Пульт %1").arg(pick(100)));
        }
        if (pick(3) == 0)
            qobject_cast<QMdiSubWindow *>(info->parentWidget())->close();
        else
            info->findChild<QAbstractButton *>("bClose")->click();
    });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestWorkflowSoak::stream()
{
    if (!ready() || !window()->isConnected())
        return;
    QStringList names{QStringLiteral("Монитор - Сигнал вход 0"), QStringLiteral("Монитор - Сигнал вход 1"),
                      QStringLiteral("Монитор - Сигнал выход 0"), QStringLiteral("Монитор - Сигнал выход 1")};
    if (window()->windowTable().contains(QStringLiteral("Монитор - Трассировка")))
        names << QStringLiteral("Монитор - Трассировка");
    const QString name = names.at(pick(int(names.size())));
    history.last() += QStringLiteral(" ") + name;
    actedOn = name;
    timed([&] { window()->openWin(name); });
    QWidget *monitor = rig->childWindow(name);
    if (!monitor)
        return;
    if (name.endsWith(QStringLiteral("Трассировка"))) {
        for (const char *box : {"chkRxB", "chkTxB", "chkRxL", "chkTxL"}) {
            if (auto *check = monitor->findChild<QCheckBox *>(box))
                check->setChecked(pick(2) == 0);
        }
    }
    auto *run = monitor->findChild<QAbstractButton *>("bRun");
    if (!run || !run->isEnabled())
        return;
    ++figures.streams;
    timed([&] { run->click(); });
    // The worker streams on its own while the GUI thread takes what arrives.
    QElapsedTimer running;
    running.start();
    while (running.elapsed() < 20 + pick(60))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const int ending = pick(3);
    QPointer<QWidget> shown = monitor;
    // Quitting while the worker streams: the main window waits out of sight for the worker, then goes.
    if (ending == 2)
        quit();
    if (!shown)
        return;
    timed([&] {
        if (ending == 0) {
            qobject_cast<QMdiSubWindow *>(monitor->parentWidget())->close();
        } else {
            if (run->isChecked())
                run->click();
        }
    });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestWorkflowSoak::checkAfter(const QString &step, const QByteArray &imageBefore,
                                  const std::map<QString, QByteArray> &editorsBefore, const Allowed &allowedNow)
{
    const QByteArray imageAfter = bytesOf(image());
    if (allowedNow.scope != Allowed::Anything && imageAfter.size() == imageBefore.size() && !imageAfter.isEmpty()) {
        QByteArray masked = imageAfter;
        if (allowedNow.scope == Allowed::Ranges) {
            for (const BlockView::Range &range : allowedNow.ranges)
                masked.replace(range.offset, range.size, imageBefore.mid(range.offset, range.size));
        }
        for (int x = KeptFrom; x < TDev::Size; ++x) {
            if (masked[x] != imageBefore[x]) {
                fail(QStringLiteral("%1 changed image byte %2 (0x%3 -> 0x%4)")
                         .arg(step)
                         .arg(x)
                         .arg(quint8(imageBefore[x]), 2, 16, QLatin1Char('0'))
                         .arg(quint8(imageAfter[x]), 2, 16, QLatin1Char('0')));
                return;
            }
        }
    }
    if (actedOn != QStringLiteral("*") && image()) {
        for (const auto &[title, bytes] : editorsBefore) {
            if (title == actedOn || !rig->childWindow(title))
                continue;
            if (workingBytes(title) != bytes) {
                fail(QStringLiteral("%1 on %2 changed the bytes of %3").arg(step, actedOn, title));
                return;
            }
            // Nor may the image's bytes of a window the step did not act on change.
            const std::optional<WindowCatalog::View> view = viewOf(title);
            for (const BlockView::Range &range : BlockView::ranges(view->kind, view->index)) {
                if (imageAfter.mid(range.offset, range.size) != imageBefore.mid(range.offset, range.size)) {
                    fail(QStringLiteral("%1 on %2 changed the image's bytes of %3").arg(step, actedOn, title));
                    return;
                }
            }
        }
    }
    // A window that closed without keeping leaves the image's bytes behind in the working copy.
    if (image() && allowedNow.scope != Allowed::Anything) {
        for (const auto &[title, bytes] : editorsBefore) {
            if (rig->childWindow(title))
                continue;
            const std::optional<WindowCatalog::View> view = viewOf(title);
            const quint8 *working = window()->configuration().working();
            for (const BlockView::Range &range : BlockView::ranges(view->kind, view->index)) {
                if (std::memcmp(image()->bytes + range.offset, working + BlockView::workingOffset(range.offset),
                                size_t(range.size)) != 0) {
                    fail(QStringLiteral("%1: closed %2 left edits in the working copy").arg(step, title));
                    return;
                }
            }
        }
    }
    if (!window()->configuration().isReady() || kept.isEmpty())
        return;
    const bool differs = bytesOf(image()).mid(KeptFrom) != kept;
    if (window()->isWindowModified() != differs)
        fail(QStringLiteral("%1: the title says %2, but the image %3 what was last kept")
                 .arg(step, window()->isWindowModified() ? "changed" : "unchanged",
                      differs ? "differs from" : "equals"));
}

void TestWorkflowSoak::soak()
{
    const int seconds = envInt("T530_SOAK_SECONDS", 50);
    const quint32 seed = quint32(envInt("T530_SOAK_SEED", 530));
    rng.seed(seed);
    rig = std::make_unique<WorkflowRig>(seed);
    rig->startWindow();

    struct Kind
    {
        const char *name;
        int weight;
        Step run;
    };
    const QList<Kind> kinds{
        {"open window", 14, [this] { openTreeWindow(); }},
        {"open neighbour", 8, [this] { openNeighbour(); }},
        {"change widgets", 20, [this] { changeWidgets(); }},
        {"Сохранить", 10, [this] { editorButton("bSave"); }},
        {"Сброс", 4, [this] { editorButton("bReset"); }},
        {"Контроль", 4, [this] { editorButton("bTest"); }},
        {"Закрыть", 5, [this] { editorButton("bClose"); }},
        {"close box", 5, [this] { closeBox(); }},
        {"close all", 2, [this] { closeAll(); }},
        {"read", 3, [this] { readController(); }},
        {"write", 3, [this] { writeController(); }},
        {"save", 3, [this] { saveFile(false); }},
        {"save as", 2, [this] { saveFile(true); }},
        {"open file", 2, [this] { openFile(); }},
        {"create", 2, [this] { create(); }},
        {"close configuration", 1, [this] { shut(); }},
        {"quit", 2, [this] { quit(); }},
        {"service level", 2, [this] { switchLevel(); }},
        {"information", 2, [this] { infoWindow(); }},
        {"stream", 3, [this] { stream(); }},
    };
    int totalWeight = 0;
    for (const Kind &kind : kinds)
        totalWeight += kind.weight;

    // Half the budget on a clean link, half behind transport faults; then the faults stop and the
    // controller must be read again.
    QElapsedTimer budget;
    budget.start();
    bool faulty = false;
    while (!failed && budget.elapsed() < seconds * 1000) {
        if (!faulty && budget.elapsed() > seconds * 500) {
            faulty = true;
            rig->faulty.setRates(FaultyBackend::evenRates(0.02));
        }
        if (!window()->hasConfiguration() && pick(3) != 0) {
            // Most of the time there is something to work on.
            rig->answerCreate(1 + pick(2));
            window()->create();
            rig->forgetScript();
        }
        // A configuration that came without a step of its own (the one just created) starts kept.
        if (ready() && kept.isEmpty())
            markKept();
        int roll = pick(totalWeight);
        const Kind *kind = &kinds.constFirst();
        for (const Kind &k : kinds) {
            if (roll < k.weight) {
                kind = &k;
                break;
            }
            roll -= k.weight;
        }
        ++figures.steps;
        ++figures.byKind[QString::fromUtf8(kind->name)];
        history << QStringLiteral("%1 %2").arg(figures.steps).arg(QString::fromUtf8(kind->name));
        if (history.size() > 200)
            history.removeFirst();

        const QByteArray imageBefore = bytesOf(image());
        const std::map<QString, QByteArray> editorsBefore = openEditorBytes();
        allowed = Allowed{};
        actedOn.clear();
        // Status messages now come from this step alone.
        window()->statusBar()->clearMessage();
        kind->run();
        if (failed)
            break;
        if (!rig->settle()) {
            fail(QStringLiteral("the worker did not finish after ") + history.last());
            break;
        }
        // What the step asked and what it was answered, for the account of a failure.
        for (qsizetype i = 0; i < rig->prompts.questions.size(); ++i)
            history.last() += QStringLiteral(" [%1]").arg(rig->prompts.questions.at(i).text);
        if (!rig->status().isEmpty())
            history.last() += QStringLiteral(" (") + rig->status() + QStringLiteral(")");
        checkAfter(history.last(), imageBefore, editorsBefore, allowed);
        if (!window()->configuration().isReady())
            kept.clear();
        rig->forgetScript();
        rig->prompts.questions.clear();
        // As hot-plug would after a link the faults broke.
        if (!window()->isConnected()) {
            ++figures.reconnects;
            window()->worker()->checkDev();
            rig->settle();
        }
    }
    figures.faults = int(rig->faulty.faults().size());

    // Without faults the controller answers again: a configuration goes in and comes back. (A write
    // the faults broke may have left the controller's own configuration damaged, so it is written first.)
    rig->faulty.setRates({});
    if (!failed) {
        rig->mdi()->closeAllSubWindows();
        window()->worker()->checkDev();
        rig->settle();
        rig->prompts.choices = {1};
        rig->prompts.answers = {true};
        rig->answerCreate(1);
        window()->create();
        rig->forgetScript();
        const QByteArray written = bytesOf(image());
        window()->write();
        finishTask(QStringLiteral("Задачи - Записать"));
        if (rig->status() != QStringLiteral("Записана конфигурация"))
            fail(QStringLiteral("no configuration was written once the faults stopped"));
        rig->prompts.answers = {true};
        window()->read();
        finishTask(QStringLiteral("Задачи - Прочитать"));
        if (rig->status() != QStringLiteral("Прочитана конфигурация"))
            fail(QStringLiteral("the controller was not read once the faults stopped"));
        else if (bytesOf(image()).mid(TDev::ConfigOffset, TDev::ConfigSize) !=
                 written.mid(TDev::ConfigOffset, TDev::ConfigSize))
            fail(QStringLiteral("the configuration read back differs from the one written"));
    }

    qInfo().noquote() << QStringLiteral(
                             "workflow soak: seed %1, %2 s, %3 steps, %4 windows opened, %5 kept, %6 dropped, "
                             "%7 saves, %8 reads (%9 failed), %10 writes (%11 failed)")
                             .arg(seed)
                             .arg(budget.elapsed() / 1000)
                             .arg(figures.steps)
                             .arg(figures.windowsOpened)
                             .arg(figures.kept)
                             .arg(figures.dropped)
                             .arg(figures.saves)
                             .arg(figures.reads)
                             .arg(figures.readsFailed)
                             .arg(figures.writes)
                             .arg(figures.writesFailed);
    qInfo().noquote() << QStringLiteral("workflow soak: %1 quits (%2 refused), %3 stream sessions, %4 reconnects, "
                                        "%5 transport faults, longest step %6 ms")
                             .arg(figures.quits)
                             .arg(figures.quitsRefused)
                             .arg(figures.streams)
                             .arg(figures.reconnects)
                             .arg(figures.faults)
                             .arg(figures.longestStepMs);
    QStringList kindsRun;
    for (const auto &[name, count] : figures.byKind)
        kindsRun << QStringLiteral("%1 %2").arg(name).arg(count);
    qInfo().noquote() << "workflow soak steps:" << kindsRun.join(QStringLiteral(", "));
    rig.reset();
}

QTEST_MAIN(TestWorkflowSoak)
#include "tst_workflowsoak.moc"
