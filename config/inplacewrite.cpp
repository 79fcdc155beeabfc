#include "inplacewrite.h"

InPlaceWrite::InPlaceWrite(const QString &path) : file(path) {}

InPlaceWrite::~InPlaceWrite()
{
    // Abandoned before its commit: the new contents are not whole.
    if (opened && !done) {
        restore();
    }
}

bool InPlaceWrite::open()
{
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        return false;
    }
    old = file.readAll();
    if (file.error() != QFileDevice::NoError || old.size() != file.size() || !file.seek(0) || !file.resize(0)) {
        file.close();
        return false;
    }
    opened = true;
    return true;
}

bool InPlaceWrite::write(QByteArrayView bytes)
{
    if (!opened || done) {
        return false;
    }
    if (file.write(bytes.data(), bytes.size()) != bytes.size()) {
        restore();
        return false;
    }
    return true;
}

bool InPlaceWrite::commit()
{
    if (!opened || done) {
        return false;
    }
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        restore();
        return false;
    }
    file.close();
    done = true;
    return true;
}

void InPlaceWrite::restore()
{
    file.unsetError();
    // Giving the file back its old length never needs more room than it had before.
    if (file.seek(0) && file.resize(0)) {
        file.write(old);
    }
    file.close();
    done = true;
}
