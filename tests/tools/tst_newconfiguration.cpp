// A new configuration made in the terminal ("Создать", then "Сохранить как") and one made by
// `t530ctl new` are the same file.
#include "devimage.h"
#include "identifiers.h"
#include "shellfixture.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {
// An unreadable or missing file gives an empty array, which then fails the size comparison instead
// of stopping the test earlier.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The four bytes of the production date inside the image: the identifiers block's offset plus the
// year field's offset within that block.
constexpr int DateOffset = TDev::IdentifiersOffset + Identifiers::YearOffset;
constexpr int DateSize = 4;
} // namespace

class TestNewConfiguration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        fx.initSettings();
    }

    void terminalAndT530ctlWriteTheSameFile_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("model");
        QTest::newRow("LT") << 1 << "LT";
        QTest::newRow("NT") << 2 << "NT";
    }
    void terminalAndT530ctlWriteTheSameFile()
    {
        QFETCH(int, choice);
        QFETCH(QString, model);
        const QString fromTerminal = dir.filePath("terminal-" + model + ".mcd");
        const QString fromCtl = dir.filePath("ctl-" + model + ".mcd");

        // The terminal starts unplugged, because creating and saving a configuration needs no
        // controller.
        fx.start(false);
        fx.createConfiguration(choice);
        // saveAs takes its file name from the scripted prompts, so no file dialog waits for input.
        fx.prompts.fileNames = {fromTerminal};
        fx.window->saveAs();
        fx.stop();

        QProcess ctl;
        // The program runs only after the window is gone. The 60-second wait keeps a hung run from
        // blocking the test for good.
        ctl.start(T530CTL_PATH, {"new", "--model", model, "-o", fromCtl});
        QVERIFY(ctl.waitForFinished(60000));
        QCOMPARE(ctl.exitCode(), 0);

        QByteArray terminal = readAll(fromTerminal);
        QByteArray other = readAll(fromCtl);
        // Both files must have exactly the image size before their bytes are compared.
        QCOMPARE(terminal.size(), TDev::Size);
        QCOMPARE(other.size(), TDev::Size);

        // When the two runs fell on different days, the date bytes and the first two bytes of each
        // file are dropped before comparing, so every other byte must still match.
        if (terminal.mid(DateOffset, DateSize) != other.mid(DateOffset, DateSize)) {
            // Made on either side of midnight: everything else must still agree.
            terminal.remove(DateOffset, DateSize).remove(0, 2);
            other.remove(DateOffset, DateSize).remove(0, 2);
        }
        QCOMPARE(terminal, other);
    }

private:
    ShellFixture fx;
    QTemporaryDir dir;
};

QTEST_MAIN(TestNewConfiguration)
#include "tst_newconfiguration.moc"
