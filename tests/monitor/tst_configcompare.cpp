// The compare window against a file's image and against the virtual controller, in simulated time.
#include "configcompare.h"
#include "devimage.h"
#include "fakeclock.h"
#include "settingsdescription.h"
#include "tthread.h"
#include "virtualcontroller.h"

#include <QDeadlineTimer>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <memory>

namespace {
// A fresh image for ModelLT with a fixed date, so both sides of every comparison start from the
// same words.
TDev image()
{
    return SettingsDescription::newImage(TDev::ModelLT, QDate(2025, 6, 1));
}

// The tree's names for the blocks a test changes; the shell gives the real ones.
QString locate(const ConfigDifference &difference)
{
    // Only link blocks get a tree name, numbered from 1, so index 2 gives IP channel 3. Every
    // other difference gets an empty name, and the double-click test shows that such a row opens
    // no editor.
    if (difference.section == ConfigDifference::Block && difference.kind == BlockView::Link)
        return QStringLiteral("Сеть - IP Канал ") + QString::number(difference.index + 1);
    return {};
}

struct Rig
{
    Rig() : device(clock), thread(&device, &clock)
    {
        // Calling checkDev at construction lets the worker find the virtual controller before any
        // window asks it to read.
        thread.checkDev();
        settle();
    }

    void settle()
    {
        // Runs three rounds because a delivered signal can queue new work for the worker. Each
        // wait is bounded at 5 s, and a timeout fails the test.
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            QVERIFY(thread.wait(QDeadlineTimer(5000)));
        }
        QCoreApplication::processEvents();
    }

    // The controller's configuration, read as the read window reads it.
    TDev read()
    {
        TDev dev{};
        // scope owns the connection, so the handler goes away when read() returns. The handler
        // copies the TDev the worker sends and then deletes it.
        QObject scope;
        QObject::connect(&thread, &TThread::readStp, &scope, [&dev](TDev *got) {
            dev = *got;
            delete got;
        });
        thread.readDev();
        settle();
        return dev;
    }

    FakeClock clock;
    VirtualController device;
    TThread thread;
};

// Assumes every cell of the row holds an item.
QStringList row(const QTableWidget *table, int row)
{
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column)
        texts << table->item(row, column)->text();
    return texts;
}
} // namespace

class TestConfigCompare : public QObject
{
    Q_OBJECT

private slots:
    void listsEachDifferenceWithItsEditor()
    {
        TDev current = image();
        TDev file = current;
        // Three words change: 396 (remote port of IP channel 3), 702 (GPIO port 1 mode) and 192
        // (bits that no field covers). The fifth column is the tree name from locate, which is
        // empty outside the link blocks.
        file.setWord(396, 5001);
        file.setWord(702, 0x0000);
        file.setWord(192, 0x2A05);
        ConfigCompare window(&current, file, "b.mcd", locate);
        auto *table = window.findChild<QTableWidget *>("tDiff");
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(table->horizontalHeaderItem(3)->text(), "b.mcd");
        QCOMPARE(row(table, 0), (QStringList{"IP Канал 3", "Порт удалённый", "30012", "5001", "Сеть - IP Канал 3"}));
        QCOMPARE(table->item(0, 1)->toolTip(), "ip_channel.3.remote_port");
        QCOMPARE(row(table, 1), (QStringList{"GPIO - Порт 1", "Режим работы", "Вход", "Отключен", ""}));
        // Bits no setting shows: the word, its value in decimal on hover.
        QCOMPARE(row(table, 2), (QStringList{"Усилитель НЧ", "Слово 1 (смещение 192)", "0x2A00", "0x2A05", ""}));
        // The tooltips give the raw words in decimal: 0x2A00 = 10752 and 0x2A05 = 10757.
        QCOMPARE(table->item(2, 2)->toolTip(), "10752");
        QCOMPARE(table->item(2, 3)->toolTip(), "10757");
        QCOMPARE(window.findChild<QLabel *>("lStatus")->text(), "Различающихся полей: 3");
    }

    void valuesAreShownInTheWindowsUnits()
    {
        TDev current = image();
        TDev file = current;
        // Word 100 holds the microphone gain, and the table shows it in dB instead of the raw
        // 0x100F.
        file.setWord(100, 0x100F);
        ConfigCompare window(&current, file, "b.mcd", locate);
        auto *table = window.findChild<QTableWidget *>("tDiff");
        QCOMPARE(row(table, 0), (QStringList{"Радио 1 - Вход микрофона", "Усиление", "0 дБ", "7.5 дБ", ""}));
    }

    void identityIsComparedByItsWords()
    {
        // Both serials show as "0x1234500" in the information window.
        TDev current = image();
        TDev file = current;
        // The processor serial differs in two words, which are compared one by one and shown as
        // four dash-joined 4-digit hex groups. The identifier word at +6 shows as a decimal serial
        // number, 0 against 17.
        current.setWord(TDev::IdentityOffset + 4, 0x0001);
        current.setWord(TDev::IdentityOffset + 6, 0x2345);
        file.setWord(TDev::IdentityOffset + 4, 0x0012);
        file.setWord(TDev::IdentityOffset + 6, 0x0345);
        file.setWord(TDev::IdentifiersOffset + 6, 17);
        ConfigCompare window(&current, file, "b.mcd", locate);
        auto *table = window.findChild<QTableWidget *>("tDiff");
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(row(table, 0),
                 (QStringList{"Информация", "Процессор S/N", "0001-2345-0000-0000", "0012-0345-0000-0000", ""}));
        QCOMPARE(row(table, 1), (QStringList{"Информация", "Сер. номер", "0", "17", ""}));
    }

