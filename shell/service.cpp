#include "service.h"

#include "servicecodes.h"
#include "titlefit.h"
#include "ui_service.h"

Service::Service(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::ServiceClass>())
{
    ui->setupUi(this);
    TitleFit::apply(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    connect(ui->bClose, &QPushButton::clicked, this, &Service::Quit);
    connect(ui->bSet, &QPushButton::clicked, this, &Service::Set);
}

Service::~Service() = default;

void Service::Quit()
{
    reject();
}

void Service::Set()
{
    selected = ServiceCodes::levelFor(ui->eCode->text());
    // The level is the result: exec() deletes this dialog before its caller could ask.
    if (selected != 0) {
        done(selected);
    } else {
        reject();
    }
}
