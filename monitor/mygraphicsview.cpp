/*
 * Turns shown, resized and context-menu events into fit() requests and Ctrl with the wheel into
 * fixed 1.1 zoom steps; all zooming goes through scaleBy(), and scaled() is emitted only when it
 * applied.
 */
#include "mygraphicsview.h"

#include <QContextMenuEvent>
#include <QWheelEvent>
#include <cmath>

MyGraphicsView::MyGraphicsView(QWidget *parent) : QGraphicsView(parent)
{
    setDragMode(RubberBandDrag);
    setBackgroundBrush(QColor(152, 240, 168));
    // Scroll bars that came and went with the zoom would change the viewport under a fitted picture.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

bool MyGraphicsView::scaleBy(double sx, double sy)
{
    const bool usable = std::isfinite(sx) && std::isfinite(sy) && sx > 0 && sy > 0;
    // A view that is minimised or not yet laid out has no area, so no scale is applied to it.
    if (!usable || viewport()->width() <= 0 || viewport()->height() <= 0)
        return false;
    scale(sx, sy);
    return true;
}

void MyGraphicsView::zoomIn()
{
    if (scaleBy(ZoomStep, ZoomStep))
        emit scaled(ZoomStep);
}

void MyGraphicsView::zoomOut()
{
    if (scaleBy(1 / ZoomStep, 1 / ZoomStep))
        emit scaled(1 / ZoomStep);
}

void MyGraphicsView::contextMenuEvent(QContextMenuEvent *event)
{
    // Accepting the event keeps it from going on to the parent, so the right button fits the
    // picture instead of opening a menu.
    event->accept();
    emit fit();
}

void MyGraphicsView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    emit fit();
}

void MyGraphicsView::showEvent(QShowEvent *event)
{
    QGraphicsView::showEvent(event);
    emit fit();
}

void MyGraphicsView::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    event->accept();
    // A purely horizontal wheel turn is accepted but zooms neither way.
    if (event->angleDelta().y() > 0)
        zoomIn();
    else if (event->angleDelta().y() < 0)
        zoomOut();
}
