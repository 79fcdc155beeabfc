#pragma once

#include "loaddialog.h"

// Writes the identifiers block of the open configuration into the controller's flash.
class LoadBrd : public LoadDialog
{
    Q_OBJECT

public:
    LoadBrd(TThread *thread, const quint8 *block, quint32 size, QWidget *parent = nullptr);

public Q_SLOTS:
    void Quit() { quit(); }
    void Start(quint16 type) { start(type); }
    void Check() { check(); }
    void Stop() { stop(); }
    void Error() { error(); }
    void Progress(quint32 num) { progress(num); }
};
