#pragma once

#include <QString>
#include <array>

class QSettings;

// The service codes that select the terminal's access levels. They are kept only as salted SHA-256
// hashes: in the settings store (group "service", one entry per level) when an administrator has set
// them, else as built-in hashes of the factory codes. A code is compared exactly, level by level in
// the order of levels(), and the first match wins.
class ServiceCodes
{
public:
    static constexpr int Count = 7;
    static const QString Organization;
    static const QString Application;

    // The levels the codes select, in the order the codes are compared.
    static const std::array<int, Count> &levels();

    // The level a code selects, 0 when it matches none. The first form reads the program's settings store.
    static int levelFor(const QString &code);
    static int levelFor(const QString &code, QSettings &settings);

    // Stores a new code for one of levels() as a freshly salted hash; false for any other level.
    static bool setCode(int level, const QString &code);
    static bool setCode(int level, const QString &code, QSettings &settings);

private:
    static QString key(int level);
    static QString entry(int level, QSettings &settings);
    // An entry is "salt:hash", both in hexadecimal; a malformed entry matches nothing.
    static bool matches(const QString &entry, const QString &code);
};
