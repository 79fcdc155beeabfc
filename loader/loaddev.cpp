#include "loaddev.h"

LoadDev::LoadDev(TThread *thread, const TDev *image, QWidget *parent)
    : LoadDialog(thread,
                 {.first = tr("Запрос идентификатора устройства"),
                  .started = tr(", загрузка конфигурации."),
                  .checking = tr(", проверка конфигурации."),
                  .finished = tr(", конфигурация загружена."),
                  .failed = tr("Ошибка. Загрузка конфигурации прервана.")},
                 parent)
{
    connectRecord(this, TThread::MemDev);
    // The worker writes and reads back the flash record: the device check word and the configuration.
    prepare(TDev::RecordSize);
    thread->loadDev(image->bytes, TDev::Size);
}
