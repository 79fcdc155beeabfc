/*
 * Checks and stores service codes as "salt:hash" entries. levelFor walks levels() in BuiltIn table
 * order, gets each level's entry from the given settings or the built-in table, and has matches()
 * hash the code with that entry's salt. setCode makes a random salt and writes a new entry under
 * the level's key.
 */
#include "servicecodes.h"

#include <QCryptographicHash>
#include <QLibraryInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <algorithm>

namespace {
// Four 32-bit words make a 16-byte salt, written as 32 hex digits.
constexpr int SaltWords = 4;

struct BuiltInCode
{
    int level;
    const char *entry;
};

// Hashes of the factory codes, generated once; the codes themselves are not part of the program.
constexpr BuiltInCode BuiltIn[ServiceCodes::Count] = {
    {3, "8002a26346b96a6f9ba01d73390b1312:1cf302cf66dffb99c98f9c41097ad0ec340335a9393052b7668bc34b733e2b0f"},
    {1, "9e615114bb90c3f80f56c600d57dc968:f10db43a4a942476a490890a521da96258fb48952a137ed376f8e32e97bacf32"},
    {2, "888ff4678b165c67c0d8fc17b903b91d:d124e15332272e8f5da122368158f89ebb5f6e0bd4aae53424c523efc9817897"},
    {4, "0ea86066402ef8887834fb7187a4b2c2:3a95b2ce8484b2ed0cf8f35b4ce363998d03ba511cfed2618fc0952e49aad3eb"},
    {5, "844029c8be2771012122c635de460b0d:8cab1bf4c272a98585206171ccf17b8c744d3a47883418c56ef3ed8b00951723"},
    {6, "833cd00cfaa5f5b3e56ebbfdc8e03d88:8ff447214800d4ad66ddb3dfaa389e21ee89ac9ed25e033e1892ea76e90ed4ed"},
    {10, "35ced0911009e2a037db3a7360a1b1b6:756e02faa10ef694b917ff2ac1a1b8ef7503432085bd45c8618d44e236849964"},
};

// The salt goes in first, then the code's UTF-8 bytes. setCode and matches both use this order, so
// their hashes agree.
QByteArray saltedHash(const QByteArray &salt, const QString &code)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salt);
    hash.addData(code.toUtf8());
    return hash.result();
}

// Takes as long for a wrong hash as for a right one.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // ORs together the XOR of every byte pair without stopping early, so any differing byte leaves
    // a nonzero result.
    quint8 difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= quint8(a[i] ^ b[i]);
    return difference == 0;
}
} // namespace

const QString ServiceCodes::Organization = QStringLiteral("OOO NPF KORA");
const QString ServiceCodes::Application = QStringLiteral("Terminal T-530A");

const std::array<int, ServiceCodes::Count> &ServiceCodes::levels()
{
    // Built once, on the first call, in table order, so the comparison starts with level 3, then
    // 1, then 2.
    static const std::array<int, Count> order = [] {
        std::array<int, Count> result{};
        for (int i = 0; i < Count; ++i)
            result[i] = BuiltIn[i].level;
        return result;
    }();
    return order;
}

int ServiceCodes::levelFor(const QString &code)
{
    return levelFor(code, *systemStore());
}

int ServiceCodes::levelFor(const QString &code, QSettings &settings)
{
    // If two levels share a code, the one earlier in levels() is returned.
    for (const int level : levels()) {
        if (matches(entry(level, settings), code))
            return level;
    }
    return 0;
}

bool ServiceCodes::setCode(int level, const QString &code)
{
    return setCode(level, code, *systemStore());
}

bool ServiceCodes::setCode(int level, const QString &code, QSettings &settings)
{
    // An unknown level is refused before the settings are touched.
    if (std::find(levels().begin(), levels().end(), level) == levels().end())
        return false;
    std::array<quint32, SaltWords> words;
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    const QByteArray salt(reinterpret_cast<const char *>(words.data()), sizeof words);
    // Nothing is written to a read-only store.
    if (!settings.isWritable())
        return false;
    settings.setValue(key(level), QString::fromLatin1(salt.toHex() + ':' + saltedHash(salt, code).toHex()));
    // sync flushes the write, so status() reports a failure to write it.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

std::unique_ptr<QSettings> ServiceCodes::systemStore()
{
#ifdef Q_OS_UNIX
    // On Unix the path is built from Qt's own settings folder and read as an INI file.
    const QString folder = QLibraryInfo::path(QLibraryInfo::SettingsPath);
    return std::make_unique<QSettings>(folder + u'/' + Organization + u'/' + Application + QStringLiteral(".conf"),
                                       QSettings::IniFormat);
#else
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::SystemScope, Organization, Application);
#endif
}

QString ServiceCodes::key(int level)
{
    // Level 3 gives the key "service/level3".
    return QStringLiteral("service/level%1").arg(level);
}

QString ServiceCodes::entry(int level, QSettings &settings)
{
    // A stored value replaces the built-in one even when it is malformed, and a malformed value
    // then matches nothing.
    const QVariant stored = settings.value(key(level));
    if (stored.isValid())
        return stored.toString();
    for (const BuiltInCode &code : BuiltIn) {
        if (code.level == level)
            return QString::fromLatin1(code.entry);
    }
    // An empty entry has no colon, so matches() rejects it.
    return {};
}

bool ServiceCodes::matches(const QString &entry, const QString &code)
{
    const qsizetype colon = entry.indexOf(u':');
    if (colon < 0)
        return false;
    const QByteArray salt = QByteArray::fromHex(entry.left(colon).toLatin1());
    const QByteArray hash = QByteArray::fromHex(entry.mid(colon + 1).toLatin1());
    // Rejects an empty salt and any hash that is not 32 bytes long.
    if (salt.isEmpty() || hash.size() != QCryptographicHash::hashLength(QCryptographicHash::Sha256))
        return false;
    return sameBytes(saltedHash(salt, code), hash);
}
