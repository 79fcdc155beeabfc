// Comparing the open configuration with a file and with the controller, from the File menu, and
// opening the editor of a difference from the compare window.
#include "configcompare.h"
#include "identifiers.h"
#include "mcdfile.h"
#include "settingsdescription.h"
#include "shellfixture.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>

namespace {
// Titles by which fx.childWindow finds the two compare windows and the channel editor.
// ChannelWindow is also the text that column 4 of a difference row holds for IP channel 3, and the
// tests match rows against it.
const QString FileWindow = QStringLiteral("Сравнить с файлом");
const QString ControllerWindow = QStringLiteral("Сравнить с контроллером");
const QString ChannelWindow = QStringLiteral("Сеть - IP Канал 3");
} // namespace

// Each slot starts its own shell with fx.start, and cleanup stops it, so no window carries over
// between slots. The temporary directory lives for the whole run.
class TestCompare : public QObject
{
    Q_OBJECT

private:
    // Before each call that would show a file dialog or a question, fx.prompts is given the file
    // names and answers to use. It also records each dialog and warning that was shown, and the
    // tests compare against those records.
    ShellFixture fx;
    QTemporaryDir dir;

    // Changes the port of IP channel 3 in its editor and keeps it in the open configuration.
    quint16 editChannelPort()
    {
        // activate brings up the editor by its title, so childWindow can find it even after an
        // earlier save closed it.
        fx.activate(ChannelWindow);
        QWidget *editor = fx.childWindow(ChannelWindow);
        auto *port = editor->findChild<QSpinBox *>("sPort");
        const int old = port->value();
        // Adding 100 makes a difference the tests can predict. For example, a port of 5000 becomes
        // 5100; the open configuration then shows 5100 and the other side shows the returned 5000.
        port->setValue(old + 100);
        // Saving keeps the value in the open configuration and closes the editor, as
        // comparesWithAFileAndOpensTheEditor checks; settle lets that close run.
        editor->findChild<QPushButton *>("bSave")->click();
        fx.settle();
        return quint16(old);
    }

    ConfigCompare *compareWindow(const QString &title) const
    {
        // qobject_cast yields null when no window has that title, so callers can QVERIFY the
        // result directly.
        return qobject_cast<ConfigCompare *>(fx.childWindow(title));
    }

    // A shown main window comparing its new configuration with a file that differs from it in the port
    // of IP channel 3 and in the identifiers.
    ConfigCompare *compareWithAChangedFile(QSize mainWindow = {1200, 800})
    {
        // The main window is sized before it is shown so the MDI area has the width the column
        // tests measure against. Each failed step returns nullptr instead of using QVERIFY,
        // because QVERIFY can only return from a void function; callers QVERIFY the pointer.
        fx.window->resize(mainWindow);
        fx.window->show();
        if (!QTest::qWaitForWindowExposed(fx.window))
            return nullptr;
        fx.createConfiguration(1);
        const QString saved = dir.filePath("changed.mcd");
        // The file is saved before the edit, so it keeps the old port while the open configuration
        // gets the new one.
        fx.prompts.fileNames << saved;
        fx.window->saveAs();
        editChannelPort();
        TDev other;
        if (McdFile::read(saved, other) != McdFile::Result::Ok)
            return nullptr;
        // Besides the port, these changes alter identifier bytes in the file only. This gives the
        // table more rows, at least three as opensWideEnoughForEveryColumn expects, and the long
        // description gives it wide texts.
        other.identifiers()[6] ^= 0x01;
        Identifiers::setMac(other.identifiers(), {0x02, 0xA7, 0x3C, 0xD1, 0xFE, 0xDC});
        Identifiers::setDescription(other.identifiers(), "Стойка 3, шкаф связи у северного входа");
        if (McdFile::write(saved, other) != McdFile::Result::Ok)
            return nullptr;
        // compareFile asks for a name again, so a second file name is queued for it.
        fx.prompts.fileNames << saved;
        fx.window->compareFile();
        fx.settle();
        return compareWindow(FileWindow);
    }

private slots:
    // initSettings runs once, before the first slot.
    void initTestCase() { fx.initSettings(); }
    void cleanup() { fx.stop(); }

    void fileMenuOffersBothComparisons()
    {
        fx.start(true);
        // Both compare actions stay disabled until a configuration exists.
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
        // The compare menu's action sits in the File menu, so both comparisons are reached from
        // there.
        QVERIFY(file->actions().contains(fx.window->findChild<QMenu *>("compareMenu")->menuAction()));
    }

