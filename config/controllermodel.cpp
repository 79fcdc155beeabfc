/*
 * Turns a model name from the options into its identity word, matching "LT" or "NT" in any case
 * and giving 0 for anything else.
 */
#include "controllermodel.h"

quint16 ControllerModel::fromName(const QString &name)
{
    if (name.compare(QLatin1String("LT"), Qt::CaseInsensitive) == 0)
        return TDev::ModelLT;
    if (name.compare(QLatin1String("NT"), Qt::CaseInsensitive) == 0)
        return TDev::ModelNT;
    return 0;
}
