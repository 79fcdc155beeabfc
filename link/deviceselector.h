#pragma once

#include "controllerinfo.h"

#include <QStringList>

class Clock;
class LinkEvents;
class UsbBackend;

// Finds the controller the link is to open among those attached, by the backend's device choice, and
// looks at any attached controller on its own: opened, asked for its identity and identifiers, let go.
// Runs on the worker thread while the link is closed (the backend has one device open at a time).
class DeviceSelector
{
public:
    DeviceSelector(UsbBackend &usb, Clock &clock, LinkEvents &events);

    // Rescans and returns the index of the controller to open: the chosen one, or the only one when none
    // is chosen; -1 when there is none. Several attached and none chosen is told once (until the
    // controllers attached change), and none of them is opened: which one is not to be guessed.
    int pick();
    // Opens the n-th controller of the last scan, reads what it tells of itself and closes it again,
    // without a word to the link's events.
    ControllerInfo probe(int n);
    // What can be told of the n-th controller of the last scan without opening it: its port, and
    // whether another program holds it.
    ControllerInfo glance(int n);
    // Forgets the several that were told, so the next time is told again.
    void forgetTold() { told.clear(); }

private:
    UsbBackend &usb;
    Clock &clock;
    LinkEvents &events;
    QStringList told;
};
