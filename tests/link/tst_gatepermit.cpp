/*
 * Checks that a GatePermit holds permits from a QSemaphore for its lifetime and returns them when
 * the scope is left, whether by normal exit, early return or exception.
 */
#include "gatepermit.h"

#include <QTest>

class TestGatePermit : public QObject
{
    Q_OBJECT

private slots:
    void permitsAreHeldForTheScope()
    {
        QSemaphore gate(12);
        {
            const GatePermit writer(gate, 12);
            QCOMPARE(gate.available(), 0);
        }
        QCOMPARE(gate.available(), 12);
    }

    void everyWayOutGivesThePermitBack()
    {
        QSemaphore gate(4);
        auto reader = [&gate](bool early) {
            // Takes one permit by default, so 3 of 4 remain while it is held.
            const GatePermit permit(gate);
            if (early)
                return gate.available();
            throw 1;
        };
        QCOMPARE(reader(true), 3);
        QVERIFY_THROWS_EXCEPTION(int, reader(false));
        QCOMPARE(gate.available(), 4);
    }
};

QTEST_APPLESS_MAIN(TestGatePermit)
#include "tst_gatepermit.moc"
