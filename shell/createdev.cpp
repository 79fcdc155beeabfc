/*
 * Asks for a new configuration's model: Set ends with the combo index plus one, Quit with 0; it
 * blocks the whole application and deletes itself once closed.
 */
#include "createdev.h"

#include "titlefit.h"
#include "ui_createdev.h"

CreateDev::CreateDev(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::CreateDevClass>())
{
    ui->setupUi(this);
    TitleFit::apply(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    connect(ui->bClose, &QPushButton::clicked, this, &CreateDev::Quit);
    connect(ui->bSet, &QPushButton::clicked, this, &CreateDev::Set);
}

CreateDev::~CreateDev() = default;

void CreateDev::Quit()
{
    reject();
}

void CreateDev::Set()
{
    // The first entry gives 1.
    done(ui->boxModel->currentIndex() + 1);
}
