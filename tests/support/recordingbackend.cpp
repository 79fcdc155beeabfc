/*
 * Wraps another UsbBackend and passes every call straight through. For bulk writes and reads only,
 * it also appends a Transfer to a mutex-guarded log once the inner call has returned. Tests read a
 * copy of the log with transfers(), pick out command writes with commands(), and empty it with
 * clear().
 */
#include "recordingbackend.h"

RecordingBackend::RecordingBackend(UsbBackend &inner) : inner(inner)
{
    // The direct connection re-emits in the thread that raised the inner signal, so listeners of
    // this wrapper see device changes without an event loop running here.
    connect(&inner, &UsbBackend::devicesChanged, this, &UsbBackend::devicesChanged, Qt::DirectConnection);
}

int RecordingBackend::scan()
{
    return inner.scan();
}

QString RecordingBackend::portPath(int n)
{
    return inner.portPath(n);
}

bool RecordingBackend::heldElsewhere(int n)
{
    return inner.heldElsewhere(n);
}

int RecordingBackend::open(int n)
{
    return inner.open(n);
}

int RecordingBackend::productString(char *buf, int size)
{
    return inner.productString(buf, size);
}

int RecordingBackend::setConfiguration(int configuration)
{
    return inner.setConfiguration(configuration);
}

int RecordingBackend::claimInterface(int interface)
{
    return inner.claimInterface(interface);
}

int RecordingBackend::releaseInterface(int interface)
{
    return inner.releaseInterface(interface);
}

int RecordingBackend::checkEndpoint(int endpoint)
{
    return inner.checkEndpoint(endpoint);
}

int RecordingBackend::bulkWrite(int endpoint, const char *data, int size, int timeoutMs)
{
    const int result = inner.bulkWrite(endpoint, data, size, timeoutMs);
    // The lock is taken only after the inner transfer returns, so a transfer that waits for its
    // timeout never holds up a log reader; entries are in order of completion.
    QMutexLocker locker(&lock);
    log.append({true, endpoint, QByteArray(data, size), result, timeoutMs});
    return result;
}

int RecordingBackend::bulkRead(int endpoint, char *data, int size, int timeoutMs)
{
    const int result = inner.bulkRead(endpoint, data, size, timeoutMs);
    QMutexLocker locker(&lock);
    // Only bytes actually read are kept: a zero or negative result stores an empty array, while
    // the result itself is still logged.
    log.append({false, endpoint, QByteArray(data, result > 0 ? result : 0), result, timeoutMs});
    return result;
}

void RecordingBackend::close()
{
    inner.close();
}

QList<RecordingBackend::Transfer> RecordingBackend::transfers() const
{
    QMutexLocker locker(&lock);
    return log;
}

QList<QByteArray> RecordingBackend::commands(int id, int op) const
{
    QList<QByteArray> found;
    // A write matches when it went to endpoint 0x01, has at least four bytes, bytes 0 and 1 read
    // high byte first equal id, and byte 2 equals op; bytes 00 05 02 … match id 5, op 2.
    for (const Transfer &t : transfers()) {
        if (t.write && t.endpoint == 0x01 && t.bytes.size() >= 4 &&
            (quint8(t.bytes[0]) << 8 | quint8(t.bytes[1])) == id && quint8(t.bytes[2]) == op)
            found.append(t.bytes);
    }
    return found;
}

void RecordingBackend::clear()
{
    QMutexLocker locker(&lock);
    log.clear();
}
