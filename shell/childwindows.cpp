#include "childwindows.h"

#include "windowcatalog.h"
#include "windowcode.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <algorithm>

ChildWindows::ChildWindows(QMdiArea *area) : area(area)
{
    winTable.insert(ReadWindow, int(WindowCode::make(WindowCode::Task, TaskId::Read, 0)));
    winTable.insert(WriteWindow, int(WindowCode::make(WindowCode::Task, TaskId::Write, 0)));
    winTable.insert(AboutWindow, int(WindowCode::make(WindowCode::About, 0, 0)));
    winTable.insert(CompareFileWindow, int(WindowCode::make(WindowCode::Compare, CompareId::File, 0)));
    winTable.insert(CompareControllerWindow, int(WindowCode::make(WindowCode::Compare, CompareId::Controller, 0)));
    // A window opened while another one is maximized comes up as it was made, in front of it: a fixed-size
    // editor maximized would have no button to be made normal again.
    area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
}

QMdiSubWindow *ChildWindows::find(const QString &name) const
{
    const QList<QMdiSubWindow *> windows = area->subWindowList();
    for (QMdiSubWindow *sub : windows) {
        if (sub->widget() && sub->widget()->windowTitle() == name) {
            return sub;
        }
    }
    return nullptr;
}

QMdiSubWindow *ChildWindows::findExcluded(quint32 code) const
{
    const std::optional<WindowCatalog::View> view = WindowCatalog::view(code);
    if (!view) {
        return nullptr;
    }
    const QList<QMdiSubWindow *> windows = area->subWindowList();
    for (QMdiSubWindow *sub : windows) {
        const auto open = sub->widget() ? winTable.constFind(sub->widget()->windowTitle()) : winTable.constEnd();
        if (open == winTable.constEnd()) {
            continue;
        }
        const std::optional<WindowCatalog::View> other = WindowCatalog::view(quint32(open.value()));
        if (other && WindowCatalog::excludes(*view, *other)) {
            return sub;
        }
    }
    return nullptr;
}

bool ChildWindows::raise(const QString &name, quint32 code) const
{
    QMdiSubWindow *open = find(name);
    if (!open) {
        open = findExcluded(code);
    }
    if (open) {
        area->setActiveSubWindow(open);
    }
    return open != nullptr;
}

void ChildWindows::show(const QString &name, QWidget *window)
{
    window->setWindowTitle(name);
    // The size the window was made with; its layout may ask for less.
    const QSize made = window->size();
    QMdiSubWindow *sub = area->addSubWindow(window);
    if (window->minimumSize() == window->maximumSize()) {
        sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    }
    // The sub-window's own close shortcut (Ctrl+W) would make the main window's one ambiguous, and then
    // neither works: the key belongs to the main window's "Закрыть...".
    const QList<QKeySequence> closeKeys = QKeySequence::keyBindings(QKeySequence::Close);
    const QList<QAction *> items = sub->systemMenu()->actions();
    for (QAction *item : items) {
        const QList<QKeySequence> keys = item->shortcuts();
        if (std::any_of(keys.cbegin(), keys.cend(), [&](const QKeySequence &key) { return closeKeys.contains(key); })) {
            item->setShortcuts({});
        }
    }
    window->show();
    sub->adjustSize();
    // The layout's least width can leave a window's picture a sliver (the oscilloscope's view).
    const QSize growth(std::max(made.width() - window->width(), 0), 0);
    QSize size = sub->size() + growth;
    if (area->isVisible()) {
        // Never larger than the area: a window wider than it would open with its right part out of sight.
        // It grows to its made width only as far as the area has room right of where it opens.
        const QSize area = this->area->viewport()->size();
        const QSize room = area - QSize(std::max(sub->x(), 0), std::max(sub->y(), 0));
        size = sub->size().boundedTo(area).expandedTo(size.boundedTo(room));
    }
    sub->resize(size);
}

QStringList ChildWindows::names() const
{
    QStringList open;
    const QList<QMdiSubWindow *> windows = area->subWindowList();
    for (QMdiSubWindow *sub : windows) {
        if (sub->widget()) {
            open.append(sub->widget()->windowTitle());
        }
    }
    return open;
}

void ChildWindows::destroyAll()
{
    // Also those closed and still waiting for their deletion: their windows may yet talk to the worker.
    const QList<QMdiSubWindow *> windows = area->viewport()->findChildren<QMdiSubWindow *>(Qt::FindDirectChildrenOnly);
    qDeleteAll(windows);
}
