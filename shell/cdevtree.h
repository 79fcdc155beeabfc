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

    // Adds the items offered for a model at an access level and enters the window name and code
    // of every item that opens a window into the window table.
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
    void addWindowItem(QTreeWidgetItem *parent, const QString &text, const char *icon, quint32 code);
    void addTasks(quint8 level);
    void addNetwork(quint8 level);
    void addRadio(bool lt, quint8 level);
    void addMonitoring(quint8 level);

    QMap<QString, int> *table = nullptr;
};