    void comparesWithAFileAndOpensTheEditor()
    {
        fx.start(true);
        fx.createConfiguration(1);
        const QString saved = dir.filePath("a.mcd");
        fx.prompts.fileNames << saved;
        fx.window->saveAs();
        // The edit comes after saveAs, so the file holds the old port and the open configuration
        // holds the raised one.
        const quint16 old = editChannelPort();

        fx.prompts.fileNames << saved;
        fx.action("compareFileAct")->trigger();
        fx.settle();
        // The compare file dialog uses the same filter as saving.
        QCOMPARE(fx.prompts.fileDialogs.last().filter, "файл конфигурации (*.mcd);;Все файлы (*.*)");
        ConfigCompare *window = compareWindow(FileWindow);
        QVERIFY(window);
        auto *table = window->findChild<QTableWidget *>("tDiff");
        QCOMPARE(table->rowCount(), 1);
        // Column 3's header carries the file name only, not its path. The columns are: block,
        // field, open value, other value, editor title.
        QCOMPARE(table->horizontalHeaderItem(3)->text(), "a.mcd");
        QCOMPARE(table->item(0, 0)->text(), "IP Канал 3");
        QCOMPARE(table->item(0, 1)->text(), "Порт");
        QCOMPARE(table->item(0, 2)->text(), QString::number(old + 100));
        QCOMPARE(table->item(0, 3)->text(), QString::number(old));
        QCOMPARE(table->item(0, 4)->text(), ChannelWindow);

        // The editor was closed by its save; a double click opens it again, as the tree does.
        QVERIFY(!fx.childWindow(ChannelWindow));
        // Emitting cellDoubleClicked runs the window's handler without mouse events. Column 1 here
        // and column 0 in the controller test both lead to the editor.
        emit table->cellDoubleClicked(0, 1);
        fx.settle();
        QWidget *editor = fx.childWindow(ChannelWindow);
        QVERIFY(editor);
        // The reopened editor shows the open configuration's value, not the file's.
        QCOMPARE(editor->findChild<QSpinBox *>("sPort")->value(), old + 100);
    }

    void aFileThatCannotBeReadIsWarnedAbout()
    {
        fx.start(true);
        fx.createConfiguration(1);
        fx.prompts.fileNames << dir.filePath("missing.mcd");
        fx.action("compareFileAct")->trigger();
        fx.settle();
        // An unreadable file opens no compare window and gives exactly one warning, which names
        // the file.
        QVERIFY(!compareWindow(FileWindow));
        QCOMPARE(fx.prompts.warnings.size(), 1);
        QVERIFY(fx.prompts.warnings[0].text.contains("missing.mcd"));
    }

    void comparesWithTheControllerWithoutTouchingTheConfiguration()
    {
        fx.start(true);
        fx.window->read();
        fx.settle();
        // Firing closeTimer closes the read task window without waiting for its timer.
        ShellFixture::fireTimer(fx.childWindow("Задачи - Прочитать"), "closeTimer");
        fx.settle();
        QVERIFY(fx.window->hasConfiguration());

        fx.action("compareControllerAct")->trigger();
        fx.settle();
        ConfigCompare *window = compareWindow(ControllerWindow);
        QVERIFY(window);
        // Right after a read, the controller and the open configuration match, so the table is
        // empty and the status says so.
        QCOMPARE(window->findChild<QLabel *>("lStatus")->text(), "Конфигурации совпадают.");

        const quint16 old = editChannelPort();
        // bRefresh compares again after the edit, giving one row for the port.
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
        // Only one identifier byte differs. The single row is named as the Information window
        // names it, and its editor column points to that window.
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

    // Every column shows whole, at least as wide as its texts, without scrolling.
    static void verifyColumnsWhole(QTableWidget *table)
    {
        // processEvents lets pending layout apply before widths are measured.
        QCoreApplication::processEvents();
        // A scroll bar maximum of 0 means the table needs no horizontal scrolling.
        QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
        for (int column = 0; column < table->columnCount(); ++column) {
            // The needed width is the larger of the header's hint and the widest cell text in that
            // column.
            int content = table->horizontalHeader()->sectionSizeHint(column);
            for (int row = 0; row < table->rowCount(); ++row)
                content = qMax(content, table->fontMetrics().horizontalAdvance(table->item(row, column)->text()));
            QVERIFY2(table->columnWidth(column) >= content, qPrintable(QString::number(column)));
            // Each column must also end inside the viewport, not just be wide enough.
            QVERIFY2(table->columnViewportPosition(column) + content <= table->viewport()->width(),
                     qPrintable(QString::number(column)));
        }
    }

    void opensWideEnoughForEveryColumn()
    {
        fx.start(true);
        ConfigCompare *window = compareWithAChangedFile();
        QVERIFY(window);
        auto *table = window->findChild<QTableWidget *>("tDiff");
        QVERIFY(table->rowCount() >= 3);
        verifyColumnsWhole(table);
    }

    void differencesReadLaterWidenTheWindow()
    {
        // The controller's configuration arrives after the window opened: it grows as wide as the rows need.
        fx.start(true);
        fx.window->resize(1600, 900);
        fx.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(fx.window));
        fx.createConfiguration(1);
        // compareController opens the window before the controller data arrives. The width is
        // taken before settle, so the growth while settling can be measured.
        fx.window->compareController();
        QMdiSubWindow *sub = fx.mdi()->activeSubWindow();
        QVERIFY(sub);
        auto *table = sub->widget()->findChild<QTableWidget *>("tDiff");
        const int opened = sub->width();
        fx.settle();
        QVERIFY(table->rowCount() > 10);
        QVERIFY(sub->width() > opened);
        verifyColumnsWhole(table);
    }

