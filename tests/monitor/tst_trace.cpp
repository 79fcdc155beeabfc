/*
 * Tests the trace window (Trace) through TraceRig, which supplies the worker thread, a virtual
 * controller, scripted file and warning prompts, and the window itself. Frames enter as records
 * pushed into the thread's trace queue and reach the window when traceRdy is emitted. The window
 * shows each frame as a line, newest at the top of the pane, and writes the same lines oldest
 * first to an optional log file. The tests check the control states while stopped, running and
 * disconnected; line formatting; overflow counts; the filter and pause; saving the shown lines;
 * and how open and write failures are reported.
 */
#include "tracepane.h"
#include "tracerig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {
// Gives the pane's lines in display order, newest first, with empty lines dropped.
QStringList paneLines(const TracePane *pane)
{
    return pane->toPlainText().split('\n', Qt::SkipEmptyParts);
}

// If the file cannot be opened the result is empty, so a file that was never written compares
// equal to an empty QByteArray.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sets the filter fields as a user would: a channel from the list, bytes typed and Enter.
void filter(TraceRig &rig, const QString &channel, const QString &bytes)
{
    auto *combo = rig.child<QComboBox>("comboFilter");
    // A channel missing from the list leaves index -1, and the check below then fails with that
    // channel's name.
    combo->setCurrentIndex(combo->findText(channel));
    QVERIFY2(combo->currentText() == channel, qPrintable(channel));
    auto *edit = rig.child<QLineEdit>("editFilter");
    edit->setText(bytes);
    // Enter applies the filter at once, without the short typing delay seen in
    // mistypedBytesKeepTheFilter.
    QTest::keyClick(edit, Qt::Key_Return);
}

// Starts the trace with a log; the frames then come only from the test.
void startLogging(TraceRig &rig, const QString &path)
{
    // The queued path answers the file dialog that starting with chkFile ticked opens.
    rig.prompts.fileNames << path;
    rig.child<QCheckBox>("chkFile")->setChecked(true);
    rig.child<QPushButton>("bRun")->setChecked(true);
    rig.settle();
}

void feed(TraceRig &rig, const QList<QByteArray> &records)
{
    for (const QByteArray &record : records)
        rig.push(record);
    // Every record is pushed first and then one signal is emitted, so the window reads them all as
    // one batch.
    emit rig.thread.traceRdy(rig.thread.trace());
}
} // namespace

class TestTrace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensStoppedWithDisplayOn();
    void startAndStopSwitchTheChannelsTicked();
    void notConnectedLeavesOnlyClose();
    void connectionLossStops();
    void connectionLostWhileTheLogIsChosen();
    void linesAsTheControllerSentThem();
    void twoSignalsShowAFrameOnce();
    void unknownChannelsShownWithDisplayOff();
    void logFileEqualsTheLinesThatArrived();
    void overflowCountedInPaneAndLog();
    void framesBeforeStopReachTheLog();
    void logThatCannotBeOpened();
    void cancelledDialogStartsWithoutLog();
    void failedWriteReportedOnceAndLoggingStops();
    void framesWhileStoppedAreDropped();
    void traceAfterAWindowClosedWhileRunning();
    void clearEmptiesThePaneOnly();
    void quitAsksToCloseWithoutKeep();
    void filterShowsLessButTheLogKeepsAll();
    void mistypedBytesKeepTheFilter();
    void pauseKeepsCapturingAndCountsTheWaiting();
    void savedFileHoldsTheShownLines();
    void savedLinesGetTheSuffixOfTheChosenFilter_data();
    void savedLinesGetTheSuffixOfTheChosenFilter();
    void failedSaveReportedWithNothingHalfWritten_data();
    void failedSaveReportedWithNothingHalfWritten();
    void controlsReadableWhenSqueezed();

private:
    QTemporaryDir dir;
};

void TestTrace::opensStoppedWithDisplayOn()
{
    TraceRig rig;
    for (const char *name : {"chkRxB", "chkTxB", "chkRxL", "chkTxL", "chkFile"})
        QVERIFY2(!rig.child<QCheckBox>(name)->isChecked(), name);
    QVERIFY(rig.child<QCheckBox>("chkDisplay")->isChecked());
    QCOMPARE(rig.child<QCheckBox>("chkTxL")->text(), QString("Link   (TxD)"));
    QCOMPARE(rig.child<QPushButton>("bRun")->text(), QString("Старт"));
    QVERIFY(rig.child<QPushButton>("bRun")->isCheckable());
    QVERIFY(rig.child<QPushButton>("bRun")->isEnabled());
    QVERIFY(rig.child<QGroupBox>("boxCh")->isEnabled());
    QVERIFY(rig.child<QGroupBox>("boxOpt")->isEnabled());
    // The window may never shrink below 400 by 350.
    QVERIFY(rig.window->minimumSize().width() >= 400 && rig.window->minimumSize().height() >= 350);
}

