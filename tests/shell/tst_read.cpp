/*
 * Drives the read-configuration task against a virtual controller. startRead plugs it in and
 * triggers readAct; the Read window then shows progress up to 1022 and, on the worker's end,
 * either hands the read image to the main window or frees it. fx.settle delivers the worker's
 * queued answers, and firing closeTimer or flushing DeferredDelete events makes closing and
 * deletion happen at a chosen point. The tests check that the image, tree dock, actions, status
 * and log follow success, cancel, close box, window commands, a corrupt flash and an unknown
 * model, and that signals after the end change nothing.
 */
#include "shellfixture.h"

#include <QLabel>
#include <QProgressBar>

namespace {
// The read task's MDI title, used both to open it from the tree and to find its window.
const QString ReadName = "Задачи - Прочитать";

// These helpers look up children of the Read window by object name.
QString labelOf(QWidget *window)
{
    return window->findChild<QLabel *>("label")->text();
}
QPushButton *buttonOf(QWidget *window)
{
    return window->findChild<QPushButton *>("bClose");
}
int progressOf(QWidget *window)
{
    return window->findChild<QProgressBar *>("progressBar")->value();
}
QTimer *timerOf(QWidget *window)
{
    // The window's close timer, which the tests inspect and fire by hand instead of waiting for
    // it.
    return WorkerRig::timer(window, "closeTimer");
}
} // namespace

class TestRead : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { fx.initSettings(); }
    // No init: each test starts the fixture itself, plugged or not, through startRead or fx.start.
    void cleanup() { fx.stop(); }

    void readWindowAtStart();
    void successKeepsTheImage_data();
    void successKeepsTheImage();
    void closeRightAfterSuccessKeeps();
    void cancelFreesTheImage();
    void closeBoxCountsAsCancel();
    void windowCommandsCountAsCancel();
    void failedReadFreesTheImage();
    void unknownModelStopsTheRead();
    void lateSignalsChangeNothing();
    void readAsksBeforeClosing();
    void readNeedsAConnection();

private:
    // Starts a read on a plugged controller; the worker's answers are not delivered yet.
    QWidget *startRead(const VirtualOptions &options = {});

    ShellFixture fx;
};

QWidget *TestRead::startRead(const VirtualOptions &options)
{
    fx.start(true, options);
    // Null when the shell did not connect, so callers fail on QVERIFY(read) instead of triggering
    // a disabled action.
    if (!fx.window->isConnected()) {
        return nullptr;
    }
    fx.action("readAct")->trigger();
    // Nothing is settled yet, so the window is still at its starting state.
    return fx.childWindow(ReadName);
}

void TestRead::readWindowAtStart()
{
    QWidget *read = startRead();
    QVERIFY(read);
    // A fixed 280 x 110 window that deletes itself on close.
    QCOMPARE(read->metaObject()->className(), "Read");
    QCOMPARE(read->minimumSize(), QSize(280, 110));
    QCOMPARE(read->maximumSize(), QSize(280, 110));
    QVERIFY(read->testAttribute(Qt::WA_DeleteOnClose));
    auto *bar = read->findChild<QProgressBar *>("progressBar");
    QCOMPARE(bar->minimum(), 0);
    // 1022 is the full bar that success reaches.
    QCOMPARE(bar->maximum(), 1022);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(buttonOf(read)->text(), QString("Отменить"));
    QCOMPARE(labelOf(read), QString("Запрос идентификатора устройства"));
    // An image is allocated for the read, but nothing may save or write it yet.
    QVERIFY(fx.window->hasConfiguration());
    QVERIFY(!fx.action("saveAct")->isEnabled());
    QVERIFY(!fx.action("writeAct")->isEnabled());
    // A connection event during the read must not enable writing the half-filled image.
    fx.window->conn(true);
    QVERIFY(!fx.action("writeAct")->isEnabled());
}

void TestRead::successKeepsTheImage_data()
{
    QTest::addColumn<quint16>("model");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("name");
    // The label shows the model with a Cyrillic Т, the tree dock and log with a Latin T.
    QTest::newRow("LT") << TDev::ModelLT << "Т-530LT"
                        << "T-530LT";
    QTest::newRow("NT") << TDev::ModelNT << "Т-530NT"
                        << "T-530NT";
}

