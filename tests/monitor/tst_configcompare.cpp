// The compare window against a file's image and against the virtual controller, in simulated time.
#include "configcompare.h"
#include "devimage.h"
#include "fakeclock.h"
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
TDev image()
{
    TDev dev = DevImage::create(TDev::ModelLT, QDate(2025, 6, 1));
    for (int offset = TDev::ConfigOffset; offset < TDev::IdentifiersOffset; offset += 2)
        dev.setWord(offset, quint16(offset));
    return dev;
}

// The tree's names for the blocks a test changes; the shell gives the real ones.
QString locate(const ConfigDifference &difference)
{
    if (difference.section == ConfigDifference::Block && difference.kind == BlockView::Link)
        return QStringLiteral("Сеть - IP Канал ") + QString::number(difference.index + 1);
    return {};
}

struct Rig
{
    Rig() : device(clock), thread(&device, &clock)
    {
        thread.checkDev();
        settle();
    }

    void settle()
    {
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
        file.setWord(384, 0x0101);
        file.setWord(702, 0x0003);
        ConfigCompare window(&current, file, "b.mcd", locate);
        auto *table = window.findChild<QTableWidget *>("tDiff");
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->horizontalHeaderItem(3)->text(), "b.mcd");
        QCOMPARE(row(table, 0),
                 (QStringList{"IP channel 3", "word 4 (offset 384)", "0x0180", "0x0101", "Сеть - IP Канал 3"}));
        QCOMPARE(row(table, 1), (QStringList{"GPIO port 1", "word 1 (offset 702)", "0x02BE", "0x0003", ""}));
        QCOMPARE(table->item(0, 2)->toolTip(), "384");
        QCOMPARE(table->item(0, 3)->toolTip(), "257");
        QCOMPARE(window.findChild<QLabel *>("lStatus")->text(), "Различающихся полей: 2");
    }

    void doubleClickAsksForTheEditor()
    {
        TDev current = image();
        TDev file = current;
        file.setWord(384, 0x0101);
        file.setWord(702, 0x0003);
        ConfigCompare window(&current, file, "b.mcd", locate);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy open(&window, &ConfigCompare::openItem);
        auto *table = window.findChild<QTableWidget *>("tDiff");
        for (const int each : {0, 1}) {
            const QPoint at = table->visualItemRect(table->item(each, 1)).center();
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
        }
        // The GPIO port has no item in this tree: nothing to open.
        QCOMPARE(open.size(), 1);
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
                 (QStringList{"IP channel 2", "word 4 (offset 330)",
                              "0x" + QString::number(old + 1, 16).rightJustified(4, '0').toUpper(),
                              "0x" + QString::number(old, 16).rightJustified(4, '0').toUpper(), "Сеть - IP Канал 2"}));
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
        window->close();
        QCOMPARE(closed.size(), 1);
        QCOMPARE(closed[0][1].toBool(), false);
        // The image read for the window is freed by the worker (checked by the sanitizer builds).
        rig.settle();
    }
};

QTEST_MAIN(TestConfigCompare)
#include "tst_configcompare.moc"
