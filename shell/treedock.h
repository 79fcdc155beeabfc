#pragma once

#include <QMap>
#include <QObject>
#include <QRect>
#include <QSet>

class CDevTree;
class QDockWidget;
class QMainWindow;
class QTreeWidgetItem;

// The dock on the left with the device tree: made when the first configuration is shown, emptied when
// the device is closed, made anew after a change of access level. What the user made of it (the items
// expanded, where the dock is and how wide) stays the same across these rebuilds.
class TreeDock : public QObject
{
    Q_OBJECT

public:
    explicit TreeDock(QMainWindow *window);

    // Shows the tree of a model at an access level, under the model's title, and enters the window
    // name and code of every item into the window table.
    void show(quint16 model, quint8 level, QMap<QString, int> &winTable);
    // No items and no title; dock and tree stay.
    void clear();
    // Dock and tree go.
    void destroy();

Q_SIGNALS:
    void itemActivated(QTreeWidgetItem *item, int column);

private:
    void makeDock();
    // Notes the expanded items of a tree that has items.
    void rememberItems();
    void restoreItems();
    // Notes where the dock is, so that the next one goes there.
    void rememberPlace();
    void restorePlace();

    QMainWindow *const window;
    QDockWidget *dock = nullptr;
    CDevTree *tree = nullptr;
    // The paths of the expanded items, each item's text after its parents' texts.
    QSet<QStringList> expanded;
    // No place yet: the first dock goes where the settings had it, or at the left.
    bool placed = false;
    Qt::DockWidgetArea area = Qt::LeftDockWidgetArea;
    bool floating = false;
    QRect geometry;
};
