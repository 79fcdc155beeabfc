#include "loaddsp.h"

LoadDsp::LoadDsp(TThread *thread, const QByteArray &image, QWidget *parent)
    : LoadDialog(thread, firmwareTexts(), parent)
{
    connectRecord(this, TThread::MemDsp);
    prepare(int(image.size()));
    thread->loadDsp(image.constData(), quint32(image.size()));
}
