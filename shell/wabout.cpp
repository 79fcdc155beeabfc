/*
 * Shows the program's major.minor version and, on its close button, asks the host to close the
 * window.
 */
#include "wabout.h"

WAbout::WAbout(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    ui.setupUi(this);
    ui.labVersion->setText(tr("Версия:") + QString::number(VersionMajor) + "." + QString::number(VersionMinor));
    connect(ui.bClose, &QPushButton::clicked, this, &WAbout::Quit);
}

void WAbout::Quit()
{
    emit reqClose(windowTitle(), false);
}
