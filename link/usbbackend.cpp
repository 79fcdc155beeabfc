/*
 * Guards the controller choice with a mutex, so any thread may read or change it.
 */
#include "usbbackend.h"

#include <QMutexLocker>

DeviceChoice UsbBackend::deviceChoice() const
{
    QMutexLocker locker(&choiceLock);
    return choice;
}

void UsbBackend::setDeviceChoice(const DeviceChoice &chosen)
{
    QMutexLocker locker(&choiceLock);
    choice = chosen;
}
