/*
 * Retries the worker's device check with a doubling single-shot delay while disconnected.
 */
#include "reconnector.h"

#include "tthread.h"

#include <QTimer>

Reconnector::Reconnector(TThread *thread, QObject *parent) : QObject(parent), thread(thread), retry(new QTimer(this))
{
    retry->setObjectName("reconnectTimer");
    retry->setSingleShot(true);
    retry->setInterval(FirstMs);
    connect(retry, &QTimer::timeout, this, &Reconnector::tryAgain);
}

void Reconnector::setConnected(bool on)
{
    retry->setInterval(FirstMs);
    if (on)
        retry->stop();
    else
        retry->start();
}

void Reconnector::tryAgain()
{
    thread->checkDev();
    // Delays run 2, 4, 8, 16, 16… seconds; setConnected resets them to two.
    retry->setInterval(qMin(retry->interval() * 2, LongestMs));
    retry->start();
}
