/*
 * Checks the service-code dialog and the access levels its codes select. fx.enterServiceCode types
 * a code; the main window's accessLevel changes, and on a change the device tree and its dock are
 * rebuilt with the service items of that level while open child windows close. A wrong code or the
 * current level leaves level, windows and tree as they were, and userAct or the user code return
 * to level 1. The last test follows the level into the worker by counting refusals logged when
 * writing to a controller of another software version.
 */
#include "shellfixture.h"

#include <QLabel>

namespace {
// The tree items that appear only in service modes; level 10 offers all six.
const QStringList ServiceItems{
    "Задачи - Загрузить DSP ПО", "Задачи - Загрузить MCU ПО", "Задачи - Загрузить ID", "Сеть - MAC", "Радио - Кодек",
    "Монитор - Трассировка"};
} // namespace

class TestServiceModes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { fx.initSettings(); }
    void cleanup() { fx.stop(); }

    void serviceDialog();
    void eachCodeSelectsItsLevel_data();
    void eachCodeSelectsItsLevel();
    void wrongCodeChangesNothing_data();
    void wrongCodeChangesNothing();
    void sameLevelChangesNothing();
    void levelChangeRebuildsTreeAndClosesWindows();
    void levelChangeWithoutConfiguration();
    void userReturnsToLevelOne();
    void workerFollowsTheLevel();

private:
    // The controller reports another software version than the one of a new image.
    QStringList writeAndLog();

    ShellFixture fx;
};

void TestServiceModes::serviceDialog()
{
    fx.start(false);
    QStringList seen;
    // The dialog hook records the texts and the maximum code length, then closes the dialog with
    // bClose so it returns without a code.
    fx.prompts.onDialog = [&seen](QDialog *dialog) {
        auto *code = dialog->findChild<QLineEdit *>("eCode");
        seen << dialog->windowTitle() << dialog->findChild<QLabel *>("label")->text()
             << dialog->findChild<QPushButton *>("bSet")->text() << dialog->findChild<QPushButton *>("bClose")->text()
             << QString::number(code->maxLength());
        // Any wrong frame property adds a marker, so one QCOMPARE of the list covers them all.
        if (code->echoMode() != QLineEdit::Password || !dialog->testAttribute(Qt::WA_DeleteOnClose) ||
            dialog->windowModality() != Qt::ApplicationModal || dialog->parent() != dialog->window()->parent()) {
            seen << "wrong frame";
        }
        dialog->findChild<QPushButton *>("bClose")->click();
        return dialog->result();
    };
    fx.action("serviceAct")->trigger();
    // Closing the dialog leaves the level at 1.
    QCOMPARE(seen, QStringList({"Выбор сервисного режима", "Сервисный код", "Ввод", "Закрыть", "32"}));
    QCOMPARE(fx.window->accessLevel(), quint8(1));
}

void TestServiceModes::eachCodeSelectsItsLevel_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("level");
    QTest::addColumn<QStringList>("items");

    // Each row gives a code, the level it selects and the service items the tree then offers, in
    // the tree's order.
    QTest::newRow("Plate") << "Plate_Opening" << 3 << QStringList{"Задачи - Загрузить ID"};
    QTest::newRow("Prog") << "Prog_Opening" << 2
                          << QStringList{"Задачи - Загрузить DSP ПО", "Задачи - Загрузить MCU ПО"};
    QTest::newRow("Lan") << "Lan_Opening" << 4 << QStringList{};
    QTest::newRow("Sniff") << "Sniff_Opening" << 5 << QStringList{"Монитор - Трассировка"};
    QTest::newRow("encoder gains") << "Lqjuong_Fiqipkv" << 6 << QStringList{};
    QTest::newRow("Root") << "Root_Opening" << 10 << ServiceItems;
}

void TestServiceModes::eachCodeSelectsItsLevel()
{
    QFETCH(QString, code);
    QFETCH(int, level);
    QFETCH(QStringList, items);

    fx.start(false);
    fx.createConfiguration(1);
    fx.enterServiceCode(code);
    QCOMPARE(fx.window->accessLevel(), quint8(level));
    QStringList offered;
    // Only service items are collected; ordinary items of the configuration are ignored.
    for (const QString &name : fx.treeNames()) {
        if (ServiceItems.contains(name)) {
            offered << name;
        }
    }
    QCOMPARE(offered, items);
    // loadAct is enabled only at levels 2 and 10.
    QCOMPARE(fx.action("loadAct")->isEnabled(), level == 2 || level == 10);
    QVERIFY(!fx.action("userAct")->isChecked());
    // A level change keeps the configuration, so saving stays possible.
    QVERIFY(fx.action("saveAct")->isEnabled());

    // Back with the user code.
    fx.enterServiceCode("Oper_Opening");
    QCOMPARE(fx.window->accessLevel(), quint8(1));
    QVERIFY(fx.action("userAct")->isChecked());
    QVERIFY(!fx.action("loadAct")->isEnabled());
    for (const QString &name : ServiceItems) {
        QVERIFY2(!fx.treeNames().contains(name), qPrintable(name));
    }
}

void TestServiceModes::wrongCodeChangesNothing_data()
{
    QTest::addColumn<QString>("code");
    // Case, a trailing space, a prefix and an empty code are all rejected.
    QTest::newRow("lower case") << "root_opening";
    QTest::newRow("trailing space") << "Root_Opening ";
    QTest::newRow("prefix") << "Root_";
    QTest::newRow("empty") << "";
}

