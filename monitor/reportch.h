#pragma once

#include "reportwindow.h"

#include <memory>

namespace Ui {
class ReportChClass;
}

// Statistics of one IP channel (0..7): its link protocol and its audio.
class ReportCh : public ReportWindow
{
    Q_OBJECT

public:
    ReportCh(QWidget *parent, TThread *thread, quint8 index, bool connected);
    ~ReportCh() override;

private:
    std::unique_ptr<Ui::ReportChClass> ui;
};
