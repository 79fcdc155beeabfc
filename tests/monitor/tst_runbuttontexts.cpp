#include "runbuttontexts.h"

#include <QTest>

// The streaming windows' run button texts begin with the Latin capital C.
class TestRunButtonTexts : public QObject
{
    Q_OBJECT

private slots:
    void textsBeginWithTheLatinC()
    {
        QCOMPARE(RunButtonTexts::stop(), QString::fromUtf8("C\u0442\u043e\u043f"));
        QCOMPARE(RunButtonTexts::start(), QString::fromUtf8("C\u0442\u0430\u0440\u0442"));
        QCOMPARE(RunButtonTexts::stop().at(0).unicode(), u'C');
        QVERIFY(RunButtonTexts::start() != QString::fromUtf8("Старт"));
    }
};

QTEST_GUILESS_MAIN(TestRunButtonTexts)
#include "tst_runbuttontexts.moc"
