#pragma once

#include "capturebuffer.h"

#include <QList>
#include <QWidget>
#include <memory>

namespace Ui {
class OscilloscopeClass;
}

class Prompts;
class QGraphicsLineItem;
class QGraphicsScene;
class QGraphicsSimpleTextItem;
class RunControl;
class SweepItem;
class TMon;
class TThread;

// Draws the signal of one monitor channel as a storage oscilloscope: the beam
// sweeps N samples from the left, then starts again and overwrites the oldest
// part in place. Zoom in X and Y by dial and multiplier; a grid with value
// labels follows the part in view. The sweep is one item painting from an
// array, repainted at display rate; up to four windows run at once.
// Every sample since the trace was last started or reset is also kept (a new
// sample count clears only the picture), the newest CaptureSeconds of them: the picture can stand still while they go
// on coming, and they can be saved as sound or as a table, the picture as an image.
class Oscilloscope : public QWidget
{
    Q_OBJECT

public:
    static constexpr int CaptureSeconds = 60;

    // channel: 0 and 1 the input signals, 2 and 3 the output signals. File dialogs and
    // warnings are asked through prompts.
    Oscilloscope(QWidget *parent, TThread *thread, quint16 channel, bool connected, Prompts &prompts);
    ~Oscilloscope() override;

    const SweepItem &sweep() const { return *trace; }
    QGraphicsScene *graphicsScene() const { return scene; }
    const CaptureBuffer &capture() const { return captured; }
    // What the view shows, grid and labels included.
    QPixmap picture() const;

Q_SIGNALS:
    void reqClose(QString name, bool keep);
    // A line for the program's log: a file written.
    void mes(QString text);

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
    // The picture stands still while on; off, it shows the sweep as it now is.
    void Freeze(bool on);
    void SaveWav();
    void SaveCsv();
    void SavePng();
    void CopyPicture();

private:
    void start();
    void stop();
    // Takes every block of the channel waiting in the worker's queue.
    void takeBlocks(TMon *mon);
    // The viewport's rectangle in scene coordinates.
    QRectF visibleRect() const;
    void removeGrid();
    // Draws the samples that came while the picture stood still.
    void catchUp();
    // The file name the user chose, with the suffix added when it has none; empty when cancelled.
    QString askFileName(const QString &filter, const QString &suffix);
    void saveSamples(const QString &filter, const QString &suffix,
                     bool (*save)(const QString &, const QList<qint32> &, int));
    void reportUnwritten(const QString &name);

    std::unique_ptr<Ui::OscilloscopeClass> ui;
    TThread *const thread;
    const quint16 channel;
    Prompts &prompts;
    RunControl *runControl = nullptr;
    QGraphicsScene *scene;
    SweepItem *trace;
    QList<QGraphicsLineItem *> gridX;
    QList<QGraphicsLineItem *> gridY;
    QList<QGraphicsSimpleTextItem *> labelsX;
    QList<QGraphicsSimpleTextItem *> labelsY;
    double multiplierY = 1;
    double multiplierX = 1;
    CaptureBuffer captured;
    // Samples taken while the picture stood still, not yet drawn.
    qint64 undrawn = 0;
};
