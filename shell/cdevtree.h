#pragma once

#include <QMap>
#include <QTreeWidget>

// The device tree: one column, no header. Its items are the blocks and tasks of a configuration.
class CDevTree : public QTreeWidget
{
    Q_OBJECT

public:
    explicit CDevTree(QWidget *parent = nullptr);

    QSize sizeHint() const override;

    // Adds the window catalog's items offered for a model at an access level, in the catalog's order,
    // and enters the window name and code of every item into the window table.
    void fill(quint16 model, quint8 level, QMap<QString, int> &winTable);

    // The parent's text, " - " and the item's text; the item's text alone at the top level.
    static QString windowName(const QTreeWidgetItem *item);
    // The item's whole text when the tree is too narrow to show it, else nothing (also when the item is
    // not shown): its tool tip.
    QString clippedText(const QTreeWidgetItem *item) const;

protected:
    bool viewportEvent(QEvent *event) override;

private:
    QTreeWidgetItem *addItem(QTreeWidgetItem *parent, const QString &text, const char *icon);
    // The child folder of that text, made when there is none yet.
    QTreeWidgetItem *folder(QTreeWidgetItem *parent, const QString &text, const char *icon);
};
