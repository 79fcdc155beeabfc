#pragma once

#include "reportwindow.h"

#include <memory>

namespace Ui {
class ReportClass;
}

// Statistics of the whole controller: its two processors, the Ethernet interface and the error counters.
class Report : public ReportWindow
{
    Q_OBJECT

public:
    // The controller has one general block: index is 0.
    Report(QWidget *parent, TThread *thread, quint8 index, bool connected);
    ~Report() override;

private:
    std::unique_ptr<Ui::ReportClass> ui;
};
