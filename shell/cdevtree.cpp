#include "cdevtree.h"

CDevTree::CDevTree(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
}

QSize CDevTree::sizeHint() const
{
    return QSize(190, height());
}
