#include "oscilloscope.h"

#include "checkedsave.h"
#include "csvwriter.h"
#include "filewarnings.h"
#include "frameclock.h"
#include "monitorsamples.h"
#include "monitortaker.h"
#include "prompts.h"
#include "runcontrol.h"
#include "sweepitem.h"
#include "tthread.h"
#include "ui_oscilloscope.h"
#include "wavwriter.h"

#include <QBuffer>
#include <QClipboard>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QPixmap>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace {
constexpr int GridLines = 11;
constexpr qreal GridZ = -1000;
constexpr qreal LabelZ = -999;
// Pixels kept free between two grid labels.
constexpr double LabelGap = 6;

// Of the grid lines, every k-th carries a label: k the least of 1, 2, 5 and 10 that keeps labels
// extentPx long apart on lines stepPx apart.
int labelEvery(double stepPx, double extentPx)
{
    for (const int k : {1, 2, 5}) {
        if (k * stepPx >= extentPx + LabelGap)
            return k;
    }
    return GridLines - 1;
}

// Keeps the labels of every k-th line, the first label standing on line `first`.
void thinOut(QList<QGraphicsSimpleTextItem *> &labels, int first, int k)
{
    QList<QGraphicsSimpleTextItem *> kept;
    for (int j = 0; j < labels.size(); ++j) {
        if ((first + j) % k == 0)
            kept.append(labels[j]);
        else
            delete labels[j];
    }
    labels = kept;
}

template <typename Measure> double largest(const QList<QGraphicsSimpleTextItem *> &labels, Measure measure)
{
    double most = 0;
    for (const QGraphicsSimpleTextItem *label : labels)
        most = std::max(most, measure(label->boundingRect()));
    return most;
}

// A value that rounds to zero reads 0, never -0.
QString valueText(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    if (text.startsWith(QLatin1Char('-')) && text.count(QLatin1Char('0')) == text.size() - 1 - (decimals > 0))
        text.remove(0, 1);
    return text;
}
} // namespace

