/*
 * Checks that FileWarnings::notWritten puts the path, spaces included, into its Russian message
 * unchanged.
 */
#include "filewarnings.h"

#include <QTest>

class TestFileWarnings : public QObject
{
    Q_OBJECT

private slots:
    void notWrittenNamesTheFile()
    {
        QCOMPARE(FileWarnings::notWritten("/tmp/a b.wav"), QString("Файл /tmp/a b.wav не удалось записать."));
    }
};

QTEST_GUILESS_MAIN(TestFileWarnings)
#include "tst_filewarnings.moc"
