/*
 * Sets up one radio interface's statistics form, labels its connector pins from the interface
 * index, and lets ReportWindow run and draw it.
 */
#include "reportrad.h"

#include "ui_reportrad.h"

ReportRad::ReportRad(QWidget *parent, TThread *thread, quint8 index, bool connected)
    : ReportWindow(parent, thread, ReportKind::Radio, index), ui(std::make_unique<Ui::ReportRadClass>())
{
    ui->setupUi(this);
    // Interface 0 is wired to the RADIO connector, interface 1 to the ACCESSORY connector.
    const ReportText::Connector connector = ReportText::connector(index);
    ui->sNtSmPins->setText(connector.heading);
    ui->lab_NtSmPin_0->setText(connector.pins[0]);
    ui->lab_NtSmPin_1->setText(connector.pins[1]);
    ui->lab_NtSmPin_2->setText(connector.pins[2]);
    ui->lab_NtSmVdd->setText(connector.firstVoltage);
    ui->lab_NtSmBat->setText(connector.lastVoltage);
    // Starts on the off page; draw switches pages when a report names one that exists in the Pages
    // stack.
    ui->Pages->setCurrentWidget(ui->pageOff);
    attach(ui->bTest, ui->bReset, ui->bClose, connected);
}

ReportRad::~ReportRad() = default;