Oscilloscope::Oscilloscope(QWidget *parent, TThread *thread, quint16 channel, bool connected, Prompts &prompts)
    : QWidget(parent), ui(std::make_unique<Ui::OscilloscopeClass>()), thread(thread), channel(channel),
      prompts(prompts), scene(new QGraphicsScene(this)), trace(new SweepItem),
      captured(CaptureSeconds * MonitorSamples::SampleRate)
{
    setAttribute(Qt::WA_DeleteOnClose);
    ui->setupUi(this);
    // The window is never made smaller than its controls need: four tiled on a small screen make the main
    // window scroll rather than crush them.
    layout()->setSizeConstraint(QLayout::SetMinimumSize);
    runControl = new RunControl(
        this, ui->bRun, ui->bClose, connected, [this] { start(); }, [this] { stop(); });
    // The sweep moves all the time: finding items by position would cost more than it saves.
    scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    scene->addItem(trace);

    ui->dialX->setValue(1);
    ui->dialY->setValue(1);
    multiplierX = 1;
    multiplierY = 1;
    Size(ui->spinSize->value());
    ui->graphicsView->setScene(scene);
    ui->graphicsView->scale(0.48, 0.001);

    connect(runControl, &RunControl::closeRequested, this, &Oscilloscope::reqClose);
    connect(ui->bReset, &QPushButton::clicked, this, &Oscilloscope::Clear);
    connect(ui->spinSize, &QSpinBox::valueChanged, this, &Oscilloscope::Size);
    connect(ui->dialY, &QDial::valueChanged, this, &Oscilloscope::ScaleY);
    connect(ui->dialX, &QDial::valueChanged, this, &Oscilloscope::ScaleX);
    connect(ui->chkY1, &QRadioButton::toggled, this, &Oscilloscope::ChkScaleY);
    connect(ui->chkY10, &QRadioButton::toggled, this, &Oscilloscope::ChkScaleY);
    connect(ui->chkY100, &QRadioButton::toggled, this, &Oscilloscope::ChkScaleY);
    connect(ui->chkX1, &QRadioButton::toggled, this, &Oscilloscope::ChkScaleX);
    connect(ui->chkX10, &QRadioButton::toggled, this, &Oscilloscope::ChkScaleX);
    connect(ui->graphicsView, &MyGraphicsView::fit, this, &Oscilloscope::Fit);
    connect(ui->graphicsView, &MyGraphicsView::scaled, this, [this] { Grid(0); });
    connect(ui->graphicsView->horizontalScrollBar(), &QScrollBar::valueChanged, this, &Oscilloscope::Grid);
    connect(ui->graphicsView->verticalScrollBar(), &QScrollBar::valueChanged, this, &Oscilloscope::Grid);
    connect(thread, &TThread::conn, this, &Oscilloscope::Conn);
    connect(thread, &TThread::monitorRdy, this, &Oscilloscope::SetData);
    connect(ui->bFreeze, &QPushButton::toggled, this, &Oscilloscope::Freeze);

    auto *saving = new QMenu(ui->bSave);
    const auto addAction = [saving, this](const QString &text, const char *name, void (Oscilloscope::*slot)()) {
        QAction *action = saving->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
    };
    addAction(tr("Звук (WAV)..."), "actionSaveWav", &Oscilloscope::SaveWav);
    addAction(tr("Отсчеты (CSV)..."), "actionSaveCsv", &Oscilloscope::SaveCsv);
    addAction(tr("Изображение (PNG)..."), "actionSavePng", &Oscilloscope::SavePng);
    saving->addSeparator();
    addAction(tr("Копировать изображение"), "actionCopyPicture", &Oscilloscope::CopyPicture);
    ui->bSave->setMenu(saving);

    // Samples come in blocks many times a frame; the screen is brought up to date at display rate, on the beat
    // every window shares, so the main window paints them all at once.
    connect(&FrameClock::shared(), &FrameClock::frame, this, [this] { trace->flushUpdates(); });
}

Oscilloscope::~Oscilloscope()
{
    runControl->windowClosing();
    delete ui->graphicsView;
    delete scene;
}

void Oscilloscope::Clear()
{
    trace->clear();
    captured.clear();
    undrawn = 0;
}

void Oscilloscope::Quit()
{
    runControl->quit();
}

void Oscilloscope::Conn(bool on)
{
    runControl->setConnected(on);
}

void Oscilloscope::Run(bool on)
{
    runControl->run(on);
}

void Oscilloscope::start()
{
    Clear();
    thread->setMonitor(quint8(channel), true);
    FrameClock::shared().want(this);
}

void Oscilloscope::stop()
{
    // Blocks that came before the stop belong to the capture; the switch-off empties the queue.
    takeBlocks(thread->monitor());
    thread->setMonitor(quint8(channel), false);
    FrameClock::shared().release(this);
    trace->flushUpdates();
}

void Oscilloscope::SetData(TMon *mon)
{
    if (runControl->isRunning())
        takeBlocks(mon);
}

void Oscilloscope::takeBlocks(TMon *mon)
{
    const int n = ui->spinSize->value();
    const bool frozen = ui->bFreeze->isChecked();
    MonitorTaker::take(*thread, mon, channel, [&](const TMonChannel &block, quint64) {
        const int samples = MonitorSamples::count(block);
        for (int i = 0; i < samples; ++i) {
            const qint32 sample = MonitorSamples::sample(block, i);
            captured.append(sample);
            if (!frozen)
                trace->add(MonitorSamples::y(sample), n);
        }
        if (frozen)
            undrawn += samples;
        return true;
    });
}