void TestTrace::startAndStopSwitchTheChannelsTicked()
{
    TraceRig rig;
    rig.child<QCheckBox>("chkTxB")->setChecked(true);
    rig.child<QCheckBox>("chkTxL")->setChecked(true);
    rig.child<QCheckBox>("chkRxL")->setChecked(true);
    rig.child<QCheckBox>("chkRxL")->setChecked(false);
    // Ticking and unticking boxes while stopped sends nothing to the controller.
    QVERIFY(rig.switches().isEmpty());

    auto *run = rig.child<QPushButton>("bRun");
    run->setChecked(true);
    // The first letter is a Latin C.
    QCOMPARE(run->text(), QString::fromUtf8("C\u0442\u043e\u043f"));
    // While running, the channel box and the file box are locked, but the display box stays
    // enabled because it may change mid-run.
    QVERIFY(!rig.child<QGroupBox>("boxCh")->isEnabled());
    QVERIFY(!rig.child<QCheckBox>("chkFile")->isEnabled());
    QVERIFY(rig.child<QCheckBox>("chkDisplay")->isEnabled());
    // The virtual controller sends frames on the ticked channels, so lines show up after a short
    // wait.
    QTRY_VERIFY(rig.window->findChild<TracePane *>("textLog")->lineCount() > 0);

    run->setChecked(false);
    rig.settle();
    QCOMPARE(run->text(), QString::fromUtf8("C\u0442\u0430\u0440\u0442"));
    QVERIFY(rig.child<QGroupBox>("boxCh")->isEnabled());
    QVERIFY(rig.child<QCheckBox>("chkFile")->isEnabled());
    // Start sends 0x0A for TxB and TxL together, and stop sends 0. RxL was unticked before the
    // start, so it plays no part.
    QCOMPARE(rig.switches(), (QList<int>{0x0A, 0}));
    for (const QString &line : paneLines(rig.child<TracePane>("textLog")))
        QVERIFY2(line.contains("Bus+ TxD=>") || line.contains("Link TxD=>") || line.contains("потеряно кадров="),
                 qPrintable(line));
}

void TestTrace::notConnectedLeavesOnlyClose()
{
    FakeClock clock;
    VirtualController device(clock);
    TThread thread(&device, &clock);
    ScriptedPrompts prompts;
    // The window is built with its connection flag false, which leaves only Close and Clear
    // usable.
    Trace window(nullptr, &thread, false, prompts);
    QVERIFY(!window.findChild<QPushButton *>("bRun")->isEnabled());
    QVERIFY(!window.findChild<QGroupBox *>("boxCh")->isEnabled());
    QVERIFY(!window.findChild<QGroupBox *>("boxOpt")->isEnabled());
    QVERIFY(window.findChild<QPushButton *>("bClose")->isEnabled());
    QVERIFY(window.findChild<QPushButton *>("bReset")->isEnabled());
    // Connecting enables the start button; the boxes keep their state.
    window.Conn(true);
    QVERIFY(window.findChild<QPushButton *>("bRun")->isEnabled());
    QVERIFY(!window.findChild<QGroupBox *>("boxCh")->isEnabled());
}

void TestTrace::connectionLossStops()
{
    TraceRig rig;
    rig.prompts.fileNames << dir.filePath("lost.log");
    rig.child<QCheckBox>("chkFile")->setChecked(true);
    rig.child<QPushButton>("bRun")->setChecked(true);
    // The window learns of the unplugged controller only once checkDev runs, so the loss is
    // awaited with QTRY.
    rig.device.unplug();
    rig.thread.checkDev();
    QTRY_VERIFY(!rig.child<QPushButton>("bRun")->isEnabled());
    QVERIFY(!rig.child<QPushButton>("bRun")->isChecked());
    QCOMPARE(rig.child<QPushButton>("bRun")->text(), QString::fromUtf8("C\u0442\u0430\u0440\u0442"));
    // After the loss the channel box is usable again, and the top pane line reports the log file
    // closed.
    QVERIFY(rig.child<QGroupBox>("boxCh")->isEnabled());
    QCOMPARE(rig.child<TracePane>("textLog")->lineAt(0), "Файл трассировки " + dir.filePath("lost.log") + " закрыт.");
}

