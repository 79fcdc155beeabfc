#pragma once

#include "tmon.h"

// Samples of one monitor slot as the worker stores them: each 16-bit half in
// host order, the two halves still high half first. Shared by the oscilloscope
// and t530ctl.
class MonitorSamples
{
public:
    static constexpr int MaxBytes = int(sizeof(TMonChannel::samples));
    static constexpr int MaxSamples = MaxBytes / 4;
    static constexpr double FullScale = 2147483647.0;
    // Samples a second the controller takes on each monitor channel (its audio path's rate).
    static constexpr int SampleRate = 8000;

    // Whole samples in the slot; a count beyond the slot is cut to it.
    static int count(const TMonChannel &slot);
    // Sample i with its halves exchanged.
    static qint32 sample(const TMonChannel &slot, int i);
    // Height in the picture: full positive scale 0, zero 1, full negative scale 2.
    static double y(qint32 sample) { return 1.0 - sample / FullScale; }
    // The heights of all whole samples into y (room for MaxSamples); returns how many.
    static int heights(const TMonChannel &slot, double *y);
};
