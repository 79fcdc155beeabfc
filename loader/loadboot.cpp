/*
 * Opens the window of a DSP boot stream. It follows the worker's DSP record, counts up to the
 * image's byte size and queues the stream at once, so the window cannot start it later.
 */
#include "loadboot.h"

LoadBoot::LoadBoot(TThread *thread, const QByteArray &image, QWidget *parent)
    : LoadDialog(thread,
                 {.first = tr("Режим Boot загрузки DSP"),
                  .started = tr("Boot загрузка DSP"),
                  .finished = tr("Boot загрузка DSP завершена"),
                  .failed = tr("Ошибка. Boot загрузка прекращена."),
                  .namesModel = false},
                 parent)
{
    connectRecord(this, TThread::MemDsp);
    prepare(int(image.size()));
    thread->loadBoot(image.constData(), quint32(image.size()));
}
