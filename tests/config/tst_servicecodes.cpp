/*
 * Tests ServiceCodes, which matches an entered code to an access level. Stored salted hashes under
 * service/levelN in a QSettings store replace the built-in code for that level, and a level
 * missing from the table is refused. Matching is exact and follows the table's order, so the first
 * level whose code matches wins. A present but malformed entry disables its level. The
 * one-argument levelFor reads only the system store and ignores user- and XDG-chosen places.
 */
#include "servicecodes.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestServiceCodes : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    std::unique_ptr<QSettings> settings;

private Q_SLOTS:
    // Each test starts from a freshly removed store file, so no code carries over between tests.
    void init()
    {
        QVERIFY(dir.isValid());
        QFile::remove(dir.filePath("store.ini"));
        settings = std::make_unique<QSettings>(dir.filePath("store.ini"), QSettings::IniFormat);
    }

    void factoryCodeSelectsItsLevel_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("level");
        // The rows follow the table's order, and the levels are not sorted.
        QTest::newRow("Plate") << "Plate_Opening" << 3;
        QTest::newRow("Oper") << "Oper_Opening" << 1;
        QTest::newRow("Prog") << "Prog_Opening" << 2;
        QTest::newRow("Lan") << "Lan_Opening" << 4;
        QTest::newRow("Sniff") << "Sniff_Opening" << 5;
        QTest::newRow("Lqjuong") << "Lqjuong_Fiqipkv" << 6;
        QTest::newRow("Root") << "Root_Opening" << 10;
    }
    void factoryCodeSelectsItsLevel()
    {
        QFETCH(QString, code);
        QFETCH(int, level);
        QCOMPARE(ServiceCodes::levelFor(code, *settings), level);
    }

    void nearMissSelectsNothing_data()
    {
        QTest::addColumn<QString>("code");
        // Matching is case-sensitive and ignores no whitespace, so each of these near misses gives
        // 0.
        QTest::newRow("lower case") << "root_opening";
        QTest::newRow("upper case") << "ROOT_OPENING";
        QTest::newRow("leading space") << " Root_Opening";
        QTest::newRow("trailing space") << "Root_Opening ";
        QTest::newRow("trailing newline") << "Root_Opening\n";
        QTest::newRow("prefix") << "Root_Openin";
        QTest::newRow("longer") << "Root_Opening_";
        QTest::newRow("level number") << "10";
        QTest::newRow("empty") << "";
    }
    void nearMissSelectsNothing()
    {
        QFETCH(QString, code);
        QCOMPARE(ServiceCodes::levelFor(code, *settings), 0);
    }

    void levelsFollowTheTableOrder()
    {
        // Level order is the table order, which is also the order of matching.
        const std::array<int, ServiceCodes::Count> expected = {3, 1, 2, 4, 5, 6, 10};
        QCOMPARE(ServiceCodes::levels(), expected);
    }

    void storedCodeReplacesOnlyItsLevel()
    {
        // Storing a code for level 10 disables Root_Opening only, and Prog_Opening keeps its
        // built-in level 2.
        QVERIFY(ServiceCodes::setCode(10, "Bench-7734", *settings));
        QCOMPARE(ServiceCodes::levelFor("Bench-7734", *settings), 10);
        QCOMPARE(ServiceCodes::levelFor("Root_Opening", *settings), 0);
        QCOMPARE(ServiceCodes::levelFor("Prog_Opening", *settings), 2);
    }

    void storeHoldsOnlyASaltedHash()
    {
        QVERIFY(ServiceCodes::setCode(2, "Bench-7734", *settings));
        const QString first = settings->value("service/level2").toString();
        QVERIFY(ServiceCodes::setCode(2, "Bench-7734", *settings));
        const QString second = settings->value("service/level2").toString();
        QVERIFY(!first.contains("Bench"));
        // A fresh salt for each call makes the two stored values differ, yet both still verify the
        // same code.
        QVERIFY(first != second);
        QCOMPARE(ServiceCodes::levelFor("Bench-7734", *settings), 2);
    }

    void firstMatchInTableOrderWins()
    {
        // Level 4 comes after level 3 in the table, so the shared code still selects 3.
        QVERIFY(ServiceCodes::setCode(4, "Plate_Opening", *settings));
        QCOMPARE(ServiceCodes::levelFor("Plate_Opening", *settings), 3);
        // Once level 3 has its own code, the shared code falls through to level 4.
        QVERIFY(ServiceCodes::setCode(3, "Other", *settings));
        QCOMPARE(ServiceCodes::levelFor("Plate_Opening", *settings), 4);
    }

    void levelWithoutACodeIsRefused()
    {
        // Levels 7 and 0 are not in the table, so setCode returns false and stores nothing.
        QVERIFY(!ServiceCodes::setCode(7, "Seven", *settings));
        QVERIFY(!ServiceCodes::setCode(0, "Zero", *settings));
        QVERIFY(settings->allKeys().isEmpty());
    }

    void malformedEntryMatchesNothing()
    {
        // A stored entry, even an unreadable one, replaces the built-in code, so Prog_Opening
        // stops matching level 2.
        settings->setValue("service/level2", "Prog_Opening");
        QCOMPARE(ServiceCodes::levelFor("Prog_Opening", *settings), 0);
        settings->setValue("service/level2", "00:1234");
        QCOMPARE(ServiceCodes::levelFor("Prog_Opening", *settings), 0);
    }

    void onlyTheSystemStoreIsRead()
    {
        QTemporaryDir user;
        QVERIFY(user.isValid());
        // Both places are the user's to choose: neither may lend a code.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(user.filePath("home")));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(user.filePath("dirs")));
        for (const char *folder : {"home", "dirs"}) {
            QSettings own(user.filePath(QString::fromLatin1(folder) + "/" + ServiceCodes::Organization + "/" +
                                        ServiceCodes::Application + ".conf"),
                          QSettings::IniFormat);
            QVERIFY(ServiceCodes::setCode(10, "Mine", own));
            QVERIFY(ServiceCodes::setCode(5, "Mine-5", own));
        }
        QSettings userScope(QSettings::NativeFormat, QSettings::UserScope, ServiceCodes::Organization,
                            ServiceCodes::Application);
        QVERIFY(userScope.contains("service/level10"));
        QSettings systemScope(QSettings::NativeFormat, QSettings::SystemScope, ServiceCodes::Organization,
                              ServiceCodes::Application);
        // Plain QSettings does see the planted codes in both scopes, so ignoring them below must
        // come from ServiceCodes itself.
        QVERIFY(systemScope.contains("service/level10"));

        QCOMPARE(ServiceCodes::levelFor("Mine"), 0);
        QCOMPARE(ServiceCodes::levelFor("Mine-5"), 0);
        QCOMPARE(ServiceCodes::levelFor("Root_Opening"), 10);
        // The system store's file lies outside the folders chosen through the environment.
        QVERIFY(!ServiceCodes::systemStore()->fileName().startsWith(user.path()));
    }

    void unwritableStoreIsReported()
    {
        // Below a plain file no store can be made, not even by root.
        QFile plain(dir.filePath("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QSettings unwritable(dir.filePath("plain/store.ini"), QSettings::IniFormat);
        // setCode reports false when the store cannot be written.
        QVERIFY(!ServiceCodes::setCode(2, "Bench-7734", unwritable));
    }
};

QTEST_GUILESS_MAIN(TestServiceCodes)
#include "tst_servicecodes.moc"
