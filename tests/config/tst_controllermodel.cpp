/*
 * Checks how ControllerModel sorts a 16-bit identity word into the two models and whether it is
 * known, and how it turns a short model name back into that word. Each data row gives the expected
 * answers, and the matching test slot compares ControllerModel's result against them.
 */
#include "controllermodel.h"

#include <QTest>

// Bit 0 of the identity word tells the two models apart; the options name them "LT" and "NT".
class TestControllerModel : public QObject
{
    Q_OBJECT

private slots:
    void modelByIdentityWord_data()
    {
        QTest::addColumn<quint16>("word");
        QTest::addColumn<bool>("nt");
        QTest::addColumn<bool>("known");
        QTest::newRow("T-530LT") << TDev::ModelLT << false << true;
        QTest::newRow("T-530NT") << TDev::ModelNT << true << true;
        QTest::newRow("boot firmware") << quint16(0) << false << false;
        // 0x7777 has bit 0 set, so it counts as NT even though isKnown rejects it; isLT and isNT
        // always disagree, whatever the word.
        QTest::newRow("odd unknown word") << quint16(0x7777) << true << false;
        QTest::newRow("even unknown word") << quint16(0x0402) << false << false;
    }
    void modelByIdentityWord()
    {
        QFETCH(quint16, word);
        QFETCH(bool, nt);
        QFETCH(bool, known);
        QCOMPARE(ControllerModel::isNT(word), nt);
        QCOMPARE(ControllerModel::isLT(word), !nt);
        QCOMPARE(ControllerModel::isKnown(word), known);
    }

    void modelByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<quint16>("word");
        QTest::newRow("LT") << "LT" << TDev::ModelLT;
        QTest::newRow("nt") << "nt" << TDev::ModelNT;
        QTest::newRow("Nt") << "Nt" << TDev::ModelNT;
        // Any name that is not exactly the two letters, in any letter case, maps to 0.
        QTest::newRow("empty") << "" << quint16(0);
        QTest::newRow("full name") << "T-530LT" << quint16(0);
        // No trimming is done, so a leading space gives 0 just as the full product name does.
        QTest::newRow("padded") << " LT" << quint16(0);
    }
    void modelByName()
    {
        QFETCH(QString, name);
        QFETCH(quint16, word);
        QCOMPARE(ControllerModel::fromName(name), word);
    }
};

QTEST_GUILESS_MAIN(TestControllerModel)
#include "tst_controllermodel.moc"