void TestRead::successKeepsTheImage()
{
    QFETCH(quint16, model);
    QFETCH(QString, shown);
    QFETCH(QString, name);

    VirtualOptions options;
    options.model = model;
    // QPointer, so the window's deletion is seen as isNull.
    QPointer<QWidget> read = startRead(options);
    QVERIFY(read);
    // Delivers all worker answers: the read completes and the bar is full.
    fx.settle();
    QCOMPARE(progressOf(read), 1022);
    // The read window names the model with a Cyrillic Т.
    QCOMPARE(labelOf(read), "Контроллер " + shown + ", конфигурации прочитана.");
    QCOMPARE(buttonOf(read)->text(), QString("Закрыть"));
    // Success arms a one-shot 500 ms close instead of closing at once.
    QVERIFY(timerOf(read)->isActive());
    QVERIFY(timerOf(read)->isSingleShot());
    QCOMPARE(timerOf(read)->interval(), 500);
    // The image is handed over only when the window closes, so no tree dock exists yet.
    QVERIFY(!fx.treeDock());

    ShellFixture::fireTimer(read, "closeTimer");
    // Deletion on close is deferred; flushing the posted events makes it happen now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(read.isNull());
    QVERIFY(fx.mdi()->subWindowList().isEmpty());
    QVERIFY(fx.window->hasConfiguration());
    // The dock title is the model name after one space.
    QCOMPARE(fx.treeDock()->windowTitle(), " " + name);
    QVERIFY(fx.logLines().contains("Загружена конфигурация контроллера " + name));
    QCOMPARE(fx.status(), QString("Прочитана конфигурация"));
    QVERIFY(fx.action("saveAct")->isEnabled());
    QVERIFY(fx.action("writeAct")->isEnabled());
}

void TestRead::closeRightAfterSuccessKeeps()
{
    // The default virtual controller is an LT, as the dock title below shows.
    QPointer<QWidget> read = startRead();
    fx.settle();
    // Closing by the button right after success still hands the image over.
    buttonOf(read)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(read.isNull());
    QVERIFY(fx.window->hasConfiguration());
    QCOMPARE(fx.treeDock()->windowTitle(), QString(" T-530LT"));
}

void TestRead::cancelFreesTheImage()
{
    QPointer<QWidget> read = startRead();
    // Clicked before settle, the button is "Отменить": the image is freed at once.
    buttonOf(read)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(read.isNull());
    QVERIFY(!fx.window->hasConfiguration());
    // The worker's answers come to nobody.
    fx.settle();
    QVERIFY(!fx.window->hasConfiguration());
    QVERIFY(!fx.treeDock());
    QVERIFY(!fx.action("saveAct")->isEnabled());
    QVERIFY(!fx.action("saveAsAct")->isEnabled());
    QVERIFY(!fx.action("writeAct")->isEnabled());
}

void TestRead::closeBoxCountsAsCancel()
{
    QPointer<QWidget> read = startRead();
    // The close box of the only subwindow counts as cancel.
    fx.mdi()->subWindowList().first()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(read.isNull());
    QVERIFY(!fx.window->hasConfiguration());
    fx.settle();
    QVERIFY(!fx.window->hasConfiguration());
    QVERIFY(!fx.action("writeAct")->isEnabled());

    // Also once the read has succeeded but before the window has handed the image over.
    fx.action("readAct")->trigger();
    read = fx.childWindow(ReadName);
    fx.settle();
    // closeWinAct acts on the active subwindow, so the Read window is made active first.
    fx.mdi()->setActiveSubWindow(fx.mdi()->subWindowList().first());
    fx.action("closeWinAct")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(read.isNull());
    QVERIFY(!fx.window->hasConfiguration());
    QVERIFY(!fx.treeDock());
}

void TestRead::windowCommandsCountAsCancel()
{
    QPointer<QWidget> read = startRead();
    // Closing all windows while the read runs also counts as cancel.
    fx.action("closeAllAct")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(read.isNull());
    QVERIFY(!fx.window->hasConfiguration());
    // With no image left, a connection event keeps writing disabled.
    fx.window->conn(true);
    QVERIFY(!fx.action("writeAct")->isEnabled());
}

