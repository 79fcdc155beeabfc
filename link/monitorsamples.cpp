/*
 * Joins each slot's two stored 16-bit halves into one signed 32-bit sample and turns samples into
 * picture heights; count limits every index.
 */
#include "monitorsamples.h"

#include <algorithm>

int MonitorSamples::count(const TMonChannel &slot)
{
    return std::min(int(slot.count), MaxBytes) / 4;
}

qint32 MonitorSamples::sample(const TMonChannel &slot, int i)
{
    return qint32(quint32(slot.samples[2 * i]) << 16 | slot.samples[2 * i + 1]);
}

int MonitorSamples::heights(const TMonChannel &slot, double *y)
{
    const int n = count(slot);
    for (int i = 0; i < n; ++i)
        y[i] = MonitorSamples::y(sample(slot, i));
    return n;
}
