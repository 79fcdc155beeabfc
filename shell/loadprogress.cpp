/*
 * Shows in the status bar which followed load is running and how far it is. follow registers a
 * load with its maximum; the worker's TMem signals then update its count (Cnt) or end it (Stp,
 * Err). Only followed records are shown, and changed is emitted whenever a load starts or ends
 * being followed. running asks the worker directly, followed or not.
 */
#include "loadprogress.h"

#include "prompts.h"
#include "terminalwindow.h"
#include "tmem.h"

#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

namespace {
// The four records watched, in the order running lists them.
constexpr TThread::MemIndex Records[] = {TThread::MemDsp, TThread::MemMcu, TThread::MemDev, TThread::MemBrd};
// How long the end of a load stays in the status bar.
constexpr int EndShownMs = 5000;
} // namespace

LoadProgress::LoadProgress(TThread *thread, QStatusBar *bar) : QObject(bar), thread(thread), bar(bar)
{
    // Both widgets belong to the status bar once added.
    label = new QLabel;
    label->setObjectName("loadState");
    progressBar = new QProgressBar;
    progressBar->setObjectName("loadProgress");
    progressBar->setMaximumWidth(160);
    bar->addPermanentWidget(label);
    bar->addPermanentWidget(progressBar);
    label->hide();
    progressBar->hide();
    for (const TThread::MemIndex record : Records) {
        const TMem *mem = thread->mem(record);
        // Each record's signals carry its index into the lambdas; Stp ends normally, Err ends as
        // failed.
        connect(mem, &TMem::Cnt, this, [this, record](quint32 count) { progress(record, count); });
        connect(mem, &TMem::Stp, this, [this, record] { ended(record, false); });
        connect(mem, &TMem::Err, this, [this, record] { ended(record, true); });
    }
}

QString LoadProgress::loadName(TThread::MemIndex record)
{
    switch (record) {
    case TThread::MemDsp:
        return tr("ПО DSP");
    case TThread::MemMcu:
        return tr("ПО MCU");
    case TThread::MemDev:
        return tr("конфигурации");
    case TThread::MemBrd:
        return tr("идентификаторов");
    }
    // A value outside the four gives an empty name.
    return QString();
}

void LoadProgress::follow(TThread::MemIndex record, int maximum)
{
    // Following a record again restarts its count at zero.
    loads[record] = Load{maximum, 0};
    show();
    emit changed();
}

void LoadProgress::tellGoesOn(TThread::MemIndex record, TerminalWindow *window)
{
    // Warns only while the worker is still loading that record.
    if (!thread->isLoading(record))
        return;
    window->prompts().warning(window, Prompts::titleOf(window),
                              tr("Загрузка %1 продолжается: начатую загрузку прервать нельзя. Её ход показан в "
                                 "строке состояния главного окна.")
                                  .arg(loadName(record)));
}

QStringList LoadProgress::running() const
{
    QStringList names;
    for (const TThread::MemIndex record : Records) {
        if (thread->isLoading(record))
            names << loadName(record);
    }
    return names;
}

void LoadProgress::progress(TThread::MemIndex record, quint32 count)
{
    const auto load = loads.find(record);
    // Counts for a load that was not followed are dropped.
    if (load == loads.end())
        return;
    load->count = count;
    show();
}

void LoadProgress::ended(TThread::MemIndex record, bool failed)
{
    // The end of a load never followed shows no message and emits nothing.
    if (!loads.remove(record))
        return;
    bar->showMessage((failed ? tr("Загрузка %1 прервана") : tr("Загрузка %1 окончена")).arg(loadName(record)),
                     EndShownMs);
    show();
    emit changed();
}

void LoadProgress::show()
{
    if (loads.isEmpty()) {
        label->hide();
        progressBar->hide();
        return;
    }
    // The first load still running; a second one waits behind it in the worker's queue anyway.
    const auto first = loads.constBegin();
    label->setText(tr("Загрузка %1").arg(loadName(TThread::MemIndex(first.key()))));
    // A maximum of 0 would turn the bar into a busy indicator, so it is at least 1; a count of 300
    // against 200 shows 200.
    progressBar->setMaximum(qMax(1, first->maximum));
    progressBar->setValue(int(qMin<quint32>(first->count, quint32(qMax(1, first->maximum)))));
    label->show();
    progressBar->show();
}
