/*
 * Gives the run button its fixed running and standing texts.
 */
#include "runbuttontexts.h"

QString RunButtonTexts::stop()
{
    return QStringLiteral("Cтоп");
}

QString RunButtonTexts::start()
{
    return QStringLiteral("Cтарт");
}
