/*
 * Sets up the general statistics form; ReportWindow then runs, resets and draws it.
 */
#include "report.h"

#include "ui_report.h"

Report::Report(QWidget *parent, TThread *thread, quint8 index, bool connected)
    : ReportWindow(parent, thread, ReportKind::General, index), ui(std::make_unique<Ui::ReportClass>())
{
    ui->setupUi(this);
    // The loads show on the bars.
    ui->sDspLoad->hide();
    ui->sMcuLoad->hide();
    ui->barDsp->setRange(0, 100);
    ui->barMcu->setRange(0, 100);
    ui->tabs->setCurrentIndex(0);
    // After setupUi, so that attach finds the form's labels, bars and views.
    attach(ui->bTest, ui->bReset, ui->bClose, connected);
}

Report::~Report() = default;
