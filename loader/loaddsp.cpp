/*
 * Opens the DSP firmware window with a box for the fast erase mode. The setting is read once,
 * before the load is queued, and toggling the box only writes it back for the next load.
 */
#include "loaddsp.h"

#include <QCheckBox>
#include <QSettings>

const QString LoadDsp::FastKey = QStringLiteral("dspFastLoad");

LoadDsp::LoadDsp(TThread *thread, const QByteArray &image, QWidget *parent)
    : LoadDialog(thread, firmwareTexts(), parent)
{
    connectRecord(this, TThread::MemDsp);
    prepare(int(image.size()));

    // The load is queued at once, so the box shows how this one runs; a change counts from the next.
    const bool fast = QSettings().value(FastKey, false).toBool();
    auto *chkFast = new QCheckBox(tr("Быстрая загрузка"), this);
    chkFast->setObjectName("chkFast");
    chkFast->setChecked(fast);
    chkFast->setToolTip(tr("Опрос состояния флеш-памяти после стирания каждой страницы вместо паузы 50 мс.\n"
                           "Действует со следующей загрузки DSP ПО."));
    addOption(chkFast);
    connect(chkFast, &QCheckBox::toggled, this, &LoadDsp::storeFast);

    thread->loadDsp(image.constData(), quint32(image.size()),
                    fast ? FlashProgrammer::EraseWait::Poll : FlashProgrammer::EraseWait::Pause);
}

// Static, since it writes straight into the application's default settings and needs nothing of
// this window.
void LoadDsp::storeFast(bool on)
{
    QSettings().setValue(FastKey, on);
}
