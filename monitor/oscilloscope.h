#pragma once

#include <QList>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace Ui {
class OscilloscopeClass;
}

class QGraphicsLineItem;
class QGraphicsScene;
class QGraphicsSimpleTextItem;
class SweepItem;
class TMon;
class TThread;

// Draws the signal of one monitor channel as a storage oscilloscope: the beam
// sweeps N samples from the left, then starts again and overwrites the oldest
// part in place. Zoom in X and Y by dial and multiplier; a grid with value
// labels follows the part in view. The sweep is one item painting from an
// array, repainted at display rate; up to four windows run at once.
class Oscilloscope : public QWidget
{
    Q_OBJECT

public:
    static constexpr int RefreshMs = 20;

    // channel: 0 and 1 the input signals, 2 and 3 the output signals.
    Oscilloscope(QWidget *parent, TThread *thread, quint16 channel, bool connected);
    ~Oscilloscope() override;

    const SweepItem &sweep() const { return *trace; }
    QGraphicsScene *graphicsScene() const { return scene; }

Q_SIGNALS:
    void reqClose(QString name, bool keep);

public Q_SLOTS:
    void Clear();
    void Quit();
    void Conn(bool on);
    void Run(bool on);
    void SetData(TMon *mon);
    void Size(int n);
    void Fit();
    void ScaleY(int value);
    void ScaleX(int value);
    void ChkScaleY(bool on);
    void ChkScaleX(bool on);
    void Grid(int);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The viewport's rectangle in scene coordinates.
    QRectF visibleRect() const;
    void removeGrid();

    std::unique_ptr<Ui::OscilloscopeClass> ui;
    TThread *const thread;
    const quint16 channel;
    QGraphicsScene *scene;
    SweepItem *trace;
    QList<QGraphicsLineItem *> gridX;
    QList<QGraphicsLineItem *> gridY;
    QList<QGraphicsSimpleTextItem *> labelsX;
    QList<QGraphicsSimpleTextItem *> labelsY;
    double multiplierY = 1;
    double multiplierX = 1;
    QTimer *const refreshTimer;
    bool shown = false;
};
