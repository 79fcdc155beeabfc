#pragma once

#include "outcome.h"

#include <QObject>
#include <QString>

class Console;
class DeviceSession;
class TMem;

// Follows one load on the worker's memory record for it, as a loader window does: the progress of
// each phase (write, then verify after Chk) and the end, Stp or Err.
class MemoryJob : public QObject
{
    Q_OBJECT

public:
    struct Texts
    {
        // The closing line on success and on Err.
        QString done;
        QString failed;
        // Said instead of failed when the load ends before it started (no Stt): the boot stream
        // ends so when no controller could be opened in boot mode.
        QString notStarted = {};
        Outcome::Status failedStatus = Outcome::DeviceFailure;
    };

    MemoryJob(DeviceSession &session, Console &console, TMem &mem, quint32 total, const Texts &texts);

    // Waits for the end of a load that the caller has just queued.
    Outcome wait();

private:
    DeviceSession &session;
    Console &console;
    quint32 total;
    Texts texts;
    QString phase;
    bool started = false;
};
