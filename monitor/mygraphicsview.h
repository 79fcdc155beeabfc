#pragma once

#include <QGraphicsView>

// The oscilloscope's view: rubber-band dragging on a light green background;
// the context-menu request (right button) asks for the picture to be fitted,
// and so does the view each time it is shown or changes its size (a resized,
// maximized or arranged window). Ctrl with the wheel zooms.
class MyGraphicsView : public QGraphicsView
{
    Q_OBJECT

public:
    static constexpr double ZoomStep = 1.1;

    explicit MyGraphicsView(QWidget *parent = nullptr);

    // Scales the view unless the factors would leave it singular (not finite or not
    // positive) or there is no viewport to show it in; true when it scaled.
    bool scaleBy(double sx, double sy);

Q_SIGNALS:
    void scaled(double factor);
    void fit();

public Q_SLOTS:
    void zoomIn();
    void zoomOut();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
};
