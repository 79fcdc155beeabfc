#include "reportwindow.h"

#include "gatepermit.h"
#include "lamprow.h"
#include "runbuttontexts.h"
#include "runcontrol.h"
#include "tthread.h"

#include <QGraphicsView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>

namespace {
// The minimum size the form gave a figure's label, kept while the label's size is held.
constexpr char MinimumKey[] = "t530FormMinimumSize";

// A label that changes its text asks its layout to be redone and, when the figure's width
// changed its column, the whole window to be repainted, about once a second per window. While
// a shown label's new text fits the room it has, its size is held so that only the label
// repaints; a text that needs more room lets it grow once.
void showFigure(QLabel *label, const QString &text)
{
    if (label->text() == text)
        return;
    if (label->isVisible()) {
        const int room = label->contentsRect().width() - 2 * label->margin() - qMax(label->indent(), 0);
        if (label->fontMetrics().horizontalAdvance(text) <= room) {
            label->setFixedSize(label->size());
        } else {
            label->setMinimumSize(label->property(MinimumKey).toSize());
            label->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
    }
    label->setText(text);
}
} // namespace

ReportWindow::ReportWindow(QWidget *parent, TThread *thread, ReportKind kind, quint8 index)
    : QWidget(parent), thread(thread), kind(kind), index(index)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

ReportWindow::~ReportWindow()
{
    runControl->windowClosing();
}

void ReportWindow::attach(QPushButton *test, QPushButton *reset, QPushButton *close, bool connected)
{
    bTest = test;
    runControl = new RunControl(
        this, bTest, close, connected,
        [this] {
            thread->addReport(quint8(kind), index);
            connect(thread, &TThread::reportRdy, this, &ReportWindow::SetData, Qt::UniqueConnection);
        },
        [this] {
            thread->removeReport(quint8(kind), index);
            disconnect(thread, &TThread::reportRdy, this, &ReportWindow::SetData);
        });
    connect(runControl, &RunControl::closeRequested, this, &ReportWindow::reqClose);
    connect(reset, &QPushButton::clicked, this, &ReportWindow::Default);
    connect(thread, &TThread::conn, this, &ReportWindow::Conn);

    for (QLabel *label : findChildren<QLabel *>()) {
        label->setProperty(MinimumKey, label->minimumSize());
        labels.insert(label->objectName(), label);
    }
    for (QProgressBar *bar : findChildren<QProgressBar *>())
        bars.insert(bar->objectName(), bar);
    for (QGraphicsView *view : findChildren<QGraphicsView *>())
        lamps.insert(view->objectName(), new LampRow(view));
    pages = findChild<QStackedWidget *>(QStringLiteral("Pages"));
}

void ReportWindow::Quit()
{
    runControl->quit();
}

void ReportWindow::Default()
{
    // The cleared counters show with the next report.
    thread->resetReport(quint8(kind), index);
}

void ReportWindow::Test(bool on)
{
    runControl->run(on);
}

void ReportWindow::Conn(bool on)
{
    runControl->setConnected(on);
    // Unlike the other streaming windows, a statistics window that lost the controller says "Cтарт" even
    // when it never ran.
    if (!on)
        bTest->setText(RunButtonTexts::start());
}

void ReportWindow::SetData(TReport *report)
{
    ReportText::Figures figures;
    {
        const GatePermit permit(thread->reportGate());
        figures = ReportText::figures(*report, kind, index);
    }
    draw(figures);
}

void ReportWindow::draw(const ReportText::Figures &figures)
{
    for (const ReportText::Field &field : figures.fields) {
        switch (field.kind) {
        case ReportText::Field::Text:
            if (QLabel *label = labels.value(field.name))
                showFigure(label, field.text);
            break;
        case ReportText::Field::Bar:
            if (QProgressBar *bar = bars.value(field.name)) {
                bar->setRange(0, field.maximum);
                bar->setValue(field.value);
                bar->setFormat(field.text);
            }
            break;
        case ReportText::Field::Lamps:
            if (LampRow *row = lamps.value(field.name))
                row->setBits(quint8(field.value));
            break;
        }
    }
    if (pages && !figures.page.isEmpty()) {
        if (QWidget *page = pages->findChild<QWidget *>(figures.page))
            pages->setCurrentWidget(page);
    }
}
