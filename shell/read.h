#pragma once

#include "tdev.h"

#include <QTimer>
#include <QWidget>
#include <memory>

class CloseRequest;

namespace Ui {
class ReadClass;
}

class TThread;

// Follows the worker while it reads the controller's configuration, and hands the image over:
// closes itself with keep half a second after success, without keep five seconds after a failure.
class Read : public QWidget
{
    Q_OBJECT

public:
    static constexpr int SuccessCloseMs = 500;
    static constexpr int ErrorCloseMs = 5000;

    // dest is the image the shell allocated for this read; neither it nor the thread is owned.
    Read(TThread *thread, TDev *dest, quint8 level, QWidget *parent = nullptr);
    ~Read() override;

Q_SIGNALS:
    void reqClose(QString name, bool keep);

public Q_SLOTS:
    void Quit();
    void Start(quint16 model);
    void Stop(TDev *dev);
    void Error();
    void Progress(quint32 num);

private:
    void detach();
    // What closing the window now does with the image: kept after a whole read, dropped otherwise.
    bool keepsImage() const;

    std::unique_ptr<Ui::ReadClass> ui;
    TThread *const thread;
    TDev *const dest;
    QString model;
    bool finished = false;
    QTimer *const closeTimer;
    // A close that did not come through Quit() (close box, the window commands) is a cancel.
    CloseRequest *const closing;
};
