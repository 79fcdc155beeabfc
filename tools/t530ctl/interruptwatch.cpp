#include "interruptwatch.h"

#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
// The pipe the handler writes to: read end, write end.
int wakeFds[2] = {-1, -1};

void onSignal(int)
{
    // Only what is safe in a signal handler: one write, errno kept for the code it interrupted.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeFds[1], &byte, 1);
    errno = saved;
}

bool makePipe()
{
    if (::pipe(wakeFds) != 0)
        return false;
    for (const int fd : wakeFds) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        // A handler never waits on a full pipe; the reader never waits on an empty one.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    return true;
}
} // namespace

InterruptWatch::InterruptWatch()
{
    if (!makePipe())
        return;
    notifier = new QSocketNotifier(wakeFds[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &InterruptWatch::drain);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previousInterrupt);
    sigaction(SIGTERM, &action, &previousTerminate);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previousPipe);
}

InterruptWatch::~InterruptWatch()
{
    if (!notifier)
        return;
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGTERM, &previousTerminate, nullptr);
    sigaction(SIGPIPE, &previousPipe, nullptr);
    delete notifier;
    for (int &fd : wakeFds) {
        ::close(fd);
        fd = -1;
    }
}

void InterruptWatch::drain()
{
    char bytes[16];
    while (::read(wakeFds[0], bytes, sizeof bytes) > 0) {
    }
    emit interrupted();
}
