// Comparing the open configuration with a file and with the controller, from the File menu, and
// opening the editor of a difference from the compare window.
#include "configcompare.h"
#include "mcdfile.h"
#include "shellfixture.h"

#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QTableWidget>

namespace {
const QString FileWindow = QStringLiteral("Сравнить с файлом");
const QString ControllerWindow = QStringLiteral("Сравнить с контроллером");
const QString ChannelWindow = QStringLiteral("Сеть - IP Канал 3");
} // namespace

class TestCompare : public QObject
{
    Q_OBJECT

private:
    ShellFixture fx;
    QTemporaryDir dir;

    // Changes the port of IP channel 3 in its editor and keeps it in the open configuration.
    quint16 editChannelPort()
    {
        fx.activate(ChannelWindow);
        QWidget *editor = fx.childWindow(ChannelWindow);
        auto *port = editor->findChild<QSpinBox *>("sPort");
        const int old = port->value();
        port->setValue(old + 100);
        editor->findChild<QPushButton *>("bSave")->click();
        fx.settle();
        return quint16(old);
    }

    ConfigCompare *compareWindow(const QString &title) const
    {
        return qobject_cast<ConfigCompare *>(fx.childWindow(title));
    }

private slots:
    void initTestCase() { fx.initSettings(); }
    void cleanup() { fx.stop(); }

    void fileMenuOffersBothComparisons()
    {
        fx.start(true);
        QVERIFY(!fx.action("compareFileAct")->isEnabled());
        QVERIFY(!fx.action("compareControllerAct")->isEnabled());
        fx.createConfiguration(1);
        QVERIFY(fx.action("compareFileAct")->isEnabled());
        QVERIFY(fx.action("compareControllerAct")->isEnabled());
        // Without a controller only the file is there to compare with.
        fx.window->conn(false);
        QVERIFY(fx.action("compareFileAct")->isEnabled());
        QVERIFY(!fx.action("compareControllerAct")->isEnabled());
        fx.window->conn(true);
        QVERIFY(fx.action("compareControllerAct")->isEnabled());
        const QMenu *file = fx.window->findChild<QMenu *>("fileMenu");
        QVERIFY(file->actions().contains(fx.window->findChild<QMenu *>("compareMenu")->menuAction()));
    }

    void comparesWithAFileAndOpensTheEditor()
    {
        fx.start(true);
        fx.createConfiguration(1);
        const QString saved = dir.filePath("a.mcd");
        fx.prompts.fileNames << saved;
        fx.window->saveAs();
        const quint16 old = editChannelPort();

        fx.prompts.fileNames << saved;
        fx.action("compareFileAct")->trigger();
        fx.settle();
        QCOMPARE(fx.prompts.fileDialogs.last().filter, "файл конфигурации (*.mcd);;Все файлы (*.*)");
        ConfigCompare *window = compareWindow(FileWindow);
        QVERIFY(window);
        auto *table = window->findChild<QTableWidget *>("tDiff");
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->horizontalHeaderItem(3)->text(), "a.mcd");
        QCOMPARE(table->item(0, 0)->text(), "IP Канал 3");
        QCOMPARE(table->item(0, 1)->text(), "Порт");
        QCOMPARE(table->item(0, 2)->text(), QString::number(old + 100));
        QCOMPARE(table->item(0, 3)->text(), QString::number(old));
        QCOMPARE(table->item(0, 4)->text(), ChannelWindow);

        // The editor was closed by its save; a double click opens it again, as the tree does.
        QVERIFY(!fx.childWindow(ChannelWindow));
        emit table->cellDoubleClicked(0, 1);
        fx.settle();
        QWidget *editor = fx.childWindow(ChannelWindow);
        QVERIFY(editor);
        QCOMPARE(editor->findChild<QSpinBox *>("sPort")->value(), old + 100);
    }

    void aFileThatCannotBeReadIsWarnedAbout()
    {
        fx.start(true);
        fx.createConfiguration(1);
        fx.prompts.fileNames << dir.filePath("missing.mcd");
        fx.action("compareFileAct")->trigger();
        fx.settle();
        QVERIFY(!compareWindow(FileWindow));
        QCOMPARE(fx.prompts.warnings.size(), 1);
        QVERIFY(fx.prompts.warnings[0].text.contains("missing.mcd"));
    }

    void comparesWithTheControllerWithoutTouchingTheConfiguration()
    {
        fx.start(true);
        fx.window->read();
        fx.settle();
        ShellFixture::fireTimer(fx.childWindow("Задачи - Прочитать"), "closeTimer");
        fx.settle();
        QVERIFY(fx.window->hasConfiguration());

        fx.action("compareControllerAct")->trigger();
        fx.settle();
        ConfigCompare *window = compareWindow(ControllerWindow);
        QVERIFY(window);
        QCOMPARE(window->findChild<QLabel *>("lStatus")->text(), "Конфигурации совпадают.");

        const quint16 old = editChannelPort();
        window->findChild<QPushButton *>("bRefresh")->click();
        fx.settle();
        auto *table = window->findChild<QTableWidget *>("tDiff");
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->horizontalHeaderItem(3)->text(), "Контроллер");
        QCOMPARE(table->item(0, 3)->text(), QString::number(old));
        // The read for the comparison left the open configuration as the editor kept it.
        QCOMPARE(table->item(0, 2)->text(), QString::number(old + 100));
        emit table->cellDoubleClicked(0, 0);
        fx.settle();
        QCOMPARE(fx.childWindow(ChannelWindow)->findChild<QSpinBox *>("sPort")->value(), old + 100);
    }

    void identifiersAreEditedInTheInformationWindow()
    {
        fx.start(true);
        fx.createConfiguration(2);
        const QString saved = dir.filePath("nt.mcd");
        fx.prompts.fileNames << saved;
        fx.window->saveAs();
        TDev other;
        QCOMPARE(McdFile::read(saved, other), McdFile::Result::Ok);
        other.identifiers()[6] ^= 0x01;
        QCOMPARE(McdFile::write(saved, other), McdFile::Result::Ok);

        fx.prompts.fileNames << saved;
        fx.window->compareFile();
        fx.settle();
        auto *table = compareWindow(FileWindow)->findChild<QTableWidget *>("tDiff");
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, 1)->text(), "Сер. номер");
        QCOMPARE(table->item(0, 4)->text(), "Информация");
    }
};

QTEST_MAIN(TestCompare)
#include "tst_compare.moc"