void TestTrace::connectionLostWhileTheLogIsChosen()
{
    TraceRig rig;
    const QString path = dir.filePath("chosen.log");
    rig.prompts.fileNames << path;
    // The prompt hook drops the connection while the start's file dialog is open.
    rig.prompts.whileSaving = [&rig] { rig.window->Conn(false); };
    rig.child<QCheckBox>("chkRxB")->setChecked(true);
    rig.child<QCheckBox>("chkFile")->setChecked(true);
    rig.child<QPushButton>("bRun")->setChecked(true);
    rig.settle();

    // The trace went on and off again, and the log it opened is closed.
    QCOMPARE(rig.switches(), (QList<int>{0x01, 0}));
    auto *run = rig.child<QPushButton>("bRun");
    QVERIFY(!run->isChecked());
    QVERIFY(!run->isEnabled());
    QCOMPARE(run->text(), QString::fromUtf8("C\u0442\u0430\u0440\u0442"));
    QVERIFY(rig.child<QCheckBox>("chkFile")->isEnabled());
    QCOMPARE(rig.child<TracePane>("textLog")->lineAt(0), "Файл трассировки " + path + " закрыт.");

    // Back, the trace starts anew.
    rig.prompts.whileSaving = nullptr;
    // A new path is queued because each start with chkFile ticked asks for a file again.
    rig.prompts.fileNames << path;
    rig.window->Conn(true);
    run->setChecked(true);
    QCOMPARE(run->text(), QString::fromUtf8("C\u0442\u043e\u043f"));
    run->setChecked(false);
    rig.settle();
    // The recorded switches build up over the rig's lifetime, so the second run adds its own 0x01
    // and 0.
    QCOMPARE(rig.switches(), (QList<int>{0x01, 0, 0x01, 0}));
}

void TestTrace::linesAsTheControllerSentThem()
{
    TraceRig rig;
    rig.child<QPushButton>("bRun")->setChecked(true);
    rig.settle();
    // These records show the format. The second byte picks the channel: 00 is Bus+ RxD, 01 is Bus+
    // TxD and 03 is Link TxD. The remaining bytes print as "0xHH; ". A record with no data bytes
    // ends right after "=>", and a push without a time is stamped 09:05:03.
    rig.push(QByteArray::fromHex("000001a0"));
    rig.push(QByteArray::fromHex("0001"), QTime(23, 0, 1));
    rig.push(QByteArray::fromHex("0003ff"), QTime(0, 0, 0));
    emit rig.thread.traceRdy(rig.thread.trace());
    // The newest line is at the top.
    QCOMPARE(
        paneLines(rig.child<TracePane>("textLog")),
        (QStringList{"00:00:00-> Link TxD=>0xFF; ", "23:00:01-> Bus+ TxD=>", "09:05:03-> Bus+ RxD=>0x01; 0xA0; "}));
}

void TestTrace::twoSignalsShowAFrameOnce()
{
    TraceRig rig;
    rig.child<QPushButton>("bRun")->setChecked(true);
    rig.settle();
    rig.push(QByteArray::fromHex("000001"));
    emit rig.thread.traceRdy(rig.thread.trace());
    emit rig.thread.traceRdy(rig.thread.trace());
    // The second signal finds the queue empty, so the frame appears only once.
    QCOMPARE(rig.child<TracePane>("textLog")->lineCount(), 1);
}

void TestTrace::unknownChannelsShownWithDisplayOff()
{
    TraceRig rig;
    const QString path = dir.filePath("display-off.log");
    rig.prompts.fileNames << path;
    rig.child<QCheckBox>("chkFile")->setChecked(true);
    rig.child<QPushButton>("bRun")->setChecked(true);
    rig.settle();
    // The display option may change while running; it counts from the next line.
    rig.child<QCheckBox>("chkDisplay")->setChecked(false);
    rig.push(QByteArray::fromHex("000001a0"));
    rig.push(QByteArray::fromHex("000712"));
    rig.push(QByteArray::fromHex("0002"));
    // A one-byte record carries no channel at all, and the pane shows it as a channel error with
    // nothing after "=".
    rig.push(QByteArray::fromHex("05"));
    emit rig.thread.traceRdy(rig.thread.trace());
    rig.child<QPushButton>("bRun")->setChecked(false);

    // With the display off, only the channel errors (channel 07 and the one-byte record) still
    // reach the pane, between the log-opened and log-closed lines. The log keeps all four frames
    // in arrival order.
    QCOMPARE(paneLines(rig.child<TracePane>("textLog")),
             (QStringList{"Файл трассировки " + path + " закрыт.", "09:05:03-> ошибка канала=",
                          "09:05:03-> ошибка канала=7", "Файл трассировки " + path + " открыт."}));
    QCOMPARE(readAll(path), QString("09:05:03-> Bus+ RxD=>0x01; 0xA0; \n"
                                    "09:05:03-> ошибка канала=7\n"
                                    "09:05:03-> Link RxD=>\n"
                                    "09:05:03-> ошибка канала=\n")
                                .toUtf8());
}

