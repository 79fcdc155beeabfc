#pragma once

#include "controllerinfo.h"

#include <QJsonArray>
#include <QList>
#include <QStringList>

// The attached controllers as t530ctl shows them: one aligned line each (port path, model, software
// version, processor serial, serial number, and what kept the others from being read), or JSON.
class ControllerTable
{
public:
    static QStringList lines(const QList<ControllerInfo> &controllers);
    static QJsonArray json(const QList<ControllerInfo> &controllers);
    // "in use by another program", ...; empty for one that answered.
    static QString stateText(ControllerInfo::State state);
    // The word JSON gives the state: "ready", "busy", ...
    static QString stateName(ControllerInfo::State state);
};
