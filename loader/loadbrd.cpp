/*
 * Opens the window that writes the identifiers block. It follows the worker's identifiers record,
 * and its bar ends at the block's fixed size, whatever size was passed in.
 */
#include "loadbrd.h"

LoadBrd::LoadBrd(TThread *thread, const quint8 *block, quint32 size, QWidget *parent)
    : LoadDialog(thread,
                 {.first = tr("Запрос идентификатора устройства"),
                  .started = tr(", загрузка идентификаторов."),
                  .checking = tr(", проверка идентификаторов."),
                  .finished = tr(", идентификаторы загружены."),
                  .failed = tr("Ошибка. Загрузка идентификаторов прервана.")},
                 parent)
{
    connectRecord(this, TThread::MemBrd);
    prepare(TDev::IdentifiersSize);
    thread->loadBrd(block, size);
}
