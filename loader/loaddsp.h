#pragma once

#include "loaddialog.h"

#include <QByteArray>

// Writes the DSP firmware into the controller's serial flash.
class LoadDsp : public LoadDialog
{
    Q_OBJECT

public:
    // Settings key of the fast load: each page erase is waited for by the flash's status
    // instead of the fixed pause. Off unless the technician turned it on.
    static const QString FastKey;

    LoadDsp(TThread *thread, const QByteArray &image, QWidget *parent = nullptr);

public Q_SLOTS:
    void Quit() { quit(); }
    void Start(quint16 type) { start(type); }
    void Check() { check(); }
    void Stop() { stop(); }
    void Error() { error(); }
    void Progress(quint32 num) { progress(num); }

private:
    static void storeFast(bool on);
};