void TestRead::failedReadFreesTheImage()
{
    fx.start(true);
    // A corrupted flash byte makes the read end in a CRC error: error label, a 5000 ms close and a
    // log line.
    fx.device->corruptFlashByte(0x70000 + 100);
    fx.action("readAct")->trigger();
    QPointer<QWidget> read = fx.childWindow(ReadName);
    fx.settle();
    QCOMPARE(labelOf(read), QString("Ошибка. Чтение конфигурации прервано."));
    QCOMPARE(buttonOf(read)->text(), QString("Закрыть"));
    QCOMPARE(timerOf(read)->interval(), 5000);
    QVERIFY(fx.logLines().first().startsWith("Конфигурация повреждена, CRC: 0x"));

    ShellFixture::fireTimer(read, "closeTimer");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(read.isNull());
    QVERIFY(!fx.window->hasConfiguration());
    QVERIFY(!fx.treeDock());
    // An error leaves the status bar empty, unlike the "Прочитана конфигурация" of a success.
    QVERIFY(fx.status().isEmpty());
}

void TestRead::unknownModelStopsTheRead()
{
    VirtualOptions options;
    // 0x0402 is shown in decimal in the error label, as 1026.
    options.model = 0x0402;
    QPointer<QWidget> read = startRead(options);
    fx.settle();
    QCOMPARE(labelOf(read), QString("Ошибка (1026), чтение остановлено"));
    QCOMPARE(buttonOf(read)->text(), QString("Закрыть"));
    // The bar stops where the model came in.
    QVERIFY(progressOf(read) < 1022);
    QCOMPARE(timerOf(read)->interval(), 5000);

    buttonOf(read)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(read.isNull());
    QVERIFY(!fx.window->hasConfiguration());
}

void TestRead::lateSignalsChangeNothing()
{
    QPointer<QWidget> read = startRead();
    fx.settle();
    // A late error after success switches the label to the error text; after that no further
    // signal changes the window.
    emit fx.window->worker()->readErr();
    QCOMPARE(labelOf(read), QString("Ошибка. Чтение конфигурации прервано."));
    emit fx.window->worker()->readCnt(5);
    emit fx.window->worker()->readStt(TDev::ModelNT);
    emit fx.window->worker()->readStp(new TDev{});
    QCOMPARE(progressOf(read), 1022);
    QCOMPARE(labelOf(read), QString("Ошибка. Чтение конфигурации прервано."));
    buttonOf(read)->click();
    // Closing after the error keeps no image, though readStp arrived afterwards.
    QVERIFY(!fx.window->hasConfiguration());
}

void TestRead::readAsksBeforeClosing()
{
    fx.start(true);
    // An NT configuration is already open, so the read first asks to close it.
    fx.createConfiguration(2);
    // The queued "No" keeps the NT configuration and opens no read window.
    fx.prompts.answers = {false};
    fx.action("readAct")->trigger();
    QCOMPARE(fx.prompts.questions.size(), 1);
    QCOMPARE(fx.prompts.questions[0].text, QString("Закрыть текущее устройство"));
    QVERIFY(!fx.childWindow(ReadName));
    QCOMPARE(fx.treeDock()->windowTitle(), QString(" T-530NT"));

    // Asked again through the tree item with no answer queued, the read opens and the NT dock
    // title is cleared at once.
    fx.activate("Задачи - Прочитать");
    QWidget *read = fx.childWindow(ReadName);
    QVERIFY(read);
    QCOMPARE(fx.treeDock()->windowTitle(), QString());
    fx.settle();
    ShellFixture::fireTimer(read, "closeTimer");
    // Once the read closes, the dock names the LT read from the default virtual controller.
    QCOMPARE(fx.treeDock()->windowTitle(), QString(" T-530LT"));
}

void TestRead::readNeedsAConnection()
{
    // Without a connection the tree item opens nothing and asks nothing, and the open
    // configuration stays.
    fx.start(false);
    fx.createConfiguration(1);
    fx.activate("Задачи - Прочитать");
    QVERIFY(fx.mdi()->subWindowList().isEmpty());
    QVERIFY(fx.prompts.questions.isEmpty());
    QCOMPARE(fx.treeDock()->windowTitle(), QString(" T-530LT"));
}

QTEST_MAIN(TestRead)
#include "tst_read.moc"
