#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CreateDevClass;
}

// Asks for the model of a new configuration. The result of exec() is 0 when cancelled,
// 1 for T-530LT and 2 for T-530NT.
class CreateDev : public QDialog
{
    Q_OBJECT

public:
    explicit CreateDev(QWidget *parent = nullptr);
    ~CreateDev() override;

public Q_SLOTS:
    void Quit();
    void Set();

private:
    std::unique_ptr<Ui::CreateDevClass> ui;
};
