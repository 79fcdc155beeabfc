/*
 * Turns a transfer result into a translated message. A non-negative result is a short answer and
 * reports its byte count. A negative result is matched by its errno, with a general message for
 * the rest. Every message shows the raw result.
 */
#include "transferfault.h"

#include <QCoreApplication>
#include <cerrno>

QString TransferFault::describe(int result)
{
    // A transfer that went through with too few bytes for an answer.
    if (result >= 0)
        return QCoreApplication::translate("TransferFault", "ответ контроллера пришел не полностью (%1 байт)")
            .arg(result);
    // Negating turns -ETIMEDOUT into ETIMEDOUT for the cases. ENXIO and ENODEV share one message.
    switch (-result) {
    case EIO:
        return QCoreApplication::translate("TransferFault", "ошибка ввода-вывода на шине USB (%1)").arg(result);
    case ETIMEDOUT:
        return QCoreApplication::translate("TransferFault", "контроллер не ответил вовремя (%1)").arg(result);
    case ENXIO:
    case ENODEV:
        return QCoreApplication::translate("TransferFault", "контроллер пропал с шины USB (%1)").arg(result);
    case EPIPE:
        return QCoreApplication::translate("TransferFault", "канал USB остановлен (%1)").arg(result);
    default:
        return QCoreApplication::translate("TransferFault", "ошибка обмена по USB (%1)").arg(result);
    }
}
