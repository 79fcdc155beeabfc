#pragma once

#include "controllerinfo.h"

#include <QDialog>
#include <QList>
#include <memory>

namespace Ui {
class ControllerChooserClass;
}

// Asks which of the attached controllers to open: one row each, with the columns "t530ctl list"
// prints and what keeps a controller from being chosen (another program has it, no access). The result
// of exec() is 0 when cancelled, else the chosen row counted from 1.
class ControllerChooser : public QDialog
{
    Q_OBJECT

public:
    explicit ControllerChooser(const QList<ControllerInfo> &controllers, QWidget *parent = nullptr);
    ~ControllerChooser() override;

    // What the state column says of a controller, and why, where that is not plain.
    static QString stateText(ControllerInfo::State state);
    static QString stateHint(ControllerInfo::State state);

public Q_SLOTS:
    void Quit();
    void Set();

private:
    std::unique_ptr<Ui::ControllerChooserClass> ui;
};
