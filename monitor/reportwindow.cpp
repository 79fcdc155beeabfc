#include "reportwindow.h"

#include "gatepermit.h"
#include "lamprow.h"
#include "runbuttontexts.h"
#include "tthread.h"

#include <QGraphicsView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>

ReportWindow::ReportWindow(QWidget *parent, TThread *thread, ReportKind kind, quint8 index)
    : QWidget(parent), thread(thread), kind(kind), index(index)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

ReportWindow::~ReportWindow()
{
    thread->removeReport(quint8(kind), index);
    disconnect(thread, &TThread::reportRdy, this, &ReportWindow::SetData);
}

void ReportWindow::attach(QPushButton *test, QPushButton *reset, QPushButton *close, bool connected)
{
    bTest = test;
    connect(reset, &QPushButton::clicked, this, &ReportWindow::Default);
    connect(close, &QPushButton::clicked, this, &ReportWindow::Quit);
    connect(bTest, &QPushButton::toggled, this, &ReportWindow::Test);
    connect(thread, &TThread::conn, this, &ReportWindow::Conn);
    bTest->setEnabled(connected);

    for (QLabel *label : findChildren<QLabel *>())
        labels.insert(label->objectName(), label);
    for (QProgressBar *bar : findChildren<QProgressBar *>())
        bars.insert(bar->objectName(), bar);
    for (QGraphicsView *view : findChildren<QGraphicsView *>())
        lamps.insert(view->objectName(), new LampRow(view));
    pages = findChild<QStackedWidget *>(QStringLiteral("Pages"));
}

void ReportWindow::Quit()
{
    emit reqClose(windowTitle(), false);
}

void ReportWindow::Default()
{
    // The cleared counters show with the next report.
    thread->resetReport(quint8(kind), index);
}

void ReportWindow::Test(bool on)
{
    if (on) {
        thread->addReport(quint8(kind), index);
        bTest->setText(RunButtonTexts::stop());
        connect(thread, &TThread::reportRdy, this, &ReportWindow::SetData, Qt::UniqueConnection);
        return;
    }
    thread->removeReport(quint8(kind), index);
    stopped();
}

void ReportWindow::Conn(bool on)
{
    // Unchecking a running window stops it first.
    bTest->setChecked(false);
    if (on) {
        bTest->setEnabled(true);
        return;
    }
    stopped();
    bTest->setEnabled(false);
}

void ReportWindow::stopped()
{
    bTest->setChecked(false);
    bTest->setText(RunButtonTexts::start());
    disconnect(thread, &TThread::reportRdy, this, &ReportWindow::SetData);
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
                label->setText(field.text);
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
