/*
 * Opens a pseudo-terminal pair in the order posix_openpt, grantpt, unlockpt, ptsname, keeps both
 * ends open, and moves bytes over the non-blocking master. open returns the error text of the
 * first failing step. Any descriptors already opened remain in the fields, and the destructor
 * closes them.
 */
#include "pseudoterminal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {
// Must be called right after the failing call, before anything else can change errno.
QString systemError(const char *what)
{
    return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}
} // namespace

PseudoTerminal::~PseudoTerminal()
{
    if (slave >= 0)
        ::close(slave);
    if (master >= 0)
        ::close(master);
}

QString PseudoTerminal::open()
{
    master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master < 0)
        return systemError("posix_openpt");
    if (grantpt(master) != 0)
        return systemError("grantpt");
    if (unlockpt(master) != 0)
        return systemError("unlockpt");
    const char *name = ptsname(master);
    if (!name)
        return systemError("ptsname");
    path = QString::fromLocal8Bit(name);

    slave = ::open(name, O_RDWR | O_NOCTTY);
    if (slave < 0)
        return systemError("open slave");
    termios settings;
    if (tcgetattr(slave, &settings) != 0)
        return systemError("tcgetattr");
    // Raw mode: no echo, no line buffering, and no special meaning for bytes such as CR or Ctrl+C,
    // so binary traffic passes unchanged.
    cfmakeraw(&settings);
    if (tcsetattr(slave, TCSANOW, &settings) != 0)
        return systemError("tcsetattr");
    return {};
}

QByteArray PseudoTerminal::readAvailable()
{
    char buffer[4096];
    // The master is non-blocking, so with nothing waiting read returns -1 and the result is empty;
    // at most 4096 bytes come per call.
    const ssize_t count = ::read(master, buffer, sizeof buffer);
    return count > 0 ? QByteArray(buffer, count) : QByteArray();
}

void PseudoTerminal::send(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::write(master, bytes.constData() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        // When the client's queue is full, the non-blocking write fails and the rest of the bytes
        // is dropped.
        if (count <= 0)
            return;
        done += count;
    }
}
