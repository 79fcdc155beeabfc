/*
 * Text forms of an enumerated controller's identity, each empty unless it identified itself; the
 * serial number text is empty when none was read.
 */
#include "controllerinfo.h"

#include "devimage.h"
#include "imagetext.h"

QString ControllerInfo::model() const
{
    return identified ? DevImage::modelName(identity[0]) : QString();
}

QString ControllerInfo::version() const
{
    return identified ? ImageText::version(identity[1]) : QString();
}

QString ControllerInfo::processorSerial() const
{
    return identified ? ImageText::processorSerial(identity) : QString();
}

QString ControllerInfo::serialNumberText() const
{
    return serialNumber ? QString::number(*serialNumber) : QString();
}