void TestTrace::logFileEqualsTheLinesThatArrived()
{
    TraceRig rig;
    const QString path = dir.filePath("all.log");
    rig.prompts.fileNames << path;
    for (const char *name : {"chkRxB", "chkTxB", "chkRxL", "chkTxL", "chkFile"})
        rig.child<QCheckBox>(name)->setChecked(true);
    auto *pane = rig.child<TracePane>("textLog");
    rig.child<QPushButton>("bRun")->setChecked(true);
    // Starting with chkFile ticked opens exactly one file dialog, and the test checks its caption
    // and filter.
    QCOMPARE(rig.prompts.fileDialogs.size(), 1);
    QCOMPARE(rig.prompts.fileDialogs[0].caption, QString("Сохранить файл"));
    QCOMPARE(rig.prompts.fileDialogs[0].filter, QString("файл трассировки (*.log);;Все файлы (*.*)"));
    // More than 2000 lines are awaited so the four channels mix and the file is written over many
    // batches.
    QTRY_VERIFY(pane->lineCount() > 2000);
    rig.child<QPushButton>("bRun")->setChecked(false);
    rig.settle();

    QStringList shown = paneLines(pane);
    QCOMPARE(shown.takeFirst(), "Файл трассировки " + path + " закрыт.");
    QCOMPARE(shown.takeLast(), "Файл трассировки " + path + " открыт.");
    // The pane is newest first and the log oldest first, so the pane lines are reversed once the
    // opened and closed lines are taken off.
    std::reverse(shown.begin(), shown.end());
    const QByteArray log = readAll(path);
    QVERIFY(log.endsWith('\n'));
    QCOMPARE(QString::fromUtf8(log).split('\n', Qt::SkipEmptyParts), shown);
    // Every channel took part.
    for (const char *prefix : {"Bus+ RxD=>0x", "Bus+ TxD=>0x", "Link RxD=>0x", "Link TxD=>0x"})
        QVERIFY2(log.contains(prefix), prefix);
}

void TestTrace::overflowCountedInPaneAndLog()
{
    TraceRig rig;
    const QString path = dir.filePath("overflow.log");
    rig.prompts.fileNames << path;
    rig.child<QCheckBox>("chkFile")->setChecked(true);
    // No channel ticked: the controller sends nothing, the frames below are all there is.
    rig.child<QPushButton>("bRun")->setChecked(true);
    rig.settle();
    // Each record is 1024 bytes: a two-byte header followed by 1022 data bytes on Link RxD.
    const QByteArray big = QByteArray::fromHex("0002") + QByteArray(1022, '\x11');
    int taken = 0;
    while (rig.push(big))
        ++taken;
    // The record refused in the loop and these two more make three lost frames, the 3 in the count
    // line below.
    QVERIFY(!rig.push(big));
    QVERIFY(!rig.push(big));
    emit rig.thread.traceRdy(rig.thread.trace());
    rig.push(QByteArray::fromHex("000042"));
    emit rig.thread.traceRdy(rig.thread.trace());

    const QStringList log = QString::fromUtf8(readAll(path)).split('\n', Qt::SkipEmptyParts);
    // The log holds every accepted frame, then the count line, then the next frame.
    QCOMPARE(log.size(), taken + 2);
    QVERIFY(log[taken - 1].startsWith("09:05:03-> Link RxD=>0x11; 0x11; "));
    // The count line is matched only by its ending, so its time stamp is left open.
    QVERIFY2(log[taken].endsWith("-> потеряно кадров=3"), qPrintable(log[taken]));
    QCOMPARE(log[taken + 1], QString("09:05:03-> Bus+ RxD=>0x42; "));
    const auto *pane = rig.child<TracePane>("textLog");
    // The pane's top two lines are the frame that came after the overflow and, under it, the count
    // line.
    QCOMPARE(pane->lineAt(1), log[taken]);
    QCOMPARE(pane->lineAt(0), log[taken + 1]);
}

void TestTrace::framesBeforeStopReachTheLog()
{
    TraceRig rig;
    const QString path = dir.filePath("before-stop.log");
    rig.prompts.fileNames << path;
    rig.child<QCheckBox>("chkFile")->setChecked(true);
    rig.child<QPushButton>("bRun")->setChecked(true);
    rig.settle();
    // Waiting in the queue when the user stops: no signal has been handled for them yet.
    rig.push(QByteArray::fromHex("000101"));
    rig.push(QByteArray::fromHex("000102"));
    rig.child<QPushButton>("bRun")->setChecked(false);
    // Stopping must drain the queue into the log before closing it; otherwise these two frames
    // would be lost.
    QCOMPARE(readAll(path), QByteArray("09:05:03-> Bus+ TxD=>0x01; \n09:05:03-> Bus+ TxD=>0x02; \n"));
}

void TestTrace::logThatCannotBeOpened()
{
    TraceRig rig;
    // Markup in a name is shown as it is.
    const QString path = dir.filePath("<b>missing</b>/x.log");
    rig.prompts.fileNames << path;
    rig.window->setWindowTitle("Монитор - Трассировка");
    rig.child<QCheckBox>("chkFile")->setChecked(true);
    rig.child<QPushButton>("bRun")->setChecked(true);
    // One warning is shown, titled with the window title.
    QCOMPARE(rig.prompts.warnings.size(), 1);
    QCOMPARE(rig.prompts.warnings[0].title, QString("Монитор - Трассировка"));
    QCOMPARE(rig.prompts.warnings[0].text, "Файл " + path + " не удалось открыть.");
    // The trace runs all the same, shown in the pane only.
    QCOMPARE(rig.child<QPushButton>("bRun")->text(), QString::fromUtf8("C\u0442\u043e\u043f"));
    rig.settle();
    rig.push(QByteArray::fromHex("000001"));
    emit rig.thread.traceRdy(rig.thread.trace());
    rig.child<QPushButton>("bRun")->setChecked(false);
    // Without a log the pane shows neither an opened line nor a closed line, only the frame.
    QCOMPARE(paneLines(rig.child<TracePane>("textLog")), QStringList{"09:05:03-> Bus+ RxD=>0x01; "});
}