    void aWindowNeverOpensWiderThanTheArea()
    {
        fx.start(true);
        ConfigCompare *window = compareWithAChangedFile({640, 560});
        QVERIFY(window);
        // At 640 by 560 the window wants more width than the area has, yet its subwindow is capped
        // at the viewport width.
        QVERIFY(window->sizeHint().width() > fx.mdi()->viewport()->width());
        QVERIFY(window->parentWidget()->width() <= fx.mdi()->viewport()->width());
    }

    void aDoubleClickInAMaximizedWindowOpensTheEditorInFront()
    {
        fx.start(true);
        ConfigCompare *window = compareWithAChangedFile();
        QVERIFY(window);
        QMdiSubWindow *compare = fx.mdi()->activeSubWindow();
        QCOMPARE(compare->widget(), window);
        compare->showMaximized();
        QCoreApplication::processEvents();
        auto *table = window->findChild<QTableWidget *>("tDiff");
        // The channel row is found by its editor title; if several rows matched, the last one
        // found would be kept.
        int channelRow = -1;
        for (int row = 0; row < table->rowCount(); ++row) {
            if (table->item(row, 4)->text() == ChannelWindow)
                channelRow = row;
        }
        QVERIFY(channelRow >= 0);
        emit table->cellDoubleClicked(channelRow, 1);
        fx.settle();

        QWidget *editor = fx.childWindow(ChannelWindow);
        QVERIFY(editor && editor->isVisible());
        QMdiSubWindow *sub = fx.mdi()->activeSubWindow();
        QCOMPARE(sub->widget(), editor);
        // The editor opens unmaximized, last in stacking order (frontmost), at 400 by 350, even
        // though the compare window is maximized.
        QVERIFY(!sub->isMaximized());
        QCOMPARE(fx.mdi()->subWindowList(QMdiArea::StackingOrder).constLast(), sub);
        QCOMPARE(sub->widget()->size(), QSize(400, 350));
    }

    void identityAndIdentifiersAreNamedAsTheInformationWindowNamesThem_data()
    {
        QTest::addColumn<int>("model");
        // Run once for each model choice passed to createConfiguration.
        QTest::newRow("LT") << 1;
        QTest::newRow("NT") << 2;
    }
    void identityAndIdentifiersAreNamedAsTheInformationWindowNamesThem()
    {
        QFETCH(int, model);
        fx.start(true);
        fx.createConfiguration(model);
        fx.activate("Информация");
        QWidget *info = fx.childWindow("Информация");
        QVERIFY(info);
        QStringList shown;
        // Every label text and group box title in the Information window is a candidate name.
        for (const QLabel *label : info->findChildren<QLabel *>())
            shown << label->text();
        for (const QGroupBox *box : info->findChildren<QGroupBox *>())
            shown << box->title();
        const SettingsDescription &description =
            SettingsDescription::of(fx.window->configuration().image()->modelWord());
        int named = 0;
        for (const SettingField &field : description.fields()) {
            // Fields of the Block section are skipped. Every other field must appear as "label:"
            // or as a text starting with "label, ".
            if (description.group(field).section == SettingGroup::Block)
                continue;
            QVERIFY2(std::any_of(shown.cbegin(), shown.cend(),
                                 [&](const QString &text) {
                                     return text == field.label + ":" || text.startsWith(field.label + ", ");
                                 }),
                     qPrintable(field.label));
            ++named;
        }
        // Both models have exactly 8 named fields outside the Block section.
        QCOMPARE(named, 8);
    }
};

// QTEST_MAIN builds the application and runs the private slots in the order they are declared.
QTEST_MAIN(TestCompare)
#include "tst_compare.moc"