void TestServiceModes::wrongCodeChangesNothing()
{
    QFETCH(QString, code);
    fx.start(false);
    fx.createConfiguration(1);
    fx.enterServiceCode("Prog_Opening");
    // An open child window and a QPointer to the tree show whether anything was closed or rebuilt.
    fx.activate("Информация");
    QPointer<CDevTree> tree = fx.tree();

    fx.enterServiceCode(code);
    QCOMPARE(fx.window->accessLevel(), quint8(2));
    QCOMPARE(fx.mdi()->subWindowList().size(), 1);
    QCOMPARE(fx.tree(), tree.data());
    QVERIFY(fx.action("loadAct")->isEnabled());
    // A wrong code changes nothing and raises no warning.
    QVERIFY(fx.prompts.warnings.isEmpty());
}

void TestServiceModes::sameLevelChangesNothing()
{
    fx.start(false);
    fx.createConfiguration(1);
    fx.activate("Информация");
    QPointer<CDevTree> tree = fx.tree();
    // Entering the user code at level 1 is no change: the same window and tree remain.
    fx.enterServiceCode("Oper_Opening");
    QCOMPARE(fx.window->accessLevel(), quint8(1));
    QCOMPARE(fx.mdi()->subWindowList().size(), 1);
    QCOMPARE(fx.tree(), tree.data());
}

void TestServiceModes::levelChangeRebuildsTreeAndClosesWindows()
{
    fx.start(false);
    fx.createConfiguration(2);
    fx.enterServiceCode("Root_Opening");
    for (const QString &name : ServiceItems) {
        QVERIFY2(fx.treeNames().contains(name), qPrintable(name));
    }
    fx.activate("Информация");
    fx.window->about();
    QPointer<CDevTree> tree = fx.tree();
    QPointer<QDockWidget> dock = fx.treeDock();

    fx.enterServiceCode("Prog_Opening");
    // Flushing deferred deletes makes the closed windows, the old tree and the old dock go now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(fx.window->accessLevel(), quint8(2));
    QVERIFY(fx.mdi()->subWindowList().isEmpty());
    // Tree and dock are built anew.
    QVERIFY(tree.isNull());
    QVERIFY(dock.isNull());
    QCOMPARE(fx.treeDock()->windowTitle(), QString(" T-530NT"));
    const QStringList names = fx.treeNames();
    // Going from level 10 to 2 drops these items and keeps the DSP load.
    for (const QString &name :
         QStringList{"Сеть - MAC", "Радио - Кодек", "Задачи - Загрузить ID", "Монитор - Трассировка"}) {
        QVERIFY2(!names.contains(name), qPrintable(name));
    }
    QVERIFY(names.contains("Задачи - Загрузить DSP ПО"));
    QVERIFY(fx.action("saveAct")->isEnabled());
}

void TestServiceModes::levelChangeWithoutConfiguration()
{
    fx.start(false);
    // Without a configuration the level still changes, but there is no tree to rebuild and nothing
    // to save.
    fx.enterServiceCode("Root_Opening");
    QCOMPARE(fx.window->accessLevel(), quint8(10));
    QVERIFY(fx.action("loadAct")->isEnabled());
    QVERIFY(!fx.action("saveAct")->isEnabled());
    QVERIFY(!fx.treeDock());

    fx.action("userAct")->trigger();
    QCOMPARE(fx.window->accessLevel(), quint8(1));
    QVERIFY(!fx.action("loadAct")->isEnabled());
    QVERIFY(fx.action("userAct")->isChecked());
}

void TestServiceModes::userReturnsToLevelOne()
{
    fx.start(false);
    fx.createConfiguration(1);
    fx.enterServiceCode("Plate_Opening");
    fx.activate("Информация");
    QVERIFY(!fx.action("userAct")->isChecked());

    fx.action("userAct")->trigger();
    // Back at level 1, the open window is closed and only the user items remain.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(fx.window->accessLevel(), quint8(1));
    QVERIFY(fx.action("userAct")->isChecked());
    QVERIFY(fx.mdi()->subWindowList().isEmpty());
    QVERIFY(!fx.treeNames().contains("Задачи - Загрузить ID"));
    QVERIFY(fx.treeNames().contains("Информация"));
}

QStringList TestServiceModes::writeAndLog()
{
    // The log lines are taken before the write window is closed, and the log keeps earlier lines,
    // so the counts below accumulate.
    fx.action("writeAct")->trigger();
    fx.settle();
    QStringList lines = fx.logLines();
    // The write window is closed so the next write opens a new one.
    if (QWidget *load = fx.childWindow("Задачи - Записать")) {
        load->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return lines;
}

// The worker gets every new level: from level 2 on it writes an image made for another software
// version, at level 1 it refuses it again.
void TestServiceModes::workerFollowsTheLevel()
{
    VirtualOptions options;
    // A controller software version other than the one a new image is made for.
    options.version = 0x0105;
    fx.start(true, options);
    QVERIFY(fx.window->isConnected());
    fx.createConfiguration(1);

    const QString refused = "Ошибка, версии ПО контроллера";
    // Level 1: refused, one line. Level 2: written, still 1. userAct: refused, 2. Level 10:
    // written, still 2. User code: refused, 3.
    QCOMPARE(writeAndLog().count(refused), 1);
    fx.enterServiceCode("Prog_Opening");
    QCOMPARE(writeAndLog().count(refused), 1);
    fx.action("userAct")->trigger();
    QCOMPARE(writeAndLog().count(refused), 2);
    fx.enterServiceCode("Root_Opening");
    QCOMPARE(writeAndLog().count(refused), 2);
    fx.enterServiceCode("Oper_Opening");
    QCOMPARE(writeAndLog().count(refused), 3);
}

QTEST_MAIN(TestServiceModes)
#include "tst_servicemodes.moc"
