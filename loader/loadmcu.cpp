/*
 * Opens the MCU firmware window, with its bar counting the image's bytes, and queues the load.
 */
#include "loadmcu.h"

LoadMcu::LoadMcu(TThread *thread, const QByteArray &image, QWidget *parent)
    : LoadDialog(thread, firmwareTexts(), parent)
{
    connectRecord(this, TThread::MemMcu);
    prepare(int(image.size()));
    thread->loadMcu(image.constData(), quint32(image.size()));
}