void Oscilloscope::Size(int n)
{
    scene->setSceneRect(0, 0, n, 2.0);
    trace->setSampleCount(n);
    // A new width starts the picture afresh; what was captured stays, to be saved.
    trace->clear();
    undrawn = 0;
    Fit();
}

QRectF Oscilloscope::visibleRect() const
{
    const QGraphicsView *view = ui->graphicsView;
    return view->mapToScene(view->viewport()->rect()).boundingRect();
}

void Oscilloscope::Fit()
{
    const QRectF v = visibleRect();
    const QRectF s = scene->sceneRect();
    ui->graphicsView->scaleBy(v.width() / s.width() * multiplierX * ui->dialX->value(),
                              v.height() / s.height() * multiplierY * ui->dialY->value());
    Grid(0);
}

void Oscilloscope::ScaleX(int value)
{
    const QRectF v = visibleRect();
    ui->graphicsView->scaleBy(v.width() / scene->sceneRect().width() * value * multiplierX, 1);
    Grid(0);
}

void Oscilloscope::ScaleY(int value)
{
    const QRectF v = visibleRect();
    const QRectF s = scene->sceneRect();
    ui->graphicsView->centerOn(s.width(), s.height() / 2);
    ui->graphicsView->scaleBy(1, v.height() / s.height() * value * multiplierY);
    Grid(0);
}

void Oscilloscope::ChkScaleX(bool on)
{
    // The button that lost its check says nothing new.
    if (!on)
        return;
    multiplierX = ui->chkX10->isChecked() ? 10 : 1;
    ScaleX(ui->dialX->value());
}

void Oscilloscope::ChkScaleY(bool on)
{
    if (!on)
        return;
    multiplierY = ui->chkY100->isChecked() ? 100 : ui->chkY10->isChecked() ? 10 : 1;
    ScaleY(ui->dialY->value());
}

void Oscilloscope::removeGrid()
{
    for (auto *item : std::as_const(gridX))
        delete item;
    for (auto *item : std::as_const(gridY))
        delete item;
    for (auto *item : std::as_const(labelsX))
        delete item;
    for (auto *item : std::as_const(labelsY))
        delete item;
    gridX.clear();
    gridY.clear();
    labelsX.clear();
    labelsY.clear();
}

void Oscilloscope::Grid(int)
{
    removeGrid();
    const QRectF v = visibleRect();
    const QRectF s = scene->sceneRect();
    // A minimised or not yet laid out view has nothing to draw a grid in.
    if (v.width() <= 0 || v.height() <= 0 || !std::isfinite(v.width()) || !std::isfinite(v.height()))
        return;
    ui->boxX->setTitle(QStringLiteral("X=1x") + QString::number(s.width() / v.width(), 'g', 6));
    ui->boxY->setTitle(QStringLiteral("Y=1x") + QString::number(s.height() / v.height(), 'g', 6));
    const int decimals = std::clamp(int(std::lround(std::log10(s.height() / v.height()) + 2)), 0, 9);

    const double x0 = v.x() < 0 ? 0 : v.x();
    const double width = v.x() < 0 ? s.width() : v.width();
    const double y0 = v.y() < 0 ? 0 : v.y();
    const double height = v.y() < 0 ? s.height() : v.height();
    const double top = v.y() < 0 ? 1.0 : 1 - v.y();
    const float stepX = float(width / 10);
    const float stepY = float(height / 10);

    QPen pen(Qt::darkGray, 0);
    pen.setCosmetic(true);
    for (int i = 0; i < GridLines; ++i) {
        const double x = x0 + i * double(stepX);
        const double y = y0 + i * double(stepY);
        gridX.append(scene->addLine(x, y0, x, s.height(), pen));
        gridY.append(scene->addLine(x0, y, s.width(), y, pen));
        gridX.last()->setZValue(GridZ);
        gridY.last()->setZValue(GridZ);

        QGraphicsSimpleTextItem *labelY = scene->addSimpleText(valueText(top - i * double(stepY), decimals));
        labelY->setPos(x0, y);
        labelsY.append(labelY);
        if (i >= 1) {
            QGraphicsSimpleTextItem *labelX = scene->addSimpleText(QString::number(x, 'f', 0));
            labelX->setPos(x, y0 + 5 * double(stepY));
            labelsX.append(labelX);
        }
    }
    // Labels keep their size whatever the zoom: as many as fit without overlapping.
    const QTransform &toView = ui->graphicsView->transform();
    thinOut(labelsX, 1,
            labelEvery(stepX * std::abs(toView.m11()), largest(labelsX, [](const QRectF &r) { return r.width(); })));
    thinOut(labelsY, 0,
            labelEvery(stepY * std::abs(toView.m22()), largest(labelsY, [](const QRectF &r) { return r.height(); })));
    for (auto *label : labelsY + labelsX) {
        label->setBrush(Qt::black);
        label->setZValue(LabelZ);
        label->setFlag(QGraphicsItem::ItemIgnoresTransformations);
        // The sweep repaints under the labels all the time: drawn once, they are copied from then on.
        label->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    }
}

