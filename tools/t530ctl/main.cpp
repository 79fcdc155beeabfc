#include "ctlprogram.h"
#include "servicecodes.h"

#include <QApplication>
#include <memory>

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // A new configuration's defaults are written by the editors, built unseen: that command gets a
    // QApplication on the offscreen platform, no display needed. The others need no platform at all.
    std::unique_ptr<QCoreApplication> app;
    if (CtlProgram::needsWindows(arguments)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    // The terminal's own settings store, where the service codes are kept.
    QCoreApplication::setOrganizationName(ServiceCodes::Organization);
    QCoreApplication::setApplicationName(ServiceCodes::Application);
    CtlProgram program;
    return program.run(QCoreApplication::arguments());
}
