#include "sweepitem.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace {
// A sample of -2^31 lies just below the bottom edge of 2.0.
constexpr double Bottom = 2.0 + 1e-6;
// Below this many device pixels a sample, several samples share a pixel column.
constexpr double SharedColumn = 0.5;

int deviceColumn(const QTransform &toDevice, const QPointF &sample)
{
    return int(std::floor(toDevice.m11() * sample.x() + toDevice.dx()));
}

// A run of samples as one line. The line through the samples of one pixel column covers that column's
// pixels from their lowest to their highest, so the first, the lowest, the highest and the last of the
// column, in their order, draw the same pixels at a fraction of the cost when many share a column.
void drawRun(QPainter *painter, const QPointF *run, int n, QVector<QPointF> &kept)
{
    const QTransform &toDevice = painter->worldTransform();
    if (std::abs(toDevice.m11()) >= SharedColumn) {
        painter->drawPolyline(run, n);
        return;
    }
    kept.clear();
    for (int i = 0; i < n;) {
        const int column = deviceColumn(toDevice, run[i]);
        int end = i, low = i, high = i;
        while (end + 1 < n && deviceColumn(toDevice, run[end + 1]) == column) {
            ++end;
            if (run[end].y() < run[low].y())
                low = end;
            if (run[end].y() > run[high].y())
                high = end;
        }
        for (const int index : {i, std::min(low, high), std::max(low, high), end}) {
            if (kept.isEmpty() || kept.constLast() != run[index])
                kept.append(run[index]);
        }
        i = end + 1;
    }
    if (kept.size() == 1)
        painter->drawPoint(kept.constFirst());
    else
        painter->drawPolyline(kept.constData(), int(kept.size()));
}
} // namespace

SweepItem::SweepItem() : pen(Qt::red, 0)
{
    pen.setCosmetic(true);
    setFlag(ItemUsesExtendedStyleOption);
    setZValue(0);
}

void SweepItem::setSampleCount(int n)
{
    prepareGeometryChange();
    points.resize(std::max(n, 1));
    for (int i = 0; i < points.size(); ++i)
        points[i].setX(i);
    clear();
}

void SweepItem::clear()
{
    x = 0;
    count = 0;
    dirtyFrom = dirtyTo = wrappedFrom = wrappedTo = -1;
    update();
}

void SweepItem::add(double y, int n)
{
    n = std::clamp(n, 1, int(points.size()));
    if (x >= n)
        x = 0;
    overwritten = points[x].y();
    points[x].setY(y);
    touch(x);
    ++x;
    count = std::max(count, x);
}

QLineF SweepItem::segment(int j) const
{
    if (j == 0)
        return QLineF(points[0], points[0]);
    if (j == x && x < count)
        return QLineF(QPointF(j - 1, overwritten), points[j]);
    return QLineF(points[j - 1], points[j]);
}

void SweepItem::touch(int index)
{
    // Segment index + 1 starts at this sample, so it changes too.
    if (dirtyFrom < 0) {
        dirtyFrom = dirtyTo = index;
        return;
    }
    if (index < dirtyFrom) {
        // The beam went round: what was written so far is a strip of its own.
        wrappedFrom = wrappedFrom < 0 ? dirtyFrom : std::min(wrappedFrom, dirtyFrom);
        wrappedTo = std::max(wrappedTo, dirtyTo);
        dirtyFrom = dirtyTo = index;
        return;
    }
    dirtyTo = std::max(dirtyTo, index);
}

void SweepItem::flushUpdates()
{
    if (wrappedFrom >= 0 && dirtyTo + 1 >= wrappedFrom - 1) {
        // The two strips meet: the beam went round the whole width.
        dirtyFrom = std::min(dirtyFrom, wrappedFrom);
        dirtyTo = std::max(dirtyTo, wrappedTo);
        wrappedFrom = wrappedTo = -1;
    }
    if (wrappedFrom >= 0)
        repaintSamples(wrappedFrom, wrappedTo);
    if (dirtyFrom >= 0)
        repaintSamples(dirtyFrom, dirtyTo);
    dirtyFrom = dirtyTo = wrappedFrom = wrappedTo = -1;
}

void SweepItem::repaintSamples(int from, int to)
{
    const QRectF strip(from - 1, 0, to - from + 3, Bottom);
    // Told to the scene as an area rather than as a change of the item, the strip goes straight to the
    // views, and two strips are not merged into the span between them.
    if (QGraphicsScene *shown = scene())
        shown->update(mapRectToScene(strip));
    else
        update(strip);
}

QRectF SweepItem::boundingRect() const
{
    return QRectF(0, 0, points.size(), Bottom);
}

void SweepItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    if (count == 0)
        return;
    painter->setPen(pen);
    // Only the samples in the exposed part, and one beyond each side for the segments crossing its edges.
    const QRectF &exposed = option->exposedRect;
    int first = std::max(int(std::floor(exposed.left())) - 1, 0);
    int last = std::min(int(std::ceil(exposed.right())) + 1, count - 1);
    if (first > last)
        return;
    // Whole pixel columns, so that a strip draws its columns as the whole picture does.
    const QTransform &toDevice = painter->worldTransform();
    while (first > 0 && deviceColumn(toDevice, points[first - 1]) == deviceColumn(toDevice, points[first]))
        --first;
    while (last + 1 < count && deviceColumn(toDevice, points[last + 1]) == deviceColumn(toDevice, points[last]))
        ++last;
    // And the segments that come in from the column before and go out to the one after.
    first = std::max(first - 1, 0);
    last = std::min(last + 1, count - 1);
    // This sweep: samples 0 .. x - 1.
    const int newLast = std::min(last, x - 1);
    if (newLast >= first) {
        if (newLast == 0)
            painter->drawPoint(points[0]);
        else
            drawRun(painter, points.constData() + first, newLast - first + 1, kept);
    }
    // What is left of the sweep before: segment x still starts at the sample x - 1 had.
    const int oldFirst = std::max(first, x);
    if (oldFirst > last)
        return;
    if (x > 0 && oldFirst == x)
        painter->drawLine(QPointF(x - 1, overwritten), points[x]);
    if (oldFirst == 0 && last == 0)
        painter->drawPoint(points[0]);
    else if (last > oldFirst)
        drawRun(painter, points.constData() + oldFirst, last - oldFirst + 1, kept);
}
