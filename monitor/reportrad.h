#pragma once

#include "reportwindow.h"

#include <memory>

namespace Ui {
class ReportRadClass;
}

// The state of one radio interface (0 or 1): its type, the IP channels it is connected to, and
// the page of its controller model and type.
class ReportRad : public ReportWindow
{
    Q_OBJECT

public:
    ReportRad(QWidget *parent, TThread *thread, quint8 index, bool connected);
    ~ReportRad() override;

private:
    std::unique_ptr<Ui::ReportRadClass> ui;
};
