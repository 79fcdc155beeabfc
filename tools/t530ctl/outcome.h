#pragma once

#include <QString>

// How a command ended: the program's exit status and the one line it prints before exiting.
struct Outcome
{
    enum Status {
        Success = 0,
        // The controller answered with a failure: refused image, CRC mismatch, verify differences,
        // boot loader gave up, a monitor recording with gaps.
        DeviceFailure = 1,
        // A usage error, a refused level, an unreadable or invalid file, a file (standard output
        // too) that could not be written, or several controllers attached and none chosen.
        UsageError = 2,
        // No controller found, the chosen one absent or held by another program, or the link to it lost.
        NoController = 3,
    };

    Status status = Success;
    QString message;

    static Outcome success(const QString &message = {}) { return {Success, message}; }
    static Outcome deviceFailure(const QString &message) { return {DeviceFailure, message}; }
    static Outcome usageError(const QString &message) { return {UsageError, message}; }
    static Outcome noController(const QString &message) { return {NoController, message}; }
    bool ok() const { return status == Success; }
};
