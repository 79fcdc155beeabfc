#include "monitorrecorder.h"

#include "gatepermit.h"
#include "monitorsamples.h"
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
    on = true;
    thread.setMonitor(quint8(channel), true);
}

void MonitorRecorder::stop()
{
    if (!std::exchange(on, false))
        return;
    thread.setMonitor(quint8(channel), false);
}

void MonitorRecorder::take(TMon *mon)
{
    if (!on || channel >= std::size(mon->ch))
        return;
    {
        const GatePermit reader(thread.monitorGate());
        TMonChannel &slot = mon->ch[channel];
        const int n = std::min(MonitorSamples::count(slot), wanted - int(taken.size()));
        for (int i = 0; i < n; ++i)
            taken.append(MonitorSamples::sample(slot, i));
        // Consumed, as the oscilloscope does: a later signal for the same block finds nothing new.
        slot.count = 0;
    }
    if (taken.size() < wanted)
        return;
    stop();
    emit complete();
}
