// The main window comes back as it was left: its size and place, and where its docks were and how large.
#include "shellfixture.h"
#include "windowstate.h"

class TestWindowState : public QObject
{
    Q_OBJECT

    ShellFixture fx;

    // The main window made and shown as the program does it.
    void startShown()
    {
        fx.start(true);
        // The window state object is attached before show, so it can restore geometry and docks
        // from settings.
        new WindowState(fx.window);
        fx.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(fx.window));
    }
    QDockWidget *logDock() const { return fx.window->findChild<QDockWidget *>("logDock"); }
    void closeWindow()
    {
        // Choice 1 answers the close question, the index the unsaved-changes tests call Discard.
        fx.prompts.choices = {1};
        QVERIFY(fx.window->close());
        // Flushing deferred deletes lets the window finish its close, where the geometry and state
        // keys are expected to be written, before the fixture stops.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fx.stop();
    }

private Q_SLOTS:
    void initTestCase() { fx.initSettings(); }
    // Settings are cleared before each test, so stored state comes only from what the test itself
    // writes.
    void init() { QSettings().clear(); }
    void cleanup() { fx.stop(); }

    void geometryAndDocksComeBack()
    {
        startShown();
        fx.window->setGeometry(40, 30, 700, 520);
        fx.window->addDockWidget(Qt::RightDockWidgetArea, logDock());
        fx.window->resizeDocks({logDock()}, {230}, Qt::Horizontal);
        fx.createConfiguration(1);
        fx.window->resizeDocks({fx.treeDock()}, {260}, Qt::Horizontal);
        QCoreApplication::processEvents();
        // The geometry is read after events are processed, so it matches what the close then
        // stores.
        const QRect geometry = fx.window->geometry();
        closeWindow();
        QVERIFY(QSettings().contains("mainWindow/geometry"));
        QVERIFY(QSettings().contains("mainWindow/state"));

        startShown();
        QCOMPARE(fx.window->geometry(), geometry);
        QCOMPARE(fx.window->dockWidgetArea(logDock()), Qt::RightDockWidgetArea);
        QCOMPARE(logDock()->width(), 230);
        // The tree's dock is made with the first configuration, where it was left.
        fx.createConfiguration(2);
        QCoreApplication::processEvents();
        QCOMPARE(fx.window->dockWidgetArea(fx.treeDock()), Qt::LeftDockWidgetArea);
        QCOMPARE(fx.treeDock()->width(), 260);
    }

    void aFirstStartKeepsTheDefaults()
    {
        startShown();
        // With no stored state the window keeps its made size of 800x600 and its log dock at the
        // bottom.
        QCOMPARE(fx.window->size(), QSize(800, 600));
        QCOMPARE(fx.window->dockWidgetArea(logDock()), Qt::BottomDockWidgetArea);
        fx.createConfiguration(1);
        QCOMPARE(fx.window->dockWidgetArea(fx.treeDock()), Qt::LeftDockWidgetArea);
    }

    void aStateThatIsNoneIsIgnored()
    {
        // Neither value is a state the window can restore, so both must be ignored and the
        // defaults kept.
        QSettings().setValue("mainWindow/geometry", QByteArray("not a geometry"));
        QSettings().setValue("mainWindow/state", QByteArray("\x00\x01\x02", 3));
        startShown();
        QCOMPARE(fx.window->size(), QSize(800, 600));
        QCOMPARE(fx.window->dockWidgetArea(logDock()), Qt::BottomDockWidgetArea);
    }
};

QTEST_MAIN(TestWindowState)
#include "tst_windowstate.moc"
