// What the user made of the device tree and its dock stays through every rebuild of the tree.
#include "shellfixture.h"

#include <QMainWindow>

// Every test reshapes the tree, then rebuilds it one way and checks that the expanded items, the
// dock's side and the dock's width are the same afterwards.
class TestTreeDock : public QObject
{
    Q_OBJECT

    ShellFixture fx;
    // The "open" rebuild saves and reopens kept.mcd in this dir.
    QTemporaryDir dir;

    void expand(const QString &name)
    {
        QTreeWidgetItem *item = fx.treeItem(name);
        QVERIFY2(item, qPrintable(name));
        item->setExpanded(true);
    }
    bool isExpanded(const QString &name) const
    {
        QTreeWidgetItem *item = fx.treeItem(name);
        return item && item->isExpanded();
    }
    int dockWidth() const
    {
        // Events are processed first so a pending dock resize is applied before the width is read.
        QCoreApplication::processEvents();
        return fx.treeDock()->width();
    }

    // A configuration shown at the user level in a shown window, with a dock wider than it comes.
    void shownWithAWideDock(Qt::DockWidgetArea area)
    {
        fx.start(true);
        fx.window->resize(780, 580);
        fx.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(fx.window));
        fx.createConfiguration(1);
        fx.window->addDockWidget(area, fx.treeDock());
        // Widens the dock to WideDock after it is placed, so a rebuild that fell back to the
        // default width would fail the comparison.
        fx.window->resizeDocks({fx.treeDock()}, {WideDock}, Qt::Horizontal);
        QCOMPARE(dockWidth(), WideDock);
    }

    // Builds the tree anew the way a user does.
    void rebuild(const QString &how)
    {
        if (how == "service level") {
            fx.enterServiceCode("Root_Opening");
        } else if (how == "user level") {
            fx.enterServiceCode("Root_Opening");
            fx.window->user();
        } else if (how == "create") {
            fx.prompts.choices = {1};
            fx.createConfiguration(2);
        } else if (how == "open") {
            const QString path = dir.filePath("kept.mcd");
            // saveAs uses the first name and open uses the second, so the configuration reopened
            // is the one just saved.
            fx.prompts.fileNames = {path, path};
            fx.window->saveAs();
            fx.window->open();
        } else if (how == "read") {
            // Choice 1 answers the question read asks first; firing closeTimer then ends the read
            // task.
            fx.prompts.choices = {1};
            fx.window->read();
            fx.settle();
            ShellFixture::fireTimer(fx.childWindow("Задачи - Прочитать"), "closeTimer");
            fx.settle();
        }
        // Every way must end with a rebuilt tree, and "Информация" is the item checked for that.
        QVERIFY(fx.treeItem("Информация"));
    }

    static constexpr int WideDock = 320;

private Q_SLOTS:
    void initTestCase() { fx.initSettings(); }
    void cleanup() { fx.stop(); }

    void expandedItemsAndTheDockWidthStay_data()
    {
        QTest::addColumn<QString>("how");
        for (const char *how : {"service level", "user level", "create", "open", "read"})
            QTest::newRow(how) << QString(how);
    }
    void expandedItemsAndTheDockWidthStay()
    {
        QFETCH(QString, how);
        shownWithAWideDock(Qt::LeftDockWidgetArea);
        expand("Радио");
        expand("Радио - Радио 1");
        expand("Монитор");
        // "Монитор" has been expanded and then collapsed, so after the rebuild it must stay
        // collapsed, not come back expanded.
        fx.treeItem("Монитор")->setExpanded(false);

        rebuild(how);
        QVERIFY(isExpanded("Радио"));
        QVERIFY(isExpanded("Радио - Радио 1"));
        // "Радио - Радио 2" and "Сеть" were never expanded, so the rebuild must not open them.
        QVERIFY(!isExpanded("Радио - Радио 2"));
        QVERIFY(!isExpanded("Монитор"));
        QVERIFY(!isExpanded("Сеть"));
        QCOMPARE(fx.window->dockWidgetArea(fx.treeDock()), Qt::LeftDockWidgetArea);
        QCOMPARE(dockWidth(), WideDock);
    }

    void aDockMovedToTheRightStaysThereAcrossALevelChange()
    {
        shownWithAWideDock(Qt::RightDockWidgetArea);
        rebuild("service level");
        QCOMPARE(fx.window->dockWidgetArea(fx.treeDock()), Qt::RightDockWidgetArea);
        QCOMPARE(dockWidth(), WideDock);
    }

    void aClosedDeviceForgetsNothing()
    {
        // Closing the configuration empties the tree; the next one comes back as it was left.
        shownWithAWideDock(Qt::LeftDockWidgetArea);
        expand("Сеть");
        fx.prompts.choices = {1};
        // Choice 1 answers the close question; the empty tree proves the configuration is gone
        // before the next one is created.
        fx.window->shut();
        QVERIFY(!fx.treeItem("Сеть"));
        fx.createConfiguration(1);
        QVERIFY(isExpanded("Сеть"));
        QVERIFY(!isExpanded("Радио"));
        QCOMPARE(dockWidth(), WideDock);
    }
};

QTEST_MAIN(TestTreeDock)
#include "tst_treedock.moc"
