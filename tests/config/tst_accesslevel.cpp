/*
 * Checks the access-level rights table. A data-driven test compares, for each right, the list of
 * levels that AccessLevel::levelsWith gives against the expected ascending list. A second test
 * confirms that neither the User level nor the Defaults mode holds any of the rights.
 */
#include "accesslevel.h"

#include <QTest>

// Registering the enum lets QTest keep AccessLevel::Right values in a data column and QFETCH them
// back.
Q_DECLARE_METATYPE(AccessLevel::Right)

class TestAccessLevel : public QObject
{
    Q_OBJECT

private slots:
    void levelsWithARight_data()
    {
        QTest::addColumn<AccessLevel::Right>("right");
        QTest::addColumn<QList<int>>("levels");

        QTest::newRow("firmware loads") << AccessLevel::LoadFirmware << QList<int>{2, 10};
        QTest::newRow("identifiers") << AccessLevel::WriteIdentifiers << QList<int>{3, 10};
        QTest::newRow("trace") << AccessLevel::Trace << QList<int>{5, 10};
        QTest::newRow("encoder gains") << AccessLevel::TuneEncoder << QList<int>{6, 10};
        QTest::newRow("driver settings") << AccessLevel::TunePhy << QList<int>{4, 10};
        QTest::newRow("register level") << AccessLevel::EditHardware << QList<int>{10};
        QTest::newRow("packet log") << AccessLevel::LogPackets << QList<int>{10};
        // Widest row: every level listed in any other row also holds this right.
        QTest::newRow("other software version") << AccessLevel::WriteOtherVersion << QList<int>{2, 3, 4, 5, 6, 10};
    }

    void levelsWithARight()
    {
        QFETCH(AccessLevel::Right, right);
        QFETCH(QList<int>, levels);
        QCOMPARE(AccessLevel::levelsWith(right), levels);
    }

    void theUserLevelAndTheDefaultsModeHaveNoRight()
    {
        // The rights are written out here, so only these eight are checked against both levels.
        for (const AccessLevel::Right right :
             {AccessLevel::LoadFirmware, AccessLevel::WriteIdentifiers, AccessLevel::Trace, AccessLevel::TuneEncoder,
              AccessLevel::TunePhy, AccessLevel::EditHardware, AccessLevel::LogPackets,
              AccessLevel::WriteOtherVersion}) {
            QVERIFY(!AccessLevel::may(AccessLevel::User, right));
            QVERIFY(!AccessLevel::may(AccessLevel::Defaults, right));
        }
    }
};

QTEST_APPLESS_MAIN(TestAccessLevel)
#include "tst_accesslevel.moc"