    void doubleClickAsksForTheEditor()
    {
        TDev current = image();
        TDev file = current;
        file.setWord(396, 5001);
        file.setWord(702, 0x0000);
        ConfigCompare window(&current, file, "b.mcd", locate);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy open(&window, &ConfigCompare::openItem);
        auto *table = window.findChild<QTableWidget *>("tDiff");
        // A single click and then a double click on the field column of rows 0 and 1.
        for (const int each : {0, 1}) {
            const QPoint at = table->visualItemRect(table->item(each, 1)).center();
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
        }
        // The GPIO port has no item in this tree: nothing to open.
        QCOMPARE(open.size(), 1);
        // Only the IP channel row has a tree name, so openItem fires once and carries that name.
        QCOMPARE(open[0][0].toString(), "Сеть - IP Канал 3");
    }

    void refreshComparesTheOpenImageAgain()
    {
        TDev current = image();
        const TDev file = current;
        ConfigCompare window(&current, file, "a.mcd", locate);
        auto *table = window.findChild<QTableWidget *>("tDiff");
        QCOMPARE(table->rowCount(), 0);
        QCOMPARE(window.findChild<QLabel *>("lStatus")->text(), "Конфигурации совпадают.");

        // An editor kept a change in the open image.
        current.setWord(440, 0x7777);
        // Refresh compares again through the pointer given at construction, so the later change at
        // offset 440 appears as one row under IP channel 4.
        window.findChild<QPushButton *>("bRefresh")->click();
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(window.differences()[0].offset, 440);
        QCOMPARE(row(table, 0)[4], "Сеть - IP Канал 4");
    }

    void comparesWithTheControllerWithoutChangingTheOpenImage()
    {
        Rig rig;
        TDev current = rig.read();
        QCOMPARE(current.modelWord(), TDev::ModelLT);
        // With the controller flagged present, construction starts a read. The status says it is
        // reading, and Refresh stays disabled until settle delivers the result.
        ConfigCompare same(&current, &rig.thread, true, locate);
        QCOMPARE(same.findChild<QLabel *>("lStatus")->text(), "Чтение конфигурации контроллера...");
        QVERIFY(!same.findChild<QPushButton *>("bRefresh")->isEnabled());
        rig.settle();
        QCOMPARE(same.findChild<QLabel *>("lStatus")->text(), "Конфигурации совпадают.");
        QVERIFY(same.findChild<QPushButton *>("bRefresh")->isEnabled());

        const quint16 old = current.word(330);
        current.setWord(330, quint16(old + 1));
        const TDev before = current;
        ConfigCompare window(&current, &rig.thread, true, locate);
        rig.settle();
        auto *table = window.findChild<QTableWidget *>("tDiff");
        QCOMPARE(table->horizontalHeaderItem(3)->text(), "Контроллер");
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(row(table, 0),
                 (QStringList{"IP Канал 2", "Маска подсети", "255.255.255.1", "255.255.255.0", "Сеть - IP Канал 2"}));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(current.bytes), TDev::Size),
                 QByteArray(reinterpret_cast<const char *>(before.bytes), TDev::Size));

        // Read again: the controller now holds what the open image holds.
        TDev changed = rig.read();
        QCOMPARE(changed.word(330), old);
        current.setWord(330, old);
        window.findChild<QPushButton *>("bRefresh")->click();
        rig.settle();
        QCOMPARE(table->rowCount(), 0);
    }

    void withoutTheControllerNothingIsRead()
    {
        Rig rig;
        TDev current = image();
        rig.device.unplug();
        // Calling checkDev after the unplug lets the worker notice the loss before the window is
        // built with the controller flagged absent.
        rig.thread.checkDev();
        rig.settle();
        ConfigCompare window(&current, &rig.thread, false, locate);
        rig.settle();
        QCOMPARE(window.findChild<QLabel *>("lStatus")->text(), "Контроллер не подключен.");
        QVERIFY(!window.findChild<QPushButton *>("bRefresh")->isEnabled());
        QCOMPARE(window.findChild<QTableWidget *>("tDiff")->rowCount(), 0);
    }

    void closingWhileReadingLetsTheReadGo()
    {
        Rig rig;
        TDev current = image();
        auto *window = new ConfigCompare(&current, &rig.thread, true, locate);
        window->setWindowTitle("Сравнить с контроллером");
        QSignalSpy closed(window, &ConfigCompare::reqClose);
        // Closing before the read completes emits reqClose once, with false as its second
        // argument. settle then lets the pending read finish on the worker.
        window->close();
        QCOMPARE(closed.size(), 1);
        QCOMPARE(closed[0][1].toBool(), false);
        // The image read for the window is freed by the worker (checked by the sanitizer builds).
        rig.settle();
    }
};

// QTEST_MAIN provides a full application, which these tests need because they show widgets.
QTEST_MAIN(TestConfigCompare)
#include "tst_configcompare.moc"
