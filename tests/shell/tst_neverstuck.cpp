#include "faultybackend.h"
#include "reconnector.h"
#include "shellfixture.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QSemaphore>
#include <atomic>
#include <thread>

namespace {
const QString Connected = QStringLiteral("Контроллер KORA T-530A подключен к шине USB");
const QString ReadName = QStringLiteral("Задачи - Прочитать");
const QString WriteName = QStringLiteral("Задачи - Записать");
const QString IdentifiersName = QStringLiteral("Задачи - Загрузить ID");

// Holds every read from the controller while armed, as a slow exchange holds the worker.
class HoldingBackend : public FaultyBackend
{
public:
    HoldingBackend(UsbBackend &inner, Clock &clock) : FaultyBackend(inner, clock, 1) {}
    int bulkRead(int endpoint, char *data, int size, int timeoutMs) override
    {
        if (armed)
            released.acquire();
        return FaultyBackend::bulkRead(endpoint, data, size, timeoutMs);
    }
    std::atomic<bool> armed = false;
    QSemaphore released;
};
} // namespace

// The program never freezes and always says what happened: a lost controller is looked for again, the
// user is asked before a controller is overwritten, refusals show where the user looks, and quitting
// never waits for the worker in the window's thread.
class TestNeverStuck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { fx.initSettings(); }
    void cleanup() { fx.stop(); }

    void lostControllerIsLookedForAgain()
    {
        fx.start(true);
        auto *retry = fx.window->findChild<QTimer *>("reconnectTimer");
        QVERIFY(retry);
        QVERIFY(!retry->isActive());

        fx.device->unplug();
        fx.window->worker()->checkDev();
        fx.settle();
        QVERIFY(!fx.window->isConnected());
        QCOMPARE(fx.logLines().first(), QString("Связь с контроллером потеряна: контроллер отключен от шины USB"));
        QCOMPARE(fx.window->findChild<QLabel *>("connectionState")->text(), QString("Контроллер не подключен"));

        // Looked for at once every two seconds, then less often, never less often than every sixteen.
        QList<int> intervals{retry->interval()};
        for (int i = 0; i < 4; ++i) {
            ShellFixture::fireTimer(fx.window, "reconnectTimer");
            fx.settle();
            QVERIFY(!fx.window->isConnected());
            intervals << retry->interval();
        }
        QCOMPARE(intervals, (QList<int>{2000, 4000, 8000, 16000, 16000}));

        // Back, it is announced as at start-up and everything that needs it is there again.
        fx.device->plug();
        ShellFixture::fireTimer(fx.window, "reconnectTimer");
        fx.settle();
        QVERIFY(fx.window->isConnected());
        QCOMPARE(fx.logLines().first(), Connected);
        QVERIFY(!retry->isActive());
        QVERIFY(fx.action("readAct")->isEnabled());
    }

    void connectActionTriesAtOnce()
    {
        fx.start(false);
        QVERIFY(!fx.window->isConnected());
        fx.device->plug();
        fx.action("connectAct")->trigger();
        fx.settle();
        QVERIFY(fx.window->isConnected());
        QVERIFY(!fx.window->findChild<QTimer *>("reconnectTimer")->isActive());
    }

    void statusBarShowsTheLevel()
    {
        fx.start(true);
        auto *levelState = fx.window->findChild<QLabel *>("accessLevelState");
        QCOMPARE(levelState->text(), QString("Пользовательский режим"));
        fx.enterServiceCode("Root_Opening");
        QCOMPARE(levelState->text(), QString("Сервисный режим 10"));
        fx.window->user();
        QCOMPARE(levelState->text(), QString("Пользовательский режим"));
    }

    // "Записать" and "Загрузить ID" name the controller and what it loses, and "Нет" changes nothing.
    void overwritingAControllerIsAsked_data()
    {
        QTest::addColumn<QString>("task");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("yes");
        const QString controller = QStringLiteral("T-530LT, процессор S/N ");
        for (const bool yes : {true, false}) {
            QTest::addRow("write, %s", yes ? "yes" : "no")
                << WriteName << "Записать конфигурацию в контроллер " + controller << yes;
            QTest::addRow("identifiers, %s", yes ? "yes" : "no")
                << IdentifiersName << "Записать идентификаторы в контроллер " + controller << yes;
        }
    }

    void overwritingAControllerIsAsked()
    {
        QFETCH(QString, task);
        QFETCH(QString, question);
        QFETCH(bool, yes);
        fx.start(true);
        fx.enterServiceCode("Root_Opening");
        fx.createConfiguration(1);
        const QByteArray record = fx.device->flash(0x70000, 798);
        const QByteArray identifiers = fx.device->flash(0x60000, TDev::IdentifiersSize);
        fx.prompts.answers = {yes};
        fx.window->openWin(task);
        fx.settle();
        QVERIFY(fx.prompts.questions.constLast().text.startsWith(question));
        QVERIFY(fx.prompts.questions.constLast().text.contains("будет заменена") ||
                fx.prompts.questions.constLast().text.contains("будут заменены"));
        QCOMPARE(fx.childWindow(task) != nullptr, yes);
        if (!yes) {
            QCOMPARE(fx.device->flash(0x70000, 798), record);
            QCOMPARE(fx.device->flash(0x60000, TDev::IdentifiersSize), identifiers);
        }
    }

    void refusedWriteSaysWhy()
    {
        fx.start(true);
        fx.createConfiguration(2);
        fx.window->write();
        fx.settle();
        QWidget *load = fx.childWindow(WriteName);
        QVERIFY(load);
        QCOMPARE(load->findChild<QLabel *>("label")->text(),
                 QString("Ошибка. Загрузка конфигурации прервана.\nКонтроллер T-530LT, а конфигурация для T-530NT."));
        // Every line of the reason is in sight.
        const QLabel *label = load->findChild<QLabel *>("label");
        QVERIFY(label->height() >= label->heightForWidth(label->width()));
        QVERIFY(load->parentWidget()->rect().contains(load->geometry().bottomRight()));
        QCOMPARE(fx.window->findChild<QLabel *>("loadState")->isVisibleTo(fx.window), false);
        QCOMPARE(fx.status(), QString("Загрузка конфигурации прервана"));
    }

    // The worker holds its exchange; quitting does not wait for it in the window's thread.
    void quitNeverWaitsForTheWorker()
    {
        FakeClock clock;
        VirtualController device(clock);
        HoldingBackend usb(device, clock);
        QPointer<TerminalWindow> window = new TerminalWindow(&usb, &clock);
        window->setPrompts(&fx.prompts);
        window->show();
        QTRY_VERIFY(window->isConnected());
        window->worker()->wait();

        usb.armed = true;
        window->worker()->readDev();
        // Released only well after the one second a window may be held.
        std::thread releaser([&usb] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            usb.armed = false;
            usb.released.release(100);
        });
        QElapsedTimer held;
        held.start();
        const bool closed = window->close();
        const qint64 ms = held.elapsed();
        QVERIFY(!closed);
        QVERIFY(ms < 1000);
        QVERIFY(window->isHidden());
        // Once the worker has stopped, the window goes.
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);
        releaser.join();
    }

private:
    ShellFixture fx;
};

QTEST_MAIN(TestNeverStuck)
#include "tst_neverstuck.moc"
