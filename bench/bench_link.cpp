// Exchanges per second over the device link against a virtual controller that
// answers at once, and the link's own cost per exchange: the total time minus
// the time spent inside the backend.
#include "benchresult.h"
#include "linkevents.h"
#include "realclock.h"
#include "timingbackend.h"
#include "tthread.h"
#include "usblink.h"
#include "virtualcontroller.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QTextStream>
#include <cstdio>

namespace {

// Swallows every message, connection change and read count the link reports, so only the bench's
// own lines reach stdout.
class SilentEvents : public LinkEvents
{
public:
    void linkMessage(const QString &) override {}
    void linkConnected(bool) override {}
    void linkReadCount(quint32) override {}
};

// key names the figures in the RESULT lines (link_<key>_...).
void report(const char *what, const char *key, int exchanges, qint64 totalNs, qint64 backendNs)
{
    // Each figure is per exchange: 200000 exchanges in 2e9 ns give 100000 exchanges/s and 10 us
    // total each; the link's share is what is left after the backend's time.
    const double seconds = totalNs / 1e9;
    std::printf("%-34s %8d exchanges  %10.0f exchanges/s  total %7.2f us  backend %7.2f us  link %6.2f us"
                "  (goal: link under 20 us)\n",
                what, exchanges, exchanges / seconds, totalNs / 1e3 / exchanges, backendNs / 1e3 / exchanges,
                (totalNs - backendNs) / 1e3 / exchanges);
    const QByteArray prefix = QByteArray("link_") + key + "_";
    const QString lines = resultLine(prefix + "rate", exchanges / seconds, "exchanges/s") +
                          resultLine(prefix + "total", totalNs / 1e3 / exchanges, "us") +
                          resultLine(prefix + "backend", backendNs / 1e3 / exchanges, "us") +
                          resultLine(prefix + "link", (totalNs - backendNs) / 1e3 / exchanges, "us");
    std::fputs(qPrintable(lines), stdout);
}

void benchBlockReads(int exchanges)
{
    RealClock clock;
    VirtualController device(clock);
    TimingBackend usb(device);
    SilentEvents events;
    UsbLink link(usb, clock, events);
    // Without a working link nothing is timed and no RESULT lines are printed.
    if (!link.presenceCheck()) {
        std::printf("the virtual controller did not come up\n");
        return;
    }
    QSemaphore gate(12);
    quint32 area[16];
    // Clears the backend time spent by the presence check, so the backend share covers only the
    // timed loop.
    usb.reset();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < exchanges; ++i)
        link.blockRead(Operations::ChannelCounters, quint8(i & 7), area, sizeof area, gate, 12);
    report("block read on the link", "block_read", exchanges, timer.nsecsElapsed(), usb.insideNs());
}

void benchWorkerPolls(int polls)
{
    RealClock clock;
    VirtualController device(clock);
    TimingBackend usb(device);
    TThread thread(&usb, &clock);
    thread.checkDev();
    thread.addReport(1, 0);
    thread.wait();
    // The setup exchanges of checkDev and addReport are done by the wait above; resetting here
    // keeps them out of the backend figure.
    usb.reset();
    QElapsedTimer timer;
    timer.start();
    // Each poll reads two blocks: the channel's counters and its decoder's.
    for (int i = 0; i < polls; ++i)
        thread.pollReport();
    thread.wait();
    report("counter poll through the worker", "worker_poll", polls * 2, timer.nsecsElapsed(), usb.insideNs());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The first argument sets the count, 200000 if absent; the worker bench gets half as many
    // polls, each two exchanges, so an odd count such as 5 gives 4 exchanges there.
    const int exchanges = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200000;
    benchBlockReads(exchanges);
    benchWorkerPolls(exchanges / 2);
    return 0;
}
