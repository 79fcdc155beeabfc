#include "controllerconnector.h"
#include "deviceoptions.h"
#include "programversion.h"
#include "prompts.h"
#include "realclock.h"
#include "terminalwindow.h"
#include "usbbackend.h"
#include "virtualcontroller.h"
#include "windowstate.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {
// Help and version are answered without a display, so they work on a server or in a build.
bool onlyInformation(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        for (const char *option : {"-h", "--help", "-?", "--help-all", "-v", "--version"}) {
            if (std::strcmp(argv[i], option) == 0)
                return true;
        }
    }
    return false;
}
} // namespace

int main(int argc, char *argv[])
{
    const bool information = onlyInformation(argc, argv);
    const std::unique_ptr<QCoreApplication> app =
        information ? std::make_unique<QCoreApplication>(argc, argv) : std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setOrganizationName("OOO NPF KORA");
    QCoreApplication::setApplicationName("Terminal T-530A");

    // The toolkit's own dialogs, buttons and help headings speak Russian like the rest of the program,
    // and its calendar names Russian months. Numbers in the windows are formatted without the locale.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QTranslator toolkitTexts;
    if (toolkitTexts.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&toolkitTexts);
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Терминал контроллеров системы Т-530А"));
    parser.addHelpOption();
    const QCommandLineOption version(QStringList{"v", "version"}, QStringLiteral("Показать версию программы."));
    parser.addOption(version);
    DeviceOptions::addOptions(parser, DeviceOptions::HelpLanguage::Russian);
    parser.addPositionalArgument(QStringLiteral("FILE.mcd"),
                                 QStringLiteral("Файл конфигурации, который открыть при запуске, как его открывает "
                                                "\"Открыть\"."),
                                 QStringLiteral("[FILE.mcd]"));
    parser.process(DeviceOptions::normalizedArguments(QCoreApplication::arguments()));

    const QByteArray program = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toLocal8Bit();
    if (parser.isSet(version)) {
        // The version the About window shows.
        std::printf("%s %s\n", program.constData(), ProgramVersion::Text);
        return 0;
    }
    // One main window holds one configuration: a file manager hands over one file per start.
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        std::fprintf(stderr, "%s: one configuration file at a time, not %lld; none was opened\n", program.constData(),
                     static_cast<long long>(files.size()));
        return 1;
    }
    DeviceOptions device;
    QString error;
    if (!device.read(parser, qEnvironmentVariable("T530_DEVICE"), &error)) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program.constData(), qUtf8Printable(error),
                     program.constData());
        return 1;
    }

    if (device.hasFaults())
        std::fprintf(stderr, "Transport faults on: seed %u, rate %s\n", device.faultSeed(),
                     qUtf8Printable(QString::number(device.faultRate())));

    RealClock clock;
    const std::unique_ptr<UsbBackend> usb = device.createBackend(clock, &error);
    if (!usb) {
        std::fprintf(stderr, "%s: %s\n", program.constData(), qUtf8Printable(error));
        // Started from the desktop's menu, nobody reads standard error: the refusal is shown too.
        Prompts().warning(nullptr, QStringLiteral("Терминал контроллеров системы Т-530А"),
                          QStringLiteral("Терминал не запущен: виртуальный контроллер недоступен.\n\n") + error);
        return 1;
    }
    QPointer<TerminalWindow> window = new TerminalWindow(usb.get(), &clock);
    // Quitting while the worker is busy hides the window and closes it once the worker has ended; to the
    // toolkit a hidden window closing is not the last window closing, so the window's end ends the program.
    QObject::connect(window, &QObject::destroyed, qApp, &QCoreApplication::quit);
    // Where the user left it last time.
    new WindowState(window);
    window->show();
    if (!files.isEmpty())
        window->openFile(QFileInfo(files.first()).absoluteFilePath());
    window->controllerConnector()->startUp(device.choice());
    const int code = QCoreApplication::exec();
    // The window deletes itself on close, but the event loop may end before that happens;
    // it must go (and its worker with it) before the backend and the clock.
    delete window;
    VirtualController *controller = DeviceOptions::virtualController(usb.get());
    if (controller && !controller->saveState()) {
        std::fprintf(stderr, "%s: the virtual controller's state could not be written to %s\n", program.constData(),
                     qUtf8Printable(device.virtualOptions().statePath));
        return 1;
    }
    return code;
}
