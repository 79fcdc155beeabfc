/*
 * Between start() and stop(), each monitorRdy hands the worker's queue to MonitorTaker; the
 * callback appends samples up to wanted and records each gap, and reaching the count switches the
 * channel off and emits complete().
 */
#include "monitorrecorder.h"

#include "monitorsamples.h"
#include "monitortaker.h"
#include "tthread.h"

#include <algorithm>

MonitorRecorder::MonitorRecorder(TThread &thread, quint16 channel, int wanted, QObject *parent)
    : QObject(parent), thread(thread), channel(channel), wanted(std::max(wanted, 0))
{
    connect(&thread, &TThread::monitorRdy, this, &MonitorRecorder::take);
}

MonitorRecorder::~MonitorRecorder()
{
    stop();
}

void MonitorRecorder::start()
{
    if (on)
        return;
    taken.clear();
    taken.reserve(wanted);
    missing.clear();
    on = true;
    thread.setMonitor(quint8(channel), true);
}

void MonitorRecorder::stop()
{
    // The exchange makes a second stop, or the destructor after complete, send nothing to the
    // worker.
    if (!std::exchange(on, false))
        return;
    thread.setMonitor(quint8(channel), false);
}

qint64 MonitorRecorder::lostSamples() const
{
    qint64 lost = 0;
    for (const Gap &gap : missing)
        lost += gap.samples;
    return lost;
}

void MonitorRecorder::take(TMon *mon)
{
    if (!on)
        return;
    MonitorTaker::take(thread, mon, channel, [this](const TMonChannel &block, quint64 blocksMissing) {
        if (blocksMissing > 0)
            missing.append({taken.size(), qint64(blocksMissing) * MonitorSamples::MaxSamples});
        const int n = std::min(MonitorSamples::count(block), wanted - int(taken.size()));
        for (int i = 0; i < n; ++i)
            taken.append(MonitorSamples::sample(block, i));
        return taken.size() < wanted;
    });
    if (taken.size() < wanted)
        return;
    stop();
    emit complete();
}
