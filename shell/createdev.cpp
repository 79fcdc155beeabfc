#include "createdev.h"

CreateDev::CreateDev(QWidget *parent) : QDialog(parent)
{
    ui.setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    connect(ui.bClose, &QPushButton::clicked, this, &CreateDev::Quit);
    connect(ui.bSet, &QPushButton::clicked, this, &CreateDev::Set);
}

void CreateDev::Quit()
{
    reject();
}

void CreateDev::Set()
{
    done(ui.boxModel->currentIndex() + 1);
}
