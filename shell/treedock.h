#pragma once

#include <QMap>
#include <QObject>

class CDevTree;
class QDockWidget;
class QMainWindow;
class QTreeWidgetItem;

// The dock on the left with the device tree: made when the first configuration is shown, emptied when
// the device is closed, made anew after a change of access level.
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
    QMainWindow *const window;
    QDockWidget *dock = nullptr;
    CDevTree *tree = nullptr;
};
