#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

// Keeps other programs of this user off a controller while one has it: a lock file named after the
// controller's USB port path in the user's runtime directory, taken before the device is opened. A
// second program is then told plainly that the controller is in use, before it sends anything; the
// kernel's own refusal (-EBUSY on the configuration) comes only half-way through opening, and only
// where a real kernel stands behind the device node.
class DeviceLock
{
public:
    static QString pathFor(const QString &portPath);
    // Whether a live program holds the controller's lock, told without taking it, so a look at the
    // controllers never stands in the way of a program that opens one at that moment.
    static bool heldElsewhere(const QString &portPath);

    // False when another program holds the controller; true when taken, already held here for the same
    // port, or when no lock file can be made at all.
    bool take(const QString &portPath);
    void release();

private:
    std::unique_ptr<QLockFile> lock;
    QString heldPort;
};
