#pragma once

#include <QString>

// What a failed USB transfer (a negative errno, as the backend reports it, or a count of bytes too short
// for an answer) means to a technician.
class TransferFault
{
public:
    static QString describe(int result);
};
