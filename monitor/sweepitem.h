#pragma once

#include <QGraphicsItem>
#include <QLineF>
#include <QPen>
#include <QVector>

// The sweeping trace of the oscilloscope, drawn by one item from an array:
// sample x sits at (x, y). Each new sample is the end of segment x, which
// starts where segment x - 1 ends (at x = 0 the segment is a point); past the
// sample count the beam starts again at the left and overwrites the oldest
// part of the sweep in place. Only the part of the sweep in view is drawn.
class SweepItem : public QGraphicsItem
{
public:
    SweepItem();

    // Samples across the picture; forgets the sweep.
    void setSampleCount(int n);
    void clear();
    // Adds a sample at the write position and moves it on; n is the sample count in force.
    void add(double y, int n);

    // Index of the next sample.
    int position() const { return x; }
    // Segments drawn, at most the sample count.
    int segmentCount() const { return count; }
    // Segment j as a line from its start to its end.
    QLineF segment(int j) const;

    // Repaints the part of the sweep changed since the last call: the views repaint just those strips,
    // two of them when the beam went round, never the whole width between them.
    void flushUpdates();

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    void touch(int index);
    void repaintSamples(int from, int to);

    QVector<QPointF> points;
    // The height sample x - 1 had before it was overwritten: segment x still starts there.
    double overwritten = 0;
    int x = 0;
    int count = 0;
    // Samples changed since the last flush: the run being written, and the one written before the beam
    // went round to the left again.
    int dirtyFrom = -1;
    int dirtyTo = -1;
    int wrappedFrom = -1;
    int wrappedTo = -1;
    QPen pen;
    // The samples drawn when several share a pixel column; kept to spare an allocation a paint.
    QVector<QPointF> kept;
};
