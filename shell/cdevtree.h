#pragma once

#include <QTreeWidget>

// The device tree: one column, no header.
class CDevTree : public QTreeWidget
{
    Q_OBJECT

public:
    explicit CDevTree(QWidget *parent = nullptr);

    QSize sizeHint() const override;
};