void TestTrace::cancelledDialogStartsWithoutLog()
{
    TraceRig rig;
    // No file name is queued, so the file dialog counts as cancelled.
    rig.child<QCheckBox>("chkFile")->setChecked(true);
    rig.child<QPushButton>("bRun")->setChecked(true);
    QCOMPARE(rig.prompts.fileDialogs.size(), 1);
    QVERIFY(rig.prompts.warnings.isEmpty());
    rig.child<QPushButton>("bRun")->setChecked(false);
    rig.settle();
    QCOMPARE(rig.child<TracePane>("textLog")->lineCount(), 0);
    // With no channel ticked, both the start and the stop send 0.
    QCOMPARE(rig.switches(), (QList<int>{0, 0}));
}

void TestTrace::failedWriteReportedOnceAndLoggingStops()
{
    // Writes to /dev/full fail, so a log there fails on its first write.
    if (!QFile::exists("/dev/full"))
        QSKIP("needs /dev/full");
    TraceRig rig;
    rig.prompts.fileNames << "/dev/full";
    rig.child<QCheckBox>("chkFile")->setChecked(true);
    rig.child<QPushButton>("bRun")->setChecked(true);
    rig.settle();
    for (int i = 0; i < 3; ++i) {
        rig.push(QByteArray::fromHex("000001"));
        emit rig.thread.traceRdy(rig.thread.trace());
    }
    rig.child<QPushButton>("bRun")->setChecked(false);
    // Three frames arrive but only one warning is shown. From the order of the pane lines, the
    // write failure is reported right after the first frame.
    QCOMPARE(rig.prompts.warnings.size(), 1);
    QCOMPARE(rig.prompts.warnings[0].text, QString("Файл /dev/full не удалось записать."));
    // Never "closed" as if all went well.
    QCOMPARE(paneLines(rig.child<TracePane>("textLog")),
             (QStringList{"09:05:03-> Bus+ RxD=>0x01; ", "09:05:03-> Bus+ RxD=>0x01; ",
                          "Файл трассировки /dev/full не удалось записать.", "09:05:03-> Bus+ RxD=>0x01; ",
                          "Файл трассировки /dev/full открыт."}));
}

void TestTrace::framesWhileStoppedAreDropped()
{
    TraceRig rig;
    rig.push(QByteArray::fromHex("000001"));
    emit rig.thread.traceRdy(rig.thread.trace());
    // A signal while stopped empties the queue without showing anything, so the next start begins
    // with no old frames.
    QVERIFY(rig.thread.trace()->isEmpty());
    rig.child<QPushButton>("bRun")->setChecked(true);
    rig.settle();
    emit rig.thread.traceRdy(rig.thread.trace());
    QCOMPARE(rig.child<TracePane>("textLog")->lineCount(), 0);
}

void TestTrace::traceAfterAWindowClosedWhileRunning()
{
    TraceRig rig;
    // As the worker hands a frame over: a signal only when the queue says the reader needs one.
    auto arrive = [&](const QByteArray &record) {
        rig.push(record);
        // The queue's announce() is asked under the trace gate, as the worker hands a frame over.
        rig.thread.traceGate().acquire();
        const bool announce = rig.thread.trace()->announce();
        rig.thread.traceGate().release();
        if (announce)
            emit rig.thread.traceRdy(rig.thread.trace());
        QCoreApplication::processEvents();
    };
    rig.child<QPushButton>("bRun")->setChecked(true);
    rig.settle();
    arrive(QByteArray::fromHex("000001"));
    QCOMPARE(rig.child<TracePane>("textLog")->lineCount(), 1);

    // Closed while running; a frame comes after it went and before the controller took the switch-off.
    rig.window.reset();
    arrive(QByteArray::fromHex("000002"));
    rig.settle();

    // A new window on the same thread must still receive a signal for frame 000003 and show only
    // that frame.
    rig.window = std::make_unique<Trace>(nullptr, &rig.thread, true, rig.prompts);
    rig.child<QPushButton>("bRun")->setChecked(true);
    rig.settle();
    arrive(QByteArray::fromHex("000003"));
    QCOMPARE(paneLines(rig.child<TracePane>("textLog")), QStringList{"09:05:03-> Bus+ RxD=>0x03; "});
}

