#pragma once

#include "loaddialog.h"

#include <QByteArray>

// Writes the MCU firmware through the controller's serial boot loader.
class LoadMcu : public LoadDialog
{
    Q_OBJECT

public:
    LoadMcu(TThread *thread, const QByteArray &image, QWidget *parent = nullptr);

public Q_SLOTS:
    void Quit() { quit(); }
    void Start(quint16 type) { start(type); }
    void Check() { check(); }
    void Stop() { stop(); }
    void Error() { error(); }
    void Progress(quint32 num) { progress(num); }
};
