#pragma once

#include <QtEndian>
#include <QtGlobal>
#include <cstring>

// The configuration image of one controller: exactly 1024 bytes.
// Multi-byte fields are in host (little-endian) order, except the device
// check word, which keeps the order it has in the controller's flash.
struct TDev
{
    static constexpr int Size = 1024;
    static constexpr int FileCheckOffset = 0;
    static constexpr int DeviceCheckOffset = 2;
    static constexpr int ConfigOffset = 4;
    static constexpr int ConfigSize = 794;
    static constexpr int IdentifiersOffset = 798;
    static constexpr int IdentifiersSize = 212;
    static constexpr int IdentityOffset = 1010;
    static constexpr int IdentitySize = 14;
    // The part that travels to and from the flash record: device check word and configuration.
    static constexpr int RecordOffset = DeviceCheckOffset;
    static constexpr int RecordSize = 796;

    static constexpr quint16 ModelLT = 0x0400;
    static constexpr quint16 ModelNT = 0x0401;
    static constexpr quint16 SupportedVersion = 0x0104;

    quint8 bytes[Size];

    quint16 word(int offset) const
    {
        quint16 value;
        std::memcpy(&value, bytes + offset, sizeof value);
        return qFromLittleEndian(value);
    }
    void setWord(int offset, quint16 value)
    {
        value = qToLittleEndian(value);
        std::memcpy(bytes + offset, &value, sizeof value);
    }
    quint16 identityWord(int n) const { return word(IdentityOffset + 2 * n); }
    quint16 modelWord() const { return identityWord(0); }
    quint16 versionWord() const { return identityWord(1); }
    quint8 *identifiers() { return bytes + IdentifiersOffset; }
    const quint8 *identifiers() const { return bytes + IdentifiersOffset; }
};

static_assert(sizeof(TDev) == TDev::Size);