void TestTrace::clearEmptiesThePaneOnly()
{
    TraceRig rig;
    const QString path = dir.filePath("clear.log");
    rig.prompts.fileNames << path;
    rig.child<QCheckBox>("chkFile")->setChecked(true);
    rig.child<QPushButton>("bRun")->setChecked(true);
    rig.settle();
    rig.push(QByteArray::fromHex("000001"));
    emit rig.thread.traceRdy(rig.thread.trace());
    // The Clear button empties only the pane. The log file goes on holding the cleared frame.
    rig.child<QPushButton>("bReset")->click();
    QCOMPARE(rig.child<TracePane>("textLog")->lineCount(), 0);
    rig.push(QByteArray::fromHex("000002"));
    emit rig.thread.traceRdy(rig.thread.trace());
    QCOMPARE(paneLines(rig.child<TracePane>("textLog")), QStringList{"09:05:03-> Bus+ RxD=>0x02; "});
    rig.child<QPushButton>("bRun")->setChecked(false);
    QCOMPARE(readAll(path), QByteArray("09:05:03-> Bus+ RxD=>0x01; \n09:05:03-> Bus+ RxD=>0x02; \n"));
}

void TestTrace::quitAsksToCloseWithoutKeep()
{
    TraceRig rig;
    rig.window->setWindowTitle("Монитор - Трассировка");
    QSignalSpy close(rig.window.get(), &Trace::reqClose);
    // The close button emits reqClose with the window title and false.
    rig.child<QPushButton>("bClose")->click();
    QCOMPARE(close.count(), 1);
    QCOMPARE(close[0][0].toString(), QString("Монитор - Трассировка"));
    QCOMPARE(close[0][1].toBool(), false);
}

void TestTrace::filterShowsLessButTheLogKeepsAll()
{
    TraceRig rig;
    const QString path = dir.filePath("filtered.log");
    startLogging(rig, path);
    // The channel choice starts at the entry for every channel.
    QCOMPARE(rig.child<QComboBox>("comboFilter")->currentText(), QString("Все каналы"));
    // The filter shows Link RxD lines whose bytes contain 01 A0 in sequence anywhere, as in FF 01
    // A0 FF. The same bytes on Bus+ RxD, and 02 on Link RxD, stay hidden. The log-opened line
    // stays in view.
    filter(rig, "Link RxD", "01 a0");
    feed(rig, {QByteArray::fromHex("000201a0"), QByteArray::fromHex("000001a0"), QByteArray::fromHex("000202"),
               QByteArray::fromHex("0002ff01a0ff")});
    QCOMPARE(paneLines(rig.child<TracePane>("textLog")),
             (QStringList{"09:05:03-> Link RxD=>0xFF; 0x01; 0xA0; 0xFF; ", "09:05:03-> Link RxD=>0x01; 0xA0; ",
                          "Файл трассировки " + path + " открыт."}));
    // Taking the filter off brings back what it hid.
    filter(rig, "Все каналы", "");
    // The count of 5 is the four frames plus the log-opened line.
    QCOMPARE(rig.child<TracePane>("textLog")->shownCount(), 5);
    rig.child<QPushButton>("bRun")->setChecked(false);
    // The log holds all four frames, whatever the filter hid.
    QCOMPARE(readAll(path), QByteArray("09:05:03-> Link RxD=>0x01; 0xA0; \n"
                                       "09:05:03-> Bus+ RxD=>0x01; 0xA0; \n"
                                       "09:05:03-> Link RxD=>0x02; \n"
                                       "09:05:03-> Link RxD=>0xFF; 0x01; 0xA0; 0xFF; \n"));
}

void TestTrace::mistypedBytesKeepTheFilter()
{
    TraceRig rig;
    rig.child<QPushButton>("bRun")->setChecked(true);
    rig.settle();
    feed(rig, {QByteArray::fromHex("000001"), QByteArray::fromHex("000002")});
    auto *edit = rig.child<QLineEdit>("editFilter");
    // Typing filters by itself after a short pause.
    QTest::keyClicks(edit, "02");
    // After the short pause the typed "02" becomes the filter, leaving one of the two frames
    // shown.
    QTRY_COMPARE(rig.child<TracePane>("textLog")->shownCount(), 1);
    QTest::keyClicks(edit, "x");
    QTest::keyClick(edit, Qt::Key_Return);
    // "02x" is not valid bytes, so Enter keeps the last good pattern and marks the field with a
    // style sheet. Erasing the x and pressing Enter removes the mark.
    QCOMPARE(rig.child<TracePane>("textLog")->filter().pattern(), QByteArray::fromHex("02"));
    QVERIFY(!edit->styleSheet().isEmpty());
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(edit->styleSheet().isEmpty());
    QCOMPARE(paneLines(rig.child<TracePane>("textLog")), QStringList{"09:05:03-> Bus+ RxD=>0x02; "});
}

