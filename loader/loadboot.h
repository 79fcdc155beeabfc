#pragma once

#include "loaddialog.h"

#include <QByteArray>

// Streams the DSP firmware into a controller waiting in DSP boot mode.
// The stream is not read back, so there is no checking step.
class LoadBoot : public LoadDialog
{
    Q_OBJECT

public:
    LoadBoot(TThread *thread, const QByteArray &image, QWidget *parent = nullptr);

public Q_SLOTS:
    void Quit() { quit(); }
    void Start(quint16 type) { start(type); }
    void Stop() { stop(); }
    void Error() { error(); }
    void Progress(quint32 num) { progress(num); }
};
