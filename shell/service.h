#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class ServiceClass;
}

// Asks for a service code. exec() returns the access level the code selects, or 0 when the
// dialog was closed or the code matched none.
class Service : public QDialog
{
    Q_OBJECT

public:
    explicit Service(QWidget *parent = nullptr);
    ~Service() override;

public Q_SLOTS:
    void Quit();
    void Set();

private:
    std::unique_ptr<Ui::ServiceClass> ui;
    int selected = 0;
};
