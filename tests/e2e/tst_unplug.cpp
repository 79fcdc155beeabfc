/*
 * Builds a virtual controller on a real clock and a TerminalWindow directly, pulls the controller
 * while a counter poll's command is in flight, then plugs it back. initTestCase points QSettings
 * at a temporary INI directory before any window reads them. The log is read through the lines
 * lambda, newest line first, so the latest message is always first().
 */
#include "clogedit.h"
#include "realclock.h"
#include "terminalwindow.h"
#include "tthread.h"
#include "virtualcontroller.h"

#include <QAction>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The controller is pulled out while the counters are being polled, then
// plugged back in: the whole window follows, through the hot-plug path.
class TestUnplug : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void unplugDuringCounterPollAndPlugBack();

private:
    QTemporaryDir settingsDir;
};

void TestUnplug::initTestCase()
{
    QVERIFY(settingsDir.isValid());
    QCoreApplication::setOrganizationName("OOO NPF KORA");
    QCoreApplication::setApplicationName("Terminal T-530A");
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
}

void TestUnplug::unplugDuringCounterPollAndPlugBack()
{
    RealClock clock;
    VirtualController device(clock);
    TerminalWindow window(&device, &clock);
    auto *readAct = window.findChild<QAction *>("readAct");
    auto *log = window.findChild<CLogEdit *>("logEdit");
    QVERIFY(readAct && log);
    auto lines = [log] { return log->toPlainText().split('\n', Qt::SkipEmptyParts); };

    // The window connects on its own; the read action enables once it has.
    QTRY_VERIFY(readAct->isEnabled());
    QVERIFY(lines().first().endsWith("-> Контроллер KORA T-530A подключен к шине USB"));

    // Registering a report makes the window start its report timer.
    window.worker()->addReport(0, 0);
    QTRY_VERIFY(window.reportTimer().isActive());

    // The next poll's first command is on its way when the cable goes.
    device.setReplyDelayMs(300);
    const int sent = device.commands().size();
    QMetaObject::invokeMethod(&window, "reportTime");
    // The count grows once the poll has sent its command.
    QTRY_VERIFY(device.commands().size() > sent);
    device.unplug();

    QTRY_VERIFY(!readAct->isEnabled());
    QVERIFY(!window.reportTimer().isActive());
    QVERIFY(!window.isConnected());
    const QStringList after = lines();
    const int error = after.indexOf(QRegularExpression(".*-> Ошибка передачи команды: 0 ошибка=-6$"));
    const int gone = after.indexOf(QRegularExpression(".*-> Контроллер KORA T-530A отключен от шины USB$"));
    QVERIFY2(error >= 0 && gone >= 0, qPrintable(after.join('\n')));
    QVERIFY(gone < error); // newest first
    // Exactly one line mentions the disconnection.
    QCOMPARE(after.filter("отключен").size(), 1);

    // The delay goes back to zero before plugging, so reconnection replies are not held back.
    device.setReplyDelayMs(0);
    device.plug();
    QTRY_VERIFY(readAct->isEnabled());
    QVERIFY(window.isConnected());
    QVERIFY(lines().first().endsWith("-> Контроллер KORA T-530A подключен к шине USB"));
}

QTEST_MAIN(TestUnplug)
#include "tst_unplug.moc"