void TestTrace::pauseKeepsCapturingAndCountsTheWaiting()
{
    TraceRig rig;
    const QString path = dir.filePath("paused.log");
    startLogging(rig, path);
    auto *pane = rig.child<TracePane>("textLog");
    auto *waiting = rig.child<QLabel>("labWaiting");
    feed(rig, {QByteArray::fromHex("000001")});
    // The waiting label is empty while not paused.
    QVERIFY(waiting->text().isEmpty());
    rig.child<QPushButton>("bPause")->setChecked(true);
    QCOMPARE(waiting->text(), QString("Ожидает: 0"));
    const QStringList still = paneLines(pane);
    feed(rig, {QByteArray::fromHex("000002"), QByteArray::fromHex("000103")});
    feed(rig, {QByteArray::fromHex("000004")});
    // Three frames now wait behind the pause, and the pane stays as it was.
    QTRY_COMPARE(waiting->text(), QString("Ожидает: 3"));
    QCOMPARE(paneLines(pane), still);
    // The filter counts the waiting lines too.
    filter(rig, "Bus+ TxD", "");
    // Only the 0x03 frame is Bus+ TxD, so the filter brings the waiting count down to 1.
    QCOMPARE(waiting->text(), QString("Ожидает: 1"));
    filter(rig, "Все каналы", "");

    rig.child<QPushButton>("bPause")->setChecked(false);
    // Resuming clears the label and shows every waiting frame above the older ones.
    QVERIFY(waiting->text().isEmpty());
    QCOMPARE(paneLines(pane),
             (QStringList{"09:05:03-> Bus+ RxD=>0x04; ", "09:05:03-> Bus+ TxD=>0x03; ", "09:05:03-> Bus+ RxD=>0x02; ",
                          "09:05:03-> Bus+ RxD=>0x01; ", "Файл трассировки " + path + " открыт."}));
    rig.child<QPushButton>("bRun")->setChecked(false);
    // The log saw every frame as it came, whether paused or not.
    QCOMPARE(readAll(path), QByteArray("09:05:03-> Bus+ RxD=>0x01; \n09:05:03-> Bus+ RxD=>0x02; \n"
                                       "09:05:03-> Bus+ TxD=>0x03; \n09:05:03-> Bus+ RxD=>0x04; \n"));
}

void TestTrace::savedFileHoldsTheShownLines()
{
    TraceRig rig;
    rig.child<QPushButton>("bRun")->setChecked(true);
    rig.settle();
    // The second byte 00 puts the first and third records on Bus+ RxD, and 01 puts the second on
    // Bus+ TxD.
    feed(rig, {QByteArray::fromHex("000001a0"), QByteArray::fromHex("000101a0"), QByteArray::fromHex("000002")});
    rig.push(QByteArray::fromHex("000001a0ff"), QTime(9, 5, 4));
    emit rig.thread.traceRdy(rig.thread.trace());
    // The Bus+ RxD filter shows three lines, which the saved file must hold oldest first.
    filter(rig, "Bus+ RxD", "");
    rig.child<QPushButton>("bPause")->setChecked(true);
    // Waiting behind the pause: not shown, so not saved.
    feed(rig, {QByteArray::fromHex("000001a0")});

    const QString path = dir.filePath("shown.txt");
    // dir is shared by every test function, so a file already at this name is removed first.
    QFile::remove(path);
    rig.prompts.fileNames << path;
    rig.child<QPushButton>("bSaveLines")->click();
    // Saving shown lines uses its own caption and adds a text-file choice to the filter.
    QCOMPARE(rig.prompts.fileDialogs.last().caption, QString("Сохранить строки"));
    QCOMPARE(rig.prompts.fileDialogs.last().filter,
             QString("файл трассировки (*.log);;текстовый файл (*.txt);;Все файлы (*.*)"));
    QVERIFY(rig.prompts.warnings.isEmpty());
    QCOMPARE(readAll(path), QByteArray("09:05:03-> Bus+ RxD=>0x01; 0xA0; \n"
                                       "09:05:03-> Bus+ RxD=>0x02; \n"
                                       "09:05:04-> Bus+ RxD=>0x01; 0xA0; 0xFF; \n"));
    // A cancelled dialog writes nothing.
    rig.child<QPushButton>("bSaveLines")->click();
    QCOMPARE(rig.prompts.fileDialogs.size(), 2);
    // The pattern would also catch any side file left beside shown.txt; none may remain.
    QCOMPARE(QDir(dir.path()).entryList({"shown.txt*"}, QDir::Files), QStringList{"shown.txt"});
}

void TestTrace::savedLinesGetTheSuffixOfTheChosenFilter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosenFilter");
    QTest::addColumn<QString>("written");
    // A name typed without a suffix takes the suffix of the chosen filter, and "every file" falls
    // back to .log. A suffix the user typed is kept as it is.
    QTest::newRow("log filter") << "bus"
                                << "файл трассировки (*.log)"
                                << "bus.log";
    QTest::newRow("text filter") << "bus"
                                 << "текстовый файл (*.txt)"
                                 << "bus.txt";
    QTest::newRow("every file") << "bus"
                                << "Все файлы (*.*)"
                                << "bus.log";
    QTest::newRow("own suffix") << "bus.dump"
                                << "файл трассировки (*.log)"
                                << "bus.dump";
}

