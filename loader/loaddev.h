#pragma once

#include "loaddialog.h"
#include "tdev.h"

// Writes the open configuration into the controller and reads it back.
class LoadDev : public LoadDialog
{
    Q_OBJECT

public:
    LoadDev(TThread *thread, const TDev *image, QWidget *parent = nullptr);

public Q_SLOTS:
    void Quit() { quit(); }
    void Start(quint16 type) { start(type); }
    void Check() { check(); }
    void Stop() { stop(); }
    void Error() { error(); }
    void Progress(quint32 num) { progress(num); }
};