void Oscilloscope::Freeze(bool on)
{
    if (on)
        return;
    catchUp();
    trace->flushUpdates();
}

void Oscilloscope::catchUp()
{
    // The sweep after k more samples depends only on the newest of them and on k modulo its width:
    // drawing the newest r, r = k modulo the width and more than the width, leaves the same picture.
    const qint64 n = ui->spinSize->value();
    qint64 replay = undrawn;
    if (replay > n)
        replay = n + 1 + (replay - n - 1) % n;
    undrawn = 0;
    const QList<qint32> samples = captured.newest(int(replay));
    for (const qint32 sample : samples)
        trace->add(MonitorSamples::y(sample), int(n));
}

QPixmap Oscilloscope::picture() const
{
    return ui->graphicsView->viewport()->grab();
}

QString Oscilloscope::askFileName(const QString &filter, const QString &suffix)
{
    return prompts.saveFileName(this, tr("Сохранить файл"), filter + tr(";;Все файлы (*.*)"), suffix);
}

void Oscilloscope::reportUnwritten(const QString &name)
{
    prompts.warning(this, windowTitle(), FileWarnings::notWritten(name));
}

void Oscilloscope::saveSamples(const QString &filter, const QString &suffix,
                               bool (*save)(const QString &, const QList<qint32> &, int))
{
    if (captured.size() == 0) {
        prompts.warning(this, windowTitle(), tr("Нет отсчетов для сохранения."));
        return;
    }
    // The samples as they are when asked: those that come while the dialog is open are not in the file.
    const QList<qint32> samples = captured.samples();
    const QString name = askFileName(filter, suffix);
    if (name.isEmpty())
        return;
    if (save(name, samples, MonitorSamples::SampleRate))
        emit mes(windowTitle() + tr(": отсчеты сохранены в файл ") + name);
    else
        reportUnwritten(name);
}

void Oscilloscope::SaveWav()
{
    saveSamples(tr("звуковой файл (*.wav)"), QStringLiteral("wav"), &WavWriter::save);
}

void Oscilloscope::SaveCsv()
{
    saveSamples(tr("таблица отсчетов (*.csv)"), QStringLiteral("csv"), &CsvWriter::save);
}

void Oscilloscope::SavePng()
{
    const QPixmap shot = picture();
    const QString name = askFileName(tr("изображение (*.png)"), QStringLiteral("png"));
    if (name.isEmpty())
        return;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CheckedSave file(name);
    if (!shot.save(&buffer, "PNG") || !file.open() || !file.write(bytes) || !file.commit())
        reportUnwritten(name);
    else
        emit mes(windowTitle() + tr(": изображение сохранено в файл ") + name);
}

void Oscilloscope::CopyPicture()
{
    QGuiApplication::clipboard()->setPixmap(picture());
}
