#include "deviceoptions.h"
#include "realclock.h"
#include "terminalwindow.h"
#include "usbbackend.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QPointer>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("OOO NPF KORA");
    QCoreApplication::setApplicationName("Terminal T-530A");

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Терминал контроллеров системы Т-530А"));
    parser.addHelpOption();
    DeviceOptions::addOptions(parser);
    parser.process(DeviceOptions::normalizedArguments(QCoreApplication::arguments()));

    DeviceOptions device;
    QString error;
    if (!device.read(parser, qEnvironmentVariable("T530_DEVICE"), &error)) {
        const QByteArray program = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toLocal8Bit();
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program.constData(), qUtf8Printable(error),
                     program.constData());
        return 1;
    }

    RealClock clock;
    const std::unique_ptr<UsbBackend> usb = device.createBackend(clock);
    QPointer<TerminalWindow> window = new TerminalWindow(usb.get(), &clock);
    window->show();
    const int code = QApplication::exec();
    // The window deletes itself on close, but the event loop may end before that happens;
    // it must go (and its worker with it) before the backend and the clock.
    delete window;
    return code;
}
