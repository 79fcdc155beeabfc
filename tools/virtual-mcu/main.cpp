// t530-virtual-mcu: the MCU's ROM serial boot loader on a pseudo-terminal, for
// trying serial flashing tools without hardware.

#include "programversion.h"
#include "pseudoterminal.h"
#include "stm32bootloader.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSaveFile>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {
// Prints the message after the program name on standard error and gives exit status 1, so main can
// return fail(...) directly.
int fail(const QString &message)
{
    std::fprintf(stderr, "t530-virtual-mcu: %s\n", qPrintable(message));
    return 1;
}

// Signals are taken from a descriptor so the serving loop can wait on them with the port.
int stopSignals()
{
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGINT);
    sigaddset(&stopping, SIGTERM);
    // The signals must be blocked; otherwise they are delivered the default way and end the
    // process instead of waiting on the descriptor.
    if (sigprocmask(SIG_BLOCK, &stopping, nullptr) != 0)
        return -1;
    return signalfd(-1, &stopping, SFD_CLOEXEC);
}

// Answers the client until SIGINT or SIGTERM arrives.
bool serve(PseudoTerminal &port, Stm32BootLoader &mcu, int signalFd)
{
    // Index 0 is the port and 1 the signal descriptor; poll waits with no timeout until either is
    // ready.
    pollfd watched[2] = {{port.masterFd(), POLLIN, 0}, {signalFd, POLLIN, 0}};
    for (;;) {
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A pending signal wins over pending input; the signal is not read from the descriptor,
        // which main closes right after.
        if (watched[1].revents)
            return true;
        // Only an error or an invalid descriptor ends serving with failure.
        if (watched[0].revents & (POLLERR | POLLNVAL))
            return false;
        // Each batch that arrived goes to the boot loader, and its answer is sent back at once.
        if (watched[0].revents & POLLIN)
            port.send(mcu.receive(port.readAvailable()));
    }
}

bool saveFlash(const QString &path, const QByteArray &flash)
{
    // QSaveFile replaces the target only on commit, so a failed save leaves an earlier image as it
    // was.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(flash) == flash.size() && file.commit();
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("t530-virtual-mcu"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(ProgramVersion::Text));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Serves the T-530 MCU's serial boot loader (STM32F405/407, 1 MB flash) on a "
                       "pseudo-terminal. Prints the terminal's path as the first line and runs until "
                       "SIGINT or SIGTERM. Pseudo-terminals carry no parity: use 8n1 framing."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption imageOption(QStringLiteral("image"),
                                         QStringLiteral("Write the whole MCU flash to <file> on exit."),
                                         QStringLiteral("file"));
    parser.addOption(imageOption);
    parser.process(app);

    // Set up before the port exists, so SIGINT and SIGTERM are already blocked when the path is
    // printed.
    const int signalFd = stopSignals();
    if (signalFd < 0)
        return fail(QStringLiteral("cannot take SIGINT and SIGTERM"));

    PseudoTerminal port;
    const QString error = port.open();
    if (!error.isEmpty())
        return fail(error);

    Stm32BootLoader mcu;
    mcu.reset(true);

    // The path is flushed at once, so a program reading this output through a pipe gets it while
    // serving is still running.
    std::printf("%s\n", qPrintable(port.slavePath()));
    std::fflush(stdout);

    const bool served = serve(port, mcu, signalFd);
    ::close(signalFd);
    // The image is saved even after a port failure, and a failed save is reported instead of the
    // port failure.
    if (parser.isSet(imageOption) && !saveFlash(parser.value(imageOption), mcu.flash()))
        return fail(QStringLiteral("cannot write ") + parser.value(imageOption));
    if (!served)
        return fail(QStringLiteral("the pseudo-terminal failed"));
    return 0;
}
