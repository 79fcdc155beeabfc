#pragma once

#include <QObject>

// Progress relay of one kind of load. The worker fills the three fields just
// before the load starts; the bytes belong to the request being served.
class TMem : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    quint32 addr = 0;
    const quint8 *data = nullptr;
    quint32 size = 0;

Q_SIGNALS:
    void Stt(quint16 type);
    void Chk();
    void Stp();
    void Err();
    void Cnt(quint32 cnt);
    // Why the controller was not given the load, in a technician's words; sent just before Err.
    void Why(QString reason);
};
