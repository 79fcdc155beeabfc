/*
 * Sets up one IP channel's statistics form, opened on its first tab, and lets ReportWindow run and
 * draw it.
 */
#include "reportch.h"

#include "ui_reportch.h"

ReportCh::ReportCh(QWidget *parent, TThread *thread, quint8 index, bool connected)
    : ReportWindow(parent, thread, ReportKind::Channel, index), ui(std::make_unique<Ui::ReportChClass>())
{
    ui->setupUi(this);
    ui->tabs->setCurrentIndex(0);
    attach(ui->bTest, ui->bReset, ui->bClose, connected);
}

ReportCh::~ReportCh() = default;
