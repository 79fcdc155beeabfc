#pragma once

#include <QByteArray>

// One queued request of the worker. The data is the request's own copy.
struct Request
{
    quint16 code = 0;
    quint8 arg1 = 0;
    quint8 arg2 = 0;
    quint32 length = 0;
    QByteArray data;
};
