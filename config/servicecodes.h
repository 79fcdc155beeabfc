#pragma once

#include <QString>
#include <array>
#include <memory>

class QSettings;

// The service codes that select the terminal's access levels. They are kept only as salted SHA-256
// hashes: in the system-wide settings store (group "service", one entry per level) when an
// administrator has set them, else as built-in hashes of the factory codes. The user's own settings
// are never read for them: whoever could write a hash there would choose their own level. A code is
// compared exactly, level by level in the order of levels(), and the first match wins.
class ServiceCodes
{
public:
    static constexpr int Count = 7;
    static const QString Organization;
    static const QString Application;

    // The levels the codes select, in the order the codes are compared.
    static const std::array<int, Count> &levels();

    // The level a code selects, 0 when it matches none. The first form reads the system-wide store.
    static int levelFor(const QString &code);
    static int levelFor(const QString &code, QSettings &settings);

    // Stores a new code for one of levels() as a freshly salted hash; false for any other level or
    // when the store could not be written. The first form writes the system-wide store, which only
    // an administrator may.
    static bool setCode(int level, const QString &code);
    static bool setCode(int level, const QString &code, QSettings &settings);

    // The system-wide store: the toolkit's system scope, in the toolkit's own settings folder
    // (/etc/xdg on Linux). Qt would follow XDG_CONFIG_DIRS there, which any user may point anywhere.
    static std::unique_ptr<QSettings> systemStore();

private:
    static QString key(int level);
    static QString entry(int level, QSettings &settings);
    // An entry is "salt:hash", both in hexadecimal; a malformed entry matches nothing.
    static bool matches(const QString &entry, const QString &code);
};
