#include "ctlprogram.h"
#include "servicecodes.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The terminal's own settings store, where the service codes are kept.
    QCoreApplication::setOrganizationName(ServiceCodes::Organization);
    QCoreApplication::setApplicationName(ServiceCodes::Application);
    CtlProgram program;
    return program.run(QCoreApplication::arguments());
}