void TestTrace::savedLinesGetTheSuffixOfTheChosenFilter()
{
    QFETCH(QString, typed);
    QFETCH(QString, chosenFilter);
    QFETCH(QString, written);
    TraceRig rig;
    rig.child<QPushButton>("bRun")->setChecked(true);
    rig.settle();
    feed(rig, {QByteArray::fromHex("000001a0")});
    QTemporaryDir folder;
    rig.prompts.fileNames << folder.filePath(typed);
    rig.prompts.chosenFilters << chosenFilter;
    rig.child<QPushButton>("bSaveLines")->click();
    QVERIFY(rig.prompts.warnings.isEmpty());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{written});
}

void TestTrace::failedSaveReportedWithNothingHalfWritten_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("cutShort");
    QTest::addColumn<QString>("warning");
    // The rows are a missing folder, reported as an open failure, and a 64 KB size limit, reported
    // as a write failure.
    QTest::newRow("no such folder") << "missing/lines.txt" << false << " не удалось открыть.";
    QTest::newRow("disk full") << "full.txt" << true << " не удалось записать.";
}

void TestTrace::failedSaveReportedWithNothingHalfWritten()
{
    QFETCH(QString, name);
    QFETCH(bool, cutShort);
    QFETCH(QString, warning);
#ifndef Q_OS_UNIX
    if (cutShort)
        QSKIP("needs a file size limit");
#endif
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QFile old(path);
    // In the disk-full row an earlier file with known content is put at the path first.
    if (!cutShort || !old.open(QIODevice::WriteOnly) || old.write("earlier content\n") < 0)
        old.setFileName(QString());
    old.close();

    TraceRig rig;
    rig.window->setWindowTitle("Монитор - Трассировка");
    rig.child<QPushButton>("bRun")->setChecked(true);
    rig.settle();
    // Each record carries 1000 data bytes, printed at six characters apiece, so one line is about
    // 6000 characters. The 100 lines then far exceed 64 KB.
    const QByteArray big = QByteArray::fromHex("0000") + QByteArray(1000, '\x55');
    for (int i = 0; i < 100; ++i)
        rig.push(big);
    emit rig.thread.traceRdy(rig.thread.trace());
    rig.prompts.fileNames << path;
#ifdef Q_OS_UNIX
    // Writes past 64 KB fail as on a full disk.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // With SIGXFSZ ignored, a write past the size limit fails with an error instead of ending the
    // process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (cutShort) {
        rlimit limit = saved;
        limit.rlim_cur = 64 * 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
#endif
    rig.child<QPushButton>("bSaveLines")->click();
#ifdef Q_OS_UNIX
    // The limit and the old signal handler are restored right after the click, before any check
    // can end the function early.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
#endif
    QCOMPARE(rig.prompts.warnings.size(), 1);
    QCOMPARE(rig.prompts.warnings[0].title, QString("Монитор - Трассировка"));
    QCOMPARE(rig.prompts.warnings[0].text, "Файл " + path + warning);
    // An earlier file keeps its content, and no piece of the new one is left beside it.
    QCOMPARE(readAll(path), cutShort ? QByteArray("earlier content\n") : QByteArray());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), cutShort ? QStringList{name} : QStringList{});
}

// Tiled among other windows in a small area, the trace is never made smaller than its controls need.
void TestTrace::controlsReadableWhenSqueezed()
{
    // The rig goes first and takes the window with it.
    QMdiArea area;
    TraceRig rig;
    area.resize(640, 480);
    // The trace window shares the 640 by 480 area with three plain widgets.
    area.addSubWindow(rig.window.get());
    for (int i = 0; i < 3; ++i)
        area.addSubWindow(new QWidget);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    area.tileSubWindows();
    QCoreApplication::processEvents();
    QWidget *window = rig.window.get();
    // After tiling, the window keeps at least its minimum size hint.
    QVERIFY(window->width() >= window->minimumSizeHint().width());
    QVERIFY(window->height() >= window->minimumSizeHint().height());
    QList<QWidget *> controls;
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        // Each button must be wide enough for its whole text.
        QVERIFY2(button->width() >= button->fontMetrics().horizontalAdvance(button->text()),
                 qPrintable(button->objectName()));
        controls.append(button);
    }
    // No two buttons may overlap, compared in the window's own coordinates.
    for (QWidget *control : controls) {
        const QRect place(control->mapTo(window, QPoint()), control->size());
        for (QWidget *other : controls) {
            const QRect otherPlace(other->mapTo(window, QPoint()), other->size());
            QVERIFY2(other == control || !place.intersects(otherPlace),
                     qPrintable(control->objectName() + " over " + other->objectName()));
        }
    }
}

QTEST_MAIN(TestTrace)
#include "tst_trace.moc"
