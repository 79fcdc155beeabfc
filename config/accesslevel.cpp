/*
 * Answers which access levels hold each right: may decides for one level and right, and levelsWith
 * filters levels() through may, keeping their ascending order.
 */
#include "accesslevel.h"

const QList<int> &AccessLevel::levels()
{
    static const QList<int> all{User, Firmware, Plate, Network, Sniffer, Gains, Root};
    return all;
}

bool AccessLevel::may(int level, Right right)
{
    switch (right) {
    case LoadFirmware:
        return level == Firmware || level == Root;
    case WriteIdentifiers:
        return level == Plate || level == Root;
    case Trace:
        return level == Sniffer || level == Root;
    case TuneEncoder:
        return level == Gains || level == Root;
    case TunePhy:
        return level == Network || level == Root;
    case EditHardware:
    case LogPackets:
        return level == Root;
    case WriteOtherVersion:
        // Decided by number, not by list: every level from Firmware (2) up is allowed, while User
        // and Defaults are not.
        return level >= Firmware;
    }
    return false;
}

QList<int> AccessLevel::levelsWith(Right right)
{
    QList<int> result;
    for (const int level : levels()) {
        if (may(level, right))
            result.append(level);
    }
    return result;
}
