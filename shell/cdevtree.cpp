/*
 * Shows the controller's windows as a tree, grouped in folders, built from the window catalog for
 * one controller model and access level. fill() adds an item for each numbered window and reuses a
 * folder whenever one with the same text already sits under the same parent. It records each
 * window's "parent - item" name with its window code in winTable. Tooltips show an item's text
 * only when the column is too narrow to show it whole.
 */
#include "cdevtree.h"

#include "accesslevel.h"
#include "controllermodel.h"
#include "tdev.h"
#include "windowcatalog.h"
#include "windowcode.h"

#include <QHelpEvent>
#include <QToolTip>

CDevTree::CDevTree(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
}

QSize CDevTree::sizeHint() const
{
    // Asks for 190 pixels of width and keeps the current height.
    return QSize(190, height());
}

QString CDevTree::clippedText(const QTreeWidgetItem *item) const
{
    const QModelIndex index = indexFromItem(item);
    const QRect shown = visualRect(index);
    // An item scrolled out or hidden under a collapsed folder has an empty rectangle and gets no
    // tooltip.
    if (shown.isEmpty()) {
        return {};
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // The width the delegate wants for the whole text is compared with the width actually shown.
    const int needed = itemDelegateForIndex(index)->sizeHint(option, index).width();
    return needed > shown.width() ? item->text(0) : QString();
}

bool CDevTree::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip) {
        return QTreeWidget::viewportEvent(event);
    }
    const auto *help = static_cast<QHelpEvent *>(event);
    const QTreeWidgetItem *item = itemAt(help->pos());
    const QString text = item ? clippedText(item) : QString();
    if (text.isEmpty()) {
        QToolTip::hideText();
    } else {
        QToolTip::showText(help->globalPos(), text, viewport(), visualItemRect(item));
    }
    // The event is handled here in every case, so the tree's default tooltip never appears for
    // unclipped items.
    return true;
}

QString CDevTree::windowName(const QTreeWidgetItem *item)
{
    const QTreeWidgetItem *parent = item->parent();
    // Only the direct parent is joined. With a folder and a subfolder, the name is "subfolder -
    // item".
    return parent ? parent->text(0) + " - " + item->text(0) : item->text(0);
}

QTreeWidgetItem *CDevTree::addItem(QTreeWidgetItem *parent, const QString &text, const char *icon)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, text);
    item->setIcon(0, QIcon(QStringLiteral(":/images/") + QLatin1String(icon)));
    return item;
}

QTreeWidgetItem *CDevTree::folder(QTreeWidgetItem *parent, const QString &text, const char *icon)
{
    const int children = parent ? parent->childCount() : topLevelItemCount();
    for (int i = 0; i < children; ++i) {
        QTreeWidgetItem *child = parent ? parent->child(i) : topLevelItem(i);
        // Folders are matched by their shown text, so catalog rows naming the same folder share
        // one item.
        if (child->text(0) == text) {
            return child;
        }
    }
    return addItem(parent, text, icon);
}

void CDevTree::fill(quint16 model, quint8 level, QMap<QString, int> &winTable)
{
    const bool lt = ControllerModel::isLT(model);
    // A place marked for the other model family is skipped; places for both families stay.
    const TreePlace::Models excluded = lt ? TreePlace::Models::NT : TreePlace::Models::LT;
    for (const WindowCatalog::Row &row : WindowCatalog::rows()) {
        const TreePlace &place = row.tree;
        if (!place.text || place.models == excluded || (place.right && !AccessLevel::may(level, *place.right))) {
            continue;
        }
        // For LT models a non-negative ltCount replaces the catalog's count of windows.
        const int count = lt && place.ltCount >= 0 ? place.ltCount : row.count;
        for (int i = 0; i < count; ++i) {
            const auto numbered = [&place, i](const char *text) {
                const QString shown = QString::fromUtf8(text);
                // Example: with firstNumber 1, the first window of "Channel %1" becomes "Channel
                // 1".
                return shown.contains(QLatin1String("%1")) ? shown.arg(i + place.firstNumber) : shown;
            };
            QTreeWidgetItem *parent = nullptr;
            for (const TreeFolder &above : {place.folder, place.subfolder}) {
                if (above.text) {
                    parent = folder(parent, numbered(above.text), above.icon);
                }
            }
            QTreeWidgetItem *item = addItem(parent, numbered(place.text), place.icon);
            // QMap::insert replaces an earlier entry with the same name, so the last window with
            // that name keeps its code.
            winTable.insert(windowName(item), int(WindowCode::make(row.type, row.id, quint8(i))));
        }
    }
}
