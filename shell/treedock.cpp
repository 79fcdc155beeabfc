#include "treedock.h"

#include "cdevtree.h"
#include "devimage.h"

#include <QDockWidget>
#include <QMainWindow>

TreeDock::TreeDock(QMainWindow *window) : QObject(window), window(window) {}

void TreeDock::show(quint16 model, quint8 level, QMap<QString, int> &winTable)
{
    if (!dock) {
        dock = new QDockWidget(QString(), window);
        dock->setObjectName("treeDock");
    }
    dock->setWindowTitle(" " + DevImage::modelName(model));
    if (!tree) {
        tree = new CDevTree;
        tree->setObjectName("devTree");
        connect(tree, &QTreeWidget::itemActivated, this, &TreeDock::itemActivated);
    }
    tree->fill(model, level, winTable);
    dock->setWidget(tree);
    dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    window->addDockWidget(Qt::LeftDockWidgetArea, dock);
    // Closed by its close box, it comes back with every tree built.
    dock->show();
}

void TreeDock::clear()
{
    if (tree) {
        tree->clear();
    }
    if (dock) {
        dock->setWindowTitle(QString());
    }
}

void TreeDock::destroy()
{
    delete tree;
    tree = nullptr;
    delete dock;
    dock = nullptr;
}
