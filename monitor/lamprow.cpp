/*
 * Builds the lamps once from the view's size at construction and afterwards only recolours them,
 * skipping the work when the bits are unchanged.
 */
#include "lamprow.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>

namespace {
const QColor Background(240, 240, 240);
}

LampRow::LampRow(QGraphicsView *view) : QGraphicsScene(view)
{
    const double width = view->width();
    const double height = view->height();
    setSceneRect(0, 0, width, height);
    setBackgroundBrush(Background);
    // Each lamp gets an equal cell of the width and is 80% of the cell or of the height, whichever
    // is smaller: a 400 by 40 view gives cells of 50 and lamps 32 across.
    const double cell = width / Lamps;
    const double diameter = qMin(0.8 * cell, 0.8 * height);
    const QPen outline(Qt::darkGray, 1);
    const QFont font(QStringLiteral("Helvetica"), 8);
    for (int i = 0; i < Lamps; ++i) {
        const QPointF corner(cell * (i + 0.5) - diameter / 2, height / 2 - diameter / 2);
        lamps[i] = addEllipse(QRectF(corner, QSizeF(diameter, diameter)), outline, Background);
        QGraphicsSimpleTextItem *number = addSimpleText(QString::number(i + 1), font);
        number->setPos(corner + QPointF(4, 0.5));
    }
    view->setScene(this);
}

void LampRow::setBits(quint8 bits)
{
    if (bits == lit)
        return;
    lit = bits;
    for (int i = 0; i < Lamps; ++i)
        lamps[i]->setBrush(bits >> i & 1 ? QBrush(Qt::green) : QBrush(Background));
}
