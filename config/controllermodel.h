#pragma once

#include "tdev.h"

#include <QString>
#include <QtGlobal>

// The two controller models by their identity word. Layout, defaults, windows, statistics and the
// programs' options tell the T-530LT from the T-530NT here only: bit 0 of the word set is the T-530NT,
// clear the T-530LT, as the controller's own firmware tells them apart.
class ControllerModel
{
public:
    static bool isNT(quint16 word) { return word & 1; }
    static bool isLT(quint16 word) { return !isNT(word); }
    // The word is one of the two models (0 is the boot firmware's, anything else unknown).
    static bool isKnown(quint16 word) { return word == TDev::ModelLT || word == TDev::ModelNT; }
    // The word of a model named as the options name it ("LT" or "NT", either case); 0 for any other name.
    static quint16 fromName(const QString &name);
};
