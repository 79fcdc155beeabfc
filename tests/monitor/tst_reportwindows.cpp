// The statistics windows on a worker over the virtual controller, in simulated time.
#include "fakeclock.h"
#include "lamprow.h"
#include "report.h"
#include "reportch.h"
#include "reportrad.h"
#include "reporttext.h"
#include "tthread.h"
#include "virtualcontroller.h"

#include <QDeadlineTimer>
#include <QGraphicsEllipseItem>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <memory>

namespace {
// The form's text begins with the Cyrillic capital Es, the texts set while running with the Latin C.
const QString FormStart = QString::fromUtf8("\u0421\u0442\u0430\u0440\u0442");
// Comparisons use these exact code points, so a running text with the Latin C never equals
// FormStart, even where both look the same on screen.
const QString RunStop = QString::fromUtf8("C\u0442\u043e\u043f");
const QString RunStart = QString::fromUtf8("C\u0442\u0430\u0440\u0442");

// Only the model is set; every other option keeps its default. Rig passes its constructor's model
// here, 0x0400 unless a test asks for another.
VirtualOptions withModel(quint16 model)
{
    VirtualOptions options;
    options.model = model;
    return options;
}

// A worker connected to a virtual controller; settle() lets it serve its queue and delivers its signals.
struct Rig
{
    // The members are built in declaration order (clock, device, thread), so the device gets a
    // constructed clock and the thread a constructed device; reordering the fields below would
    // break this. checkDev and settle run here so that every window made afterwards meets a worker
    // that has already looked for its controller.
    explicit Rig(quint16 model = 0x0400) : device(clock, withModel(model)), thread(&device, &clock)
    {
        thread.checkDev();
        settle();
    }

    // Windows answer the worker's signals with requests of their own: a few rounds settle both.
    void settle()
    {
        // A round delivers the queued signals, then waits up to 5000 ms for the worker to go idle.
        // A window's answer to one signal can queue more work, so one round is not enough. A
        // failed wait records the test failure and leaves settle early.
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            QVERIFY(thread.wait(QDeadlineTimer(5000)));
        }
        // Delivers the signals the worker emitted during the last wait.
        QCoreApplication::processEvents();
    }
    void poll()
    {
        // Asks the worker for one report; settle then makes its rdy signal and the windows' redraw
        // visible to the test.
        thread.pollReport();
        settle();
    }
    // The (Id, Op, Ch) of the commands the controller received since the last call.
    QList<QList<int>> received()
    {
        // Tests call received() once before an action to throw away older commands, so the next
        // call returns only what that action caused.
        QList<QList<int>> out;
        const QList<Pkt> all = device.commands();
        // Starts at the first unseen command. With 5 commands logged and seen at 3, entries 3 and
        // 4 are returned and seen becomes 5.
        for (qsizetype i = seen; i < all.size(); ++i)
            out.append({all[i].Id, all[i].Op, all[i].Ch});
        seen = all.size();
        return out;
    }

    FakeClock clock;
    VirtualController device;
    TThread thread;
    // tmr records each reportTmr emission; its first argument is read as on or off. rdy counts
    // reportRdy emissions, one per report the worker hands out.
    QSignalSpy tmr{&thread, &TThread::reportTmr};
    QSignalSpy rdy{&thread, &TThread::reportRdy};
    // Index into device.commands() of the first command received() has not yet returned.
    qsizetype seen = 0;
};

// Builds a window with no parent, so the returned pointer alone owns it, and resetting it destroys
// the window. Kind 0 is the general window and always gets index 0. Kind 1 is a channel window and
// any other kind a radio window, and both take the given index.
std::unique_ptr<ReportWindow> window(Rig &rig, int kind, int index, bool connected = true)
{
    switch (kind) {
    case 0:
        return std::make_unique<Report>(nullptr, &rig.thread, quint8(0), connected);
    case 1:
        return std::make_unique<ReportCh>(nullptr, &rig.thread, quint8(index), connected);
    default:
        return std::make_unique<ReportRad>(nullptr, &rig.thread, quint8(index), connected);
    }
}

