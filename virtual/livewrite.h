#pragma once

#include <QByteArray>
#include <QtGlobal>

// A live write as it reached the controller: header fields and the data bytes in wire order.
struct LiveWrite
{
    quint16 id = 0;
    quint8 op = 0;
    quint8 ch = 0;
    QByteArray data;

    friend bool operator==(const LiveWrite &, const LiveWrite &) = default;
};
