/*
 * Keeps one dock holding the device tree and carries the user's layout across rebuilds. show makes
 * the dock on first use, notes which items are expanded, refills the tree and expands the same
 * items again; clear empties the tree but keeps the dock; destroy notes the dock's place and
 * deletes both, and the next makeDock puts the new dock there. Items are matched by path, so an
 * item keeps its state while its own text and its parents' texts stay the same.
 */
#include "treedock.h"

#include "cdevtree.h"
#include "devimage.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QTreeWidgetItemIterator>

namespace {
// The texts in column 0 from the top-level item down; a child B of a top-level item A gives the
// path A, B.
QStringList itemPath(const QTreeWidgetItem *item)
{
    QStringList path;
    for (; item; item = item->parent()) {
        path.prepend(item->text(0));
    }
    return path;
}
} // namespace

TreeDock::TreeDock(QMainWindow *window) : QObject(window), window(window) {}

void TreeDock::show(quint16 model, quint8 level, QMap<QString, int> &winTable)
{
    if (!dock) {
        makeDock();
    }
    dock->setWindowTitle(" " + DevImage::modelName(model));
    rememberItems();
    tree->clear();
    tree->fill(model, level, winTable);
    restoreItems();
    // Closed by its close box, it comes back with every tree built.
    dock->show();
}

void TreeDock::makeDock()
{
    dock = new QDockWidget(QString(), window);
    dock->setObjectName("treeDock");
    tree = new CDevTree;
    tree->setObjectName("devTree");
    connect(tree, &QTreeWidget::itemActivated, this, &TreeDock::itemActivated);
    dock->setWidget(tree);
    dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    restorePlace();
}

void TreeDock::clear()
{
    if (tree) {
        rememberItems();
        tree->clear();
    }
    if (dock) {
        dock->setWindowTitle(QString());
    }
}

void TreeDock::destroy()
{
    if (tree) {
        rememberItems();
    }
    if (dock) {
        rememberPlace();
    }
    delete tree;
    tree = nullptr;
    delete dock;
    dock = nullptr;
}

void TreeDock::rememberItems()
{
    // An empty tree leaves the set untouched, so the expansion noted by clear survives until the
    // next show.
    if (tree->topLevelItemCount() == 0) {
        return;
    }
    expanded.clear();
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->isExpanded()) {
            expanded.insert(itemPath(*it));
        }
    }
}

void TreeDock::restoreItems()
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if (expanded.contains(itemPath(*it))) {
            (*it)->setExpanded(true);
        }
    }
}

void TreeDock::rememberPlace()
{
    placed = true;
    const Qt::DockWidgetArea at = window->dockWidgetArea(dock);
    // A dock that is in no area goes to the left next time.
    area = at == Qt::NoDockWidgetArea ? Qt::LeftDockWidgetArea : at;
    floating = dock->isFloating();
    geometry = dock->geometry();
}

void TreeDock::restorePlace()
{
    if (!placed) {
        // The settings of the last run may know the place of the first dock.
        if (!window->restoreDockWidget(dock)) {
            window->addDockWidget(Qt::LeftDockWidgetArea, dock);
        }
        return;
    }
    window->addDockWidget(area, dock);
    if (floating) {
        dock->setFloating(true);
        dock->setGeometry(geometry);
    } else if (area == Qt::BottomDockWidgetArea) {
        // A bottom dock keeps its height; a side dock keeps its width.
        window->resizeDocks({dock}, {geometry.height()}, Qt::Vertical);
    } else {
        window->resizeDocks({dock}, {geometry.width()}, Qt::Horizontal);
    }
}
