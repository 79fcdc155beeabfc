#pragma once

#include "tmem.h"
#include "tthread.h"

#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <memory>

class CloseRequest;

namespace Ui {
class ReadClass;
}

// What the loader windows share: the progress form, the close timer and the
// way they follow one memory record of the worker. Each window queues its
// single load when it is built; it cannot stop the load afterwards.
class LoadDialog : public QWidget
{
    Q_OBJECT

public:
    // Label texts of one kind of load.
    struct Texts
    {
        QString first{};
        // Shown after "Контроллер " and the model, or alone when the load does not name the model.
        QString started{};
        QString checking{};
        QString finished{};
        QString failed{};
        bool namesModel = true;
        // Firmware loads reach a controller running its boot firmware (model word 0) and say so;
        // the other loads show that word as an unknown model.
        bool knowsBootFirmware = false;
    };

    static constexpr int SuccessCloseMs = 1000;
    static constexpr int ErrorCloseMs = 5000;

    // The worker's record the window follows, and the count its progress bar ends at.
    TThread::MemIndex record() const { return loadRecord; }
    int progressMaximum() const;

Q_SIGNALS:
    void reqClose(QString name, bool keep);

protected:
    LoadDialog(TThread *thread, const Texts &texts, QWidget *parent);
    ~LoadDialog() override;

    static Texts firmwareTexts();

    // Wires the button, the close timer and the memory record to the dialog's own slots.
    template <class Dialog> void connectRecord(Dialog *dialog, TThread::MemIndex index);
    // The state before the load: empty bar up to maximum, "Отменить", the first label.
    void prepare(int maximum);
    // Puts a control of the load at the left of the button row.
    void addOption(QWidget *option);

    void quit();
    void start(quint16 type);
    void check();
    void stop();
    void error();
    void progress(quint32 num);

    TThread *const thread;

private:
    void fitLabel();
    QPushButton *closeButton() const;
    QString stepLabel(const QString &step) const;

    const Texts texts;
    // Held by pointer so that users of the dialogs need not see the generated form class.
    const std::unique_ptr<Ui::ReadClass> ui;
    QTimer *closeTimer;
    // A running load's window stays open: only its button and its end close it.
    CloseRequest *closing;
    bool failed = false;
    QString model;
    // Why the worker refused the load, shown under the failure.
    QString reason;
    TThread::MemIndex loadRecord = TThread::MemDev;
};

template <class Dialog> void LoadDialog::connectRecord(Dialog *dialog, TThread::MemIndex index)
{
    // The record emits on the worker thread: these connections are queued then.
    loadRecord = index;
    const TMem *record = thread->mem(index);
    connect(closeButton(), &QPushButton::clicked, dialog, &Dialog::Quit);
    connect(closeTimer, &QTimer::timeout, dialog, &Dialog::Quit);
    connect(record, &TMem::Stt, dialog, &Dialog::Start);
    if constexpr (requires { &Dialog::Check; })
        connect(record, &TMem::Chk, dialog, &Dialog::Check);
    connect(record, &TMem::Stp, dialog, &Dialog::Stop);
    connect(record, &TMem::Err, dialog, &Dialog::Error);
    connect(record, &TMem::Cnt, dialog, &Dialog::Progress);
    connect(record, &TMem::Why, dialog, [dialog](const QString &reason) { dialog->reason = reason; });
}
