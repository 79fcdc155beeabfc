#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QString>

// Keeps a virtual controller's serial flash and MCU flash in one file between
// runs: an 8-byte tag, the serial flash, then the MCU flash. A program holds
// the file locked while it uses it, so two runs cannot lose each other's changes.
class StateFile
{
public:
    explicit StateFile(const QString &path);

    // Takes the file for this program: locked against every other program, and absent, empty or a
    // state file. Otherwise false with the reason, and the file must not be written.
    bool open(QString *error);
    // False when the file holds no state yet.
    bool load(QByteArray &serialFlash, QByteArray &mcuFlash) const;
    // Replaces the whole file at once; false when it could not be written (the old state stays).
    bool save(const QByteArray &serialFlash, const QByteArray &mcuFlash) const;

    QString path() const { return filePath; }

private:
    QString filePath;
    QLockFile lock;
};