QPushButton *button(QWidget *w, const char *name)
{
    // Returns null when the window has no button of that object name.
    return w->findChild<QPushButton *>(name);
}

QString labelText(QWidget *w, const QString &name)
{
    QLabel *label = w->findChild<QLabel *>(name);
    // A missing label yields a text naming it, so a comparison fails with a readable message
    // instead of crashing on a null pointer.
    return label ? label->text() : QStringLiteral("<no label %1>").arg(name);
}

quint8 lampBits(QWidget *w, const QString &name)
{
    QGraphicsView *view = w->findChild<QGraphicsView *>(name);
    LampRow *row = view ? qobject_cast<LampRow *>(view->scene()) : nullptr;
    // 0xAA comes back when the view is missing or its scene is not a LampRow. It differs from 0,
    // so a missing row never passes a check that no lamps are lit.
    return row ? row->bits() : 0xAA;
}

// Counts the events of one type a widget receives.
struct EventCounter : QObject
{
    // The counter filters every event of the watched object from construction on, but counts only
    // the one type.
    EventCounter(QObject *watched, QEvent::Type type) : type(type) { watched->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == type)
            ++count;
        // Returning false lets each event go on to the widget unchanged, so counting never alters
        // what is drawn.
        return false;
    }
    const QEvent::Type type;
    int count = 0;
};

QString currentPage(QWidget *w)
{
    // Returns the object name of the visible page of the stacked widget named Pages; the widget
    // and a current page are assumed to exist.
    return w->findChild<QStackedWidget *>("Pages")->currentWidget()->objectName();
}

TReport radioReport(quint16 model, int index, std::initializer_list<quint16> words)
{
    // Starts from an all-zero report, so only the model and the given words are set. For example
    // {1, 0x05} gives radio[index].word[0] = 1 and word[1] = 5.
    TReport report{};
    report.ident[0] = model;
    int n = 0;
    for (quint16 word : words)
        report.radio[index].word[n++] = word;
    return report;
}

// The window's own texts, read off its widgets, in the lines t530ctl prints for the same figures.
QStringList windowLines(QWidget *w, const ReportText::Figures &figures)
{
    // Each field's label and text are replaced by what the widgets show, then formatted by the
    // same ReportText::lines. Equal lines therefore mean the window shows the figures the command
    // line prints.
    ReportText::Figures shown;
    for (ReportText::Field field : figures.fields) {
        field.label = labelText(w, "lab_" + field.name);
        switch (field.kind) {
        case ReportText::Field::Text:
            field.text = labelText(w, field.name);
            break;
        case ReportText::Field::Bar:
            field.text = w->findChild<QProgressBar *>(field.name)->text();
            break;
        case ReportText::Field::Lamps: {
            QStringList lit;
            for (int n = 0; n < 8; ++n) {
                // Each lit bit gives its 1-based lamp number: bits 0x05 read as "1 3", and no lit
                // bit reads as "-".
                if (lampBits(w, field.name) >> n & 1)
                    lit << QString::number(n + 1);
            }
            field.text = lit.isEmpty() ? QStringLiteral("-") : lit.join(u' ');
            break;
        }
        }
        shown.fields.append(field);
    }
    return ReportText::lines(shown);
}
} // namespace

class TestReportWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formsAreFixedWithTheirButtonsAndTabs_data()
    {
        // Each row gives a window kind and the titles its tab widget should show. The radio window
        // has no tab widget, so its list is empty.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("tabs");
        QTest::newRow("Report") << 0 << QStringList{"Система", "Ethernet", "Ошибки"};
        QTest::newRow("ReportCh") << 1 << QStringList{"Канал управления", "Канал аудио"};
        QTest::newRow("ReportRad") << 2 << QStringList{};
    }
    void formsAreFixedWithTheirButtonsAndTabs()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, tabs);
        Rig rig;
        auto w = window(rig, kind, 1);
        // A minimum equal to the maximum keeps the form at a fixed 400 by 350.
        QCOMPARE(w->minimumSize(), QSize(400, 350));
        QCOMPARE(w->maximumSize(), QSize(400, 350));
        QVERIFY(w->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(button(w.get(), "bTest")->text(), FormStart);
        QVERIFY(button(w.get(), "bTest")->isCheckable());
        QVERIFY(button(w.get(), "bTest")->isEnabled());
        QCOMPARE(button(w.get(), "bReset")->text(), "Сброс");
        QCOMPARE(button(w.get(), "bClose")->text(), "Закрыть");
        QTabWidget *tabWidget = w->findChild<QTabWidget *>("tabs");
        QStringList titles;
        // The guard on tabWidget lets a form without tabs yield an empty title list instead of
        // dereferencing null.
        for (int i = 0; tabWidget && i < tabWidget->count(); ++i)
            titles << tabWidget->tabText(i);
        QCOMPARE(titles, tabs);
        if (tabWidget)
            QCOMPARE(tabWidget->currentIndex(), 0);
        // Nothing shown before the first report.
        for (const char *name : {"sDspTime", "sConCnt", "sPerLost", "Type"}) {
            // Names a form lacks are skipped, so each form is checked only for its own labels.
            if (QLabel *label = w->findChild<QLabel *>(name))
                QCOMPARE(label->text(), "-");
        }
    }

    void openingDetails()
    {
        // Every window here is built before any report arrives, so only the opening state is seen.
        Rig rig;
        auto general = window(rig, 0, 0);
        QVERIFY(general->findChild<QLabel *>("sDspLoad")->isHidden());
        QVERIFY(general->findChild<QLabel *>("sMcuLoad")->isHidden());
        QCOMPARE(general->findChild<QProgressBar *>("barDsp")->maximum(), 100);
        auto channel = window(rig, 1, 0);
        QCOMPARE(labelText(channel.get(), "sNumRepCtrl_2"), "-");

        // Interface 1 is wired to the ACCESSORY connector.
        auto radio = window(rig, 2, 1);
        // Before its first report a radio window shows its off page.
        QCOMPARE(currentPage(radio.get()), "pageOff");
        QCOMPARE(labelText(radio.get(), "sNtSmPins"), "Состояние линий разъема ACCESSORY");
        QCOMPARE(labelText(radio.get(), "lab_NtSmPin_1"), "Контакт 3:");
        QCOMPARE(labelText(radio.get(), "lab_NtSmVdd"), "Контакт 2, напряжение, В:");
        QCOMPARE(labelText(radio.get(), "lab_NtSmBat"), "Контакт 1, напряжение, В:");
    }

    void windowAndCommandLineShowTheSameTexts_data()
    {
        // Each row sets a window kind, its index, the controller model and the type word written
        // to radio[index].word[0]. The row with type 4 is the one named radio off.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("index");
        QTest::addColumn<quint16>("model");
        QTest::addColumn<quint16>("type");
        QTest::newRow("general") << 0 << 0 << quint16(0x0400) << quint16(0);
        QTest::newRow("IP channel 8") << 1 << 7 << quint16(0x0400) << quint16(0);
        QTest::newRow("LT simple radio") << 2 << 1 << quint16(0x0400) << quint16(0);
        QTest::newRow("LT GM radio") << 2 << 0 << quint16(0x0400) << quint16(1);
        QTest::newRow("NT simple radio, RADIO") << 2 << 0 << quint16(0x0401) << quint16(0);
        QTest::newRow("NT simple radio, ACCESSORY") << 2 << 1 << quint16(0x0401) << quint16(0);
        QTest::newRow("NT GM radio") << 2 << 1 << quint16(0x0401) << quint16(1);
        QTest::newRow("radio off") << 2 << 0 << quint16(0x0401) << quint16(4);
    }
    void windowAndCommandLineShowTheSameTexts()
    {
        QFETCH(int, kind);
        QFETCH(int, index);
        QFETCH(quint16, model);
        QFETCH(quint16, type);
        Rig rig;
        // Every word different, so a figure taken from the wrong word shows.
        TReport report{};
        auto *bytes = reinterpret_cast<quint8 *>(&report);
        // Byte i gets (i * 7 + 3) mod 256: bytes 0, 1 and 2 hold 3, 10 and 17, and byte 37 holds
        // 262 mod 256 = 6.
        for (size_t i = 0; i < sizeof report; ++i)
            bytes[i] = quint8(i * 7 + 3);
        report.ident[0] = model;
        report.radio[index].word[0] = type;
        // Word 15 is the size and word 14 the load of the channel's bar (see
        // barRangeComesWithEachReport), so the bar shows 12 out of 40, inside its range.
        report.link[index].word[15] = 40;
        report.link[index].word[14] = 12;
        auto w = window(rig, kind, index);
        w->SetData(&report);

        // ReportKind takes the same numbering as window(): 0 general, 1 channel, 2 radio.
        const ReportText::Figures figures = ReportText::figures(report, ReportKind(kind), index);
        QVERIFY(!figures.fields.isEmpty());
        QCOMPARE(windowLines(w.get(), figures), ReportText::lines(figures));
        if (kind == 2)
            QCOMPARE(currentPage(w.get()), figures.page);
        QSet<QString> texts;
        // Collects every label text of the window, so a heading passes wherever it is placed.
        for (QLabel *label : w->findChildren<QLabel *>())
            texts.insert(label->text());
        for (const ReportText::Field &field : figures.fields) {
            if (!field.heading.isEmpty())
                QVERIFY2(texts.contains(field.heading), qPrintable(field.heading));
        }
    }

    void startAndStopReachTheWorker()
    {
        Rig rig;
        auto w = window(rig, 1, 2);
        QPushButton *test = button(w.get(), "bTest");
        // Checking the button must reach the worker as one reportTmr(true) and turn the text to
        // the running form.
        test->setChecked(true);
        rig.settle();
        QCOMPARE(test->text(), RunStop);
        QCOMPARE(rig.tmr.count(), 1);
        QCOMPARE(rig.tmr.last().at(0).toBool(), true);
        // Discards the commands sent so far, so the next call holds only the poll's commands.
        rig.received();
        rig.poll();
        // Each command is (Id, Op, Ch), and Ch is the window's index, 2 here.
        QCOMPARE(rig.received(), (QList<QList<int>>{{3, 2, 2}, {8, 2, 2}}));
        QCOMPARE(labelText(w.get(), "sConCnt"), "1");
        QVERIFY(labelText(w.get(), "sTxdTmr") != "-");

        test->setChecked(false);
        rig.settle();
        QCOMPARE(test->text(), RunStart);
        QCOMPARE(rig.tmr.last().at(0).toBool(), false);
        // A report for another window is not drawn here any more.
        TReport other{};
        other.link[2].word[0] = 77;
        emit rig.thread.reportRdy(&other);
        QCOMPARE(labelText(w.get(), "sConCnt"), "1");
        // With the timer off, a poll sends the controller no commands.
        rig.poll();
        QVERIFY(rig.received().isEmpty());
    }

    void resetReachesTheWorker_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("index");
        QTest::addColumn<QList<QList<int>>>("commands");
        // The expected (Id, Op, Ch) commands per window; for channel and radio windows Ch is the
        // window's index.
        QTest::newRow("general") << 0 << 0 << QList<QList<int>>{{0, 4, 0}, {5, 0, 0}, {1, 2, 0}};
        QTest::newRow("IP channel 6") << 1 << 5 << QList<QList<int>>{{3, 1, 5}, {8, 1, 5}};
        QTest::newRow("radio 2") << 2 << 1 << QList<QList<int>>{{6, 1, 1}};
    }
    void resetReachesTheWorker()
    {
        QFETCH(int, kind);
        QFETCH(int, index);
        QFETCH(QList<QList<int>>, commands);
        Rig rig;
        auto w = window(rig, kind, index);
        rig.received();
        button(w.get(), "bReset")->click();
        rig.settle();
        QCOMPARE(rig.received(), commands);
        // The screen waits for the next report.
        QVERIFY(!button(w.get(), "bTest")->isChecked());
    }

    void closeAsksTheShell()
    {
        Rig rig;
        auto w = window(rig, 2, 0);
        w->setWindowTitle("Статистика - Радио 1");
        // reqClose carries the window title and a bool, which is false for this button.
        QSignalSpy close(w.get(), &ReportWindow::reqClose);
        button(w.get(), "bClose")->click();
        QCOMPARE(close.count(), 1);
        QCOMPARE(close.at(0).at(0).toString(), "Статистика - Радио 1");
        QCOMPARE(close.at(0).at(1).toBool(), false);
    }

    void unplugStopsAndPlugBackEnablesWithoutRestarting()
    {
        Rig rig;
        auto w = window(rig, 0, 0);
        QPushButton *test = button(w.get(), "bTest");
        test->setChecked(true);
        rig.poll();
        QCOMPARE(rig.rdy.count(), 1);

        // The worker notices the unplug only when it next talks to the controller, so a poll
        // follows.
        rig.device.unplug();
        rig.poll();
        QVERIFY(!test->isEnabled());
        QVERIFY(!test->isChecked());
        QCOMPARE(test->text(), RunStart);
        QCOMPARE(rig.tmr.last().at(0).toBool(), false);

        // Plugging back needs checkDev before the window is enabled again. The button stays
        // unchecked, so the next poll sends nothing and no second report arrives.
        rig.device.plug();
        rig.thread.checkDev();
        rig.settle();
        QVERIFY(test->isEnabled());
        QVERIFY(!test->isChecked());
        QCOMPARE(test->text(), RunStart);
        rig.received();
        rig.poll();
        QVERIFY(rig.received().isEmpty());
        QCOMPARE(rig.rdy.count(), 1);
    }

    void openedWithoutConnection()
    {
        Rig rig;
        // Built with connected false, the window starts with its button disabled until Conn(true).
        auto w = window(rig, 1, 0, false);
        QVERIFY(!button(w.get(), "bTest")->isEnabled());
        w->Conn(true);
        QVERIFY(button(w.get(), "bTest")->isEnabled());
        // Losing the connection also leaves the button with the stopped text.
        w->Conn(false);
        QVERIFY(!button(w.get(), "bTest")->isEnabled());
        QCOMPARE(button(w.get(), "bTest")->text(), RunStart);
    }

    void everyPermitComesBack_data()
    {
        // Each row gives the model, window kind, index and the page a radio window should show;
        // the page is empty for windows without pages.
        QTest::addColumn<quint16>("model");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("page");
        QTest::newRow("general") << quint16(0x0400) << 0 << 0 << "";
        QTest::newRow("IP channel") << quint16(0x0400) << 1 << 4 << "";
        QTest::newRow("LT GM") << quint16(0x0400) << 2 << 0 << "pageLtGm";
        QTest::newRow("LT simple") << quint16(0x0400) << 2 << 1 << "pageLtSm";
        QTest::newRow("NT simple") << quint16(0x0401) << 2 << 0 << "pageNtSm";
        QTest::newRow("NT GM") << quint16(0x0401) << 2 << 1 << "pageNtGm";
    }
    void everyPermitComesBack()
    {
        QFETCH(quint16, model);
        QFETCH(int, kind);
        QFETCH(int, index);
        QFETCH(QString, page);
        Rig rig(model);
        auto w = window(rig, kind, index);
        button(w.get(), "bTest")->setChecked(true);
        rig.poll();
        QCOMPARE(rig.rdy.count(), 1);
        // Once a report has been drawn, the window has returned its permit to the worker's gate,
        // so every permit is free again.
        QCOMPARE(rig.thread.reportGate().available(), TThread::ReportPermits);
        if (!page.isEmpty())
            QCOMPARE(currentPage(w.get()), page);
        // The worker's next fill takes every permit: it would wait for ever for a lost one.
        rig.poll();
        QCOMPARE(rig.rdy.count(), 2);
        QCOMPARE(rig.thread.reportGate().available(), TThread::ReportPermits);
    }

    void anInterfaceThatIsOffKeepsItsLampsAndGivesItsPermitBack()
    {
        Rig rig(0x0401);
        auto w = window(rig, 2, 0);
        // For model 0x0401, radio word 1 drives the gvIp lamps and word 4 the gvNtSmPtt lamps:
        // 0x0081 lights lamps 1 and 8, and 0x0002 lights lamp 2.
        TReport simple = radioReport(0x0401, 0, {0, 0x0081, 0, 0, 0x0002});
        w->SetData(&simple);
        QCOMPARE(currentPage(w.get()), "pageNtSm");
        QCOMPARE(lampBits(w.get(), "gvIp"), quint8(0x81));
        QCOMPARE(lampBits(w.get(), "gvNtSmPtt"), quint8(0x02));

        // Type 4 with every bit set in the lamp words: the lamps must keep the last bits drawn and
        // not take these.
        TReport off = radioReport(0x0401, 0, {4, 0x0010, 0xFFFF, 0xFFFF, 0xFFFF});
        w->SetData(&off);
        QCOMPARE(labelText(w.get(), "Type"), "Отключен");
        QCOMPARE(currentPage(w.get()), "pageOff");
        QCOMPARE(lampBits(w.get(), "gvIp"), quint8(0x81));
        QCOMPARE(lampBits(w.get(), "gvNtSmPtt"), quint8(0x02));
        // SetData called directly must still return the permit, or the two polls below could not
        // both deliver a report.
        QCOMPARE(rig.thread.reportGate().available(), TThread::ReportPermits);

        button(w.get(), "bTest")->setChecked(true);
        rig.poll();
        rig.poll();
        QCOMPARE(rig.rdy.count(), 2);
    }

    void barRangeComesWithEachReport()
    {
        Rig rig;
        auto w = window(rig, 1, 3);
        QProgressBar *bar = w->findChild<QProgressBar *>("barWinLoad");
        // Word 14 is the load and word 15 the size, for channel index 3.
        auto show = [&](quint32 load, quint32 size) {
            TReport report{};
            report.link[3].word[14] = load;
            report.link[3].word[15] = size;
            w->SetData(&report);
        };
        show(3, 8);
        QCOMPARE(bar->maximum(), 8);
        QCOMPARE(bar->value(), 3);
        QCOMPARE(bar->text(), "3 / 8");
        // Both zero would make min and max equal, which a QProgressBar draws as a busy bar. The
        // window therefore widens the range to 1 but prints the true "0 / 0".
        show(0, 0);
        // Never a busy bar: a range of at least 1 with the value inside it.
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 1);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(bar->text(), "0 / 0");
        // A load above the size is clamped to the size: 20 of 16 shows 16.
        show(20, 16);
        QCOMPARE(bar->maximum(), 16);
        QCOMPARE(bar->value(), 16);
        show(2, 32);
        QCOMPARE(bar->maximum(), 32);
        QCOMPARE(bar->value(), 2);
    }

    void loadBarsStayInTheirRange()
    {
        Rig rig;
        auto w = window(rig, 0, 0);
        QProgressBar *dsp = w->findChild<QProgressBar *>("barDsp");
        QProgressBar *mcu = w->findChild<QProgressBar *>("barMcu");
        TReport report{};
        // Both processors get the same run time, so only the idle count sets each load; the
        // expected values follow from the window's arithmetic, not from a formula here.
        report.dsp.runTime = report.mcu.runTime = 10;
        report.dsp.idleCount = 1655172; // 50 %
        report.mcu.idleCount = 0;       // 100 %
        w->SetData(&report);
        QCOMPARE(dsp->value(), 50);
        QCOMPARE(mcu->value(), 100);
        // An idle count beyond the processor's cycles reads as no load, not as a stale bar.
        report.dsp.idleCount = 150000000;
        report.mcu.runTime = 0;
        w->SetData(&report);
        QCOMPARE(dsp->value(), 0);
        QCOMPARE(mcu->value(), 0);
        QCOMPARE(dsp->text(), "0%");
    }

    // A counter that changes within its label's room repaints that label alone: no relayout of the
    // window, no repaint of the row names beside it. A figure too wide for its room still shows whole.
    void changingCountersRepaintOnlyTheirLabels()
    {
        Rig rig;
        auto w = window(rig, 1, 3);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QLabel *count = w->findChild<QLabel *>("sConCnt");
        QLabel *name = w->findChild<QLabel *>("lab_sConCnt");
        TReport report{};
        auto show = [&](quint32 connections) {
            report.link[3].word[0] = connections;
            w->SetData(&report);
            QCoreApplication::processEvents();
        };
        // A first figure and a wait let the window finish its initial layout before the counters
        // are installed.
        show(1);
        QTest::qWait(50);

        EventCounter layouts(w.get(), QEvent::LayoutRequest);
        EventCounter countPaints(count, QEvent::Paint);
        EventCounter namePaints(name, QEvent::Paint);
        const QRect place = count->geometry();
        // The run repeats 400 to check that equal figures in a row do not disturb the layout
        // either.
        for (quint32 connections : {2u, 30u, 400u, 400u, 5000u}) {
            show(connections);
            QTest::qWait(20);
        }
        QCOMPARE(count->text(), "5000");
        QCOMPARE(count->geometry(), place);
        QCOMPARE(layouts.count, 0);
        QCOMPARE(namePaints.count, 0);
        QVERIFY(countPaints.count >= 1);

        // An unchanged report repaints nothing at all.
        countPaints.count = 0;
        show(5000);
        QTest::qWait(20);
        QCOMPARE(countPaints.count, 0);

        // The largest 32-bit count, ten digits, is used as the widest figure a label can get.
        const QString wide = QString::number(4294967295u);
        show(4294967295u);
        QTest::qWait(50);
        QCOMPARE(count->text(), wide);
        // The label must have widened to fit the whole figure; on failure the message shows the
        // label's width.
        QVERIFY2(count->contentsRect().width() >= count->fontMetrics().horizontalAdvance(wide),
                 qPrintable(QString::number(count->width())));
        // Back to a short figure, the label holds its new room.
        show(7);
        QTest::qWait(50);
        QVERIFY(count->contentsRect().width() >= count->fontMetrics().horizontalAdvance(wide));
    }

    void lampRowGeometry()
    {
        Rig rig;
        auto w = window(rig, 2, 0);
        QGraphicsView *view = w->findChild<QGraphicsView *>("gvIp");
        LampRow *row = qobject_cast<LampRow *>(view->scene());
        QVERIFY(row);
        // The scene rect must match the view's size exactly.
        const double width = view->width();
        const double height = view->height();
        QCOMPARE(row->sceneRect(), QRectF(0, 0, width, height));
        QCOMPARE(row->backgroundBrush().color(), QColor(240, 240, 240));
        // With width 160 and height 20, cell is 20 and diameter 16, so lamp 0's corner is (10 - 8,
        // 10 - 8) = (2, 2).
        const double cell = width / 8;
        const double diameter = qMin(0.8 * cell, 0.8 * height);
        QList<QGraphicsEllipseItem *> lamps;
        QList<QGraphicsSimpleTextItem *> numbers;
        // Items are taken in ascending stacking order, so lamps[i] and numbers[i] line up with
        // lamp i only if the row adds them in lamp order.
        for (QGraphicsItem *item : row->items(Qt::AscendingOrder)) {
            if (auto *lamp = qgraphicsitem_cast<QGraphicsEllipseItem *>(item))
                lamps << lamp;
            else if (auto *number = qgraphicsitem_cast<QGraphicsSimpleTextItem *>(item))
                numbers << number;
        }
        QCOMPARE(lamps.size(), 8);
        QCOMPARE(numbers.size(), 8);
        // Radio word 1 = 0x05 lights lamps 1 and 3, checked below at i = 0 and i = 2.
        TReport report = radioReport(0x0400, 0, {1, 0x05});
        w->SetData(&report);
        for (int i = 0; i < 8; ++i) {
            const QPointF corner(cell * (i + 0.5) - diameter / 2, height / 2 - diameter / 2);
            QCOMPARE(lamps[i]->rect(), QRectF(corner, QSizeF(diameter, diameter)));
            QCOMPARE(lamps[i]->pen().color(), QColor(Qt::darkGray));
            QCOMPARE(lamps[i]->pen().width(), 1);
            QCOMPARE(lamps[i]->brush().color(), i == 0 || i == 2 ? QColor(Qt::green) : QColor(240, 240, 240));
            QCOMPARE(numbers[i]->text(), QString::number(i + 1));
            // Each number sits 4 to the right of and 0.5 below its lamp's corner.
            QCOMPARE(numbers[i]->pos(), corner + QPointF(4, 0.5));
            QCOMPARE(numbers[i]->font().family(), "Helvetica");
            QCOMPARE(numbers[i]->font().pointSize(), 8);
        }
    }

    void closingARunningWindowStopsItsReports()
    {
        Rig rig;
        auto general = window(rig, 0, 0);
        auto channel = window(rig, 1, 1);
        button(general.get(), "bTest")->setChecked(true);
        button(channel.get(), "bTest")->setChecked(true);
        rig.settle();
        // Destroying the running general window must leave only the channel window's commands in
        // the next poll.
        general.reset();
        rig.settle();
        rig.received();
        rig.poll();
        QCOMPARE(rig.received(), (QList<QList<int>>{{3, 2, 1}, {8, 2, 1}}));
        // Destroying the last running window turns the worker's report timer off.
        channel.reset();
        rig.settle();
        QCOMPARE(rig.tmr.last().at(0).toBool(), false);
        rig.poll();
        QVERIFY(rig.received().isEmpty());
    }

    void pageFollowsTheControllerModel_data()
    {
        // Each row pairs a model and radio index with the page its first report must bring up.
        QTest::addColumn<quint16>("model");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("page");
        QTest::newRow("LT radio 1") << quint16(0x0400) << 0 << "pageLtGm";
        QTest::newRow("LT radio 2") << quint16(0x0400) << 1 << "pageLtSm";
        QTest::newRow("NT radio 1") << quint16(0x0401) << 0 << "pageNtSm";
        QTest::newRow("NT radio 2") << quint16(0x0401) << 1 << "pageNtGm";
    }
    void pageFollowsTheControllerModel()
    {
        QFETCH(quint16, model);
        QFETCH(int, index);
        QFETCH(QString, page);
        Rig rig(model);
        auto w = window(rig, 2, index);
        button(w.get(), "bTest")->setChecked(true);
        rig.poll();
        QCOMPARE(currentPage(w.get()), page);
        // A drawn type shows the report reached the window and did not only change the page.
        QVERIFY(labelText(w.get(), "Type") != "-");
    }
};

// Creates the application object and runs each private slot in turn, calling its _data slot first
// for the rows.
QTEST_MAIN(TestReportWindows)
#include "tst_reportwindows.moc"
