#pragma once

#include <QByteArray>
#include <QString>

// Keeps a virtual controller's serial flash and MCU flash in one file between
// runs: an 8-byte tag, the serial flash, then the MCU flash.
class StateFile
{
public:
    explicit StateFile(const QString &path);

    // False when the file is missing, unreadable or not a state file of the expected size.
    bool load(QByteArray &serialFlash, QByteArray &mcuFlash) const;
    bool save(const QByteArray &serialFlash, const QByteArray &mcuFlash) const;

private:
    QString path;
};
