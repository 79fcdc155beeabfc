/*
 * Tests WInfo, the window for a device's identity, on images built by DevImage::create. It shows
 * model, version, serial, date, processor identifiers, MAC and description, read from the image's
 * identity words and identifiers block, and its button stores edits back into that block. The
 * access level given to the constructor picks the form: 3 and 10 edit the serial, date and MAC,
 * the other levels only show them, and level 0 writes defaults without showing a window. Closing
 * through the window's own close box emits no reqClose and changes no bytes. The last test runs
 * the window inside the shell and checks the saved file for what it stored.
 */
#include "devimage.h"
#include "identifiers.h"
#include "shellfixture.h"
#include "winfo.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStringEncoder>

namespace {
TDev imageOf(quint16 model, quint16 serial)
{
    // The fixed date 5 March 2023 is what dateShownAndStored expects to see as "05.03.2023".
    TDev dev = DevImage::create(model, QDate(2023, 3, 5));
    Identifiers::setSerial(dev.identifiers(), serial);
    return dev;
}

QString text(QWidget *window, const char *name)
{
    // The label must exist, because the lookup result is dereferenced without a check.
    return window->findChild<QLabel *>(name)->text();
}
} // namespace

class TestWInfo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { fx.initSettings(); }

    void serialFiveOnLT();
    void derivedMacByModel_data();
    void derivedMacByModel();
    void zeroSerialKeepsTheStoredMac();
    void identityShown();
    void formByLevel_data();
    void formByLevel();
    void labelsLineUp();
    void dateShownAndStored();
    void descriptionShownAndStored();
    void descriptionCutAt200();
    void untouchedBlockComesBackAsItWas_data();
    void untouchedBlockComesBackAsItWas();
    void typedMacStored_data();
    void typedMacStored();
    void closeBoxStoresNothing();
    void defaultsMode();
    void opensOnTheImageOfTheTree();

private:
    ShellFixture fx;
};

void TestWInfo::serialFiveOnLT()
{
    TDev dev = imageOf(TDev::ModelLT, 5);
    // Level 1 is a view-only form, so "bClose" here stores nothing new into the block.
    auto *info = new WInfo(dev.bytes + TDev::IdentityOffset, dev.identifiers(), 1);
    info->setWindowTitle("Информация");
    QCOMPARE(text(info, "sNumber"), QString("0005"));
    auto *mac = info->findChild<QLineEdit *>("eMac");
    QCOMPARE(mac->displayText(), QString("02:A7:3C:D1:00:D8"));

    QSignalSpy closing(info, &WInfo::reqClose);
    info->findChild<QPushButton *>("bClose")->click();
    QCOMPARE(closing.size(), 1);
    QCOMPARE(closing[0][0].toString(), QString("Информация"));
    // reqClose carries the window title and true, and the MAC and serial must stay as the image
    // had them.
    QCOMPARE(closing[0][1].toBool(), true);
    const Identifiers::Mac expected{0x02, 0xA7, 0x3C, 0xD1, 0x00, 0xD8};
    QCOMPARE(Identifiers::mac(dev.identifiers()), expected);
    QCOMPARE(Identifiers::serial(dev.identifiers()), quint16(5));
    // Clicking the button does not delete the window here, so the test frees it itself.
    delete info;
}

void TestWInfo::derivedMacByModel_data()
{
    QTest::addColumn<quint16>("model");
    QTest::addColumn<int>("serial");
    QTest::addColumn<QString>("mac");
    // The rows show that the derived MAC depends on the model as well as the serial: the same
    // serial 5 ends in D8 on LT and D9 on NT.
    QTest::newRow("LT 5") << TDev::ModelLT << 5 << "02:A7:3C:D1:00:D8";
    QTest::newRow("NT 5") << TDev::ModelNT << 5 << "02:A7:3C:D1:00:D9";
    QTest::newRow("LT 1000") << TDev::ModelLT << 1000 << "02:A7:3C:D1:08:9E";
    QTest::newRow("other model 1") << quint16(0x0402) << 1 << "02:A7:3C:D1:00:D0";
}

void TestWInfo::derivedMacByModel()
{
    QFETCH(quint16, model);
    QFETCH(int, serial);
    QFETCH(QString, mac);

    // Changing the number at level 3 derives the MAC address from it.
    TDev dev = imageOf(model, 0);
    // The image starts at serial 0, so the MAC shown before the change is not a derived one.
    WInfo info(dev.bytes + TDev::IdentityOffset, dev.identifiers(), 3);
    info.findChild<QSpinBox *>("spinNum")->setValue(serial);
    QCOMPARE(info.findChild<QLineEdit *>("eMac")->displayText(), mac);
    // The serial label shows four digits padded with zeros, so 5 shows as "0005" and 1000 as
    // "1000".
    QCOMPARE(text(&info, "sNumber"), QString::number(serial).rightJustified(4, '0'));
}

void TestWInfo::zeroSerialKeepsTheStoredMac()
{
    TDev dev = imageOf(TDev::ModelLT, 0);
    // With serial 0, the stored MAC is shown as it is instead of being derived; level 10 still
    // starts from it.
    Identifiers::setMac(dev.identifiers(), {0x0A, 0x0B, 0xC0, 0xFF, 0x01, 0x10});
    WInfo info(dev.bytes + TDev::IdentityOffset, dev.identifiers(), 10);
    QCOMPARE(info.findChild<QLineEdit *>("eMac")->displayText(), QString("0A:0B:C0:FF:01:10"));
    QCOMPARE(text(&info, "sNumber"), QString("0000"));
}

void TestWInfo::identityShown()
{
    TDev dev = imageOf(TDev::ModelNT, 7);
    const quint16 words[7] = {TDev::ModelNT, 0x0104, 0x1A2B, 0x000C, 0x0000, 0xFFFF, 0x0413};
    for (int i = 0; i < 7; ++i) {
        // The identity area is a run of 16-bit words, written here at offsets 0, 2, 4 and so on
        // from IdentityOffset.
        dev.setWord(TDev::IdentityOffset + 2 * i, words[i]);
    }
    WInfo info(dev.bytes + TDev::IdentityOffset, dev.identifiers(), 1);
    QCOMPARE(text(&info, "sModel"), QString("T-530NT"));
    QCOMPARE(text(&info, "sVersion"), QString("1.4"));
    QCOMPARE(text(&info, "sProcId"), QString("0x413"));
    // Each word without leading zeros.
    QCOMPARE(text(&info, "sProcSn"), QString("0x1A2BC0FFFF"));

    const QStringList labels{
        "Модель:", "Версия ПО:", "Сер. номер:", "Дата:", "Процессор ID:", "Процессор S/N:", "МAC:"};
    for (const QString &label : labels) {
        bool found = false;
        for (const QLabel *widget : info.findChildren<QLabel *>()) {
            found = found || widget->text() == label;
        }
        QVERIFY2(found, qPrintable(label));
    }
    // Equal minimum and maximum sizes mean the form has a fixed 400x350 size.
    QCOMPARE(info.minimumSize(), QSize(400, 350));
    QCOMPARE(info.maximumSize(), QSize(400, 350));
    QCOMPARE(info.findChild<QGroupBox *>("boxInfo")->title(), QString("Дополнительная информация, 64 символа"));
    QCOMPARE(info.findChild<QLineEdit *>("eMac")->placeholderText(), QString("AA:AA:AA:AA:AA:AA"));

    // A model word of 0 is an unknown model, which the label shows as "xxxxxxx".
    dev.setWord(TDev::IdentityOffset, 0x0000);
    WInfo other(dev.bytes + TDev::IdentityOffset, dev.identifiers(), 1);
    QCOMPARE(text(&other, "sModel"), QString("xxxxxxx"));
}

void TestWInfo::formByLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("edits");
    for (int level : {1, 2, 3, 4, 5, 6, 10}) {
        // Only levels 3 and 10 edit; every other level in the list shows the same values
        // read-only.
        QTest::addRow("level %d", level) << level << (level == 3 || level == 10);
    }
}

void TestWInfo::labelsLineUp()
{
    TDev dev = imageOf(TDev::ModelLT, 12);
    // Level 3 is used because its editors are visible, so their positions can be checked.
    WInfo info(dev.bytes + TDev::IdentityOffset, dev.identifiers(), 3);
    info.show();
    QVERIFY(QTest::qWaitForWindowExposed(&info));
    const int left = info.findChild<QLabel *>("labModel")->x();
    for (const char *name : {"labVersion", "labNumber", "labDate", "labProcId", "labProcSn", "labMac"}) {
        QCOMPARE(info.findChild<QLabel *>(name)->x(), left);
    }
    const int values = info.findChild<QLabel *>("sModel")->x();
    for (const char *name : {"sVersion", "sProcId", "sProcSn"}) {
        QCOMPARE(info.findChild<QLabel *>(name)->x(), values);
    }
    // The editors of level 3 stand where the values stand.
    for (QWidget *editor : {static_cast<QWidget *>(info.findChild<QSpinBox *>("spinNum")),
                            static_cast<QWidget *>(info.findChild<QDateEdit *>("dateEdit")),
                            static_cast<QWidget *>(info.findChild<QLineEdit *>("eMac"))}) {
        QCOMPARE(editor->x(), values);
    }
    // Everything fits the fixed form.
    for (QWidget *child : info.findChildren<QWidget *>()) {
        if (child->isVisible() && child->parentWidget() == &info) {
            // Only visible direct children are checked, because hidden labels or editors may hold
            // any geometry.
            QVERIFY2(info.rect().contains(child->geometry()), qPrintable(child->objectName()));
        }
    }
}

void TestWInfo::formByLevel()
{
    QFETCH(int, level);
    QFETCH(bool, edits);

    TDev dev = imageOf(TDev::ModelLT, 12);
    WInfo info(dev.bytes + TDev::IdentityOffset, dev.identifiers(), quint8(level));
    QCOMPARE(info.findChild<QSpinBox *>("spinNum")->isHidden(), !edits);
    QCOMPARE(info.findChild<QDateEdit *>("dateEdit")->isHidden(), !edits);
    // Each value shows once: in its editor where it can be changed, else in its label.
    QCOMPARE(info.findChild<QLabel *>("sNumber")->isHidden(), edits);
    QCOMPARE(info.findChild<QLabel *>("sDate")->isHidden(), edits);
    QCOMPARE(info.findChild<QLineEdit *>("eMac")->isEnabled(), edits);
    // The button's caption follows the level: it reads "Сохранить" where the form edits and
    // "Закрыть" where it only shows.
    QCOMPARE(info.findChild<QPushButton *>("bClose")->text(), edits ? QString("Сохранить") : QString("Закрыть"));
    QCOMPARE(info.findChild<QSpinBox *>("spinNum")->maximum(), 1000);
    QVERIFY(info.findChild<QDateEdit *>("dateEdit")->calendarPopup());
    // The description is locked until its box is checked.
    auto *box = info.findChild<QGroupBox *>("boxInfo");
    QVERIFY(box->isCheckable());
    QVERIFY(!box->isChecked());
    QVERIFY(!info.findChild<QPlainTextEdit *>("eInfo")->isEnabled());
}

void TestWInfo::dateShownAndStored()
{
    TDev dev = imageOf(TDev::ModelLT, 0);
    WInfo info(dev.bytes + TDev::IdentityOffset, dev.identifiers(), 3);
    QCOMPARE(text(&info, "sDate"), QString("05.03.2023"));
    info.findChild<QDateEdit *>("dateEdit")->setDate(QDate(2024, 11, 9));
    // The date label follows the editor as it changes, before anything is stored.
    QCOMPARE(text(&info, "sDate"), QString("09.11.2024"));
    // Quit writes the form back into the block, which the next lines read as year, month and day.
    info.Quit();
    QCOMPARE(Identifiers::year(dev.identifiers()), quint16(2024));
    QCOMPARE(Identifiers::month(dev.identifiers()), quint8(11));
    QCOMPARE(Identifiers::day(dev.identifiers()), quint8(9));
}

void TestWInfo::descriptionShownAndStored()
{
    TDev dev = imageOf(TDev::ModelLT, 0);
    Identifiers::setDescription(dev.identifiers(), "Подстанция №3");
    WInfo info(dev.bytes + TDev::IdentityOffset, dev.identifiers(), 1);
    auto *edit = info.findChild<QPlainTextEdit *>("eInfo");
    QCOMPARE(edit->toPlainText(), QString("Подстанция №3"));

    info.findChild<QGroupBox *>("boxInfo")->setChecked(true);
    QVERIFY(edit->isEnabled());
    edit->setPlainText("Диспетчерская, пульт 2");
    info.Quit();
    const quint8 *block = dev.identifiers();
    // The description is stored as windows-1251 bytes, one byte per character here, behind a
    // length byte.
    const QByteArray expected = QStringEncoder("windows-1251")(QString("Диспетчерская, пульт 2"));
    QCOMPARE(int(block[Identifiers::DescriptionLengthOffset]), int(expected.size()));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(block + Identifiers::DescriptionOffset), expected.size()),
             expected);
}

void TestWInfo::descriptionCutAt200()
{
    TDev dev = imageOf(TDev::ModelLT, 0);
    WInfo info(dev.bytes + TDev::IdentityOffset, dev.identifiers(), 1);
    info.findChild<QGroupBox *>("boxInfo")->setChecked(true);
    auto *edit = info.findChild<QPlainTextEdit *>("eInfo");
    edit->setPlainText(QString(199, QChar(u'ж')));
    QCOMPARE(edit->toPlainText().size(), 199);
    edit->moveCursor(QTextCursor::End);
    // Appending one character to 199 is expected to leave 198 characters with the cursor at the
    // end, and the stored length byte matches that.
    QTest::keyClicks(edit, "z");
    QCOMPARE(edit->toPlainText(), QString(198, QChar(u'ж')));
    QCOMPARE(edit->textCursor().position(), 198);

    info.Quit();
    QCOMPARE(int(dev.identifiers()[Identifiers::DescriptionLengthOffset]), 198);
}

void TestWInfo::untouchedBlockComesBackAsItWas_data()
{
    QTest::addColumn<int>("level");
    QTest::newRow("level 1, Закрыть") << 1;
    QTest::newRow("level 3, Сохранить") << 3;
}

void TestWInfo::untouchedBlockComesBackAsItWas()
{
    // What the boxes cannot show as stored: a no-break space (0xA0) and a CR in the description,
    // bytes after the description's length, a date that is not one.
    QFETCH(int, level);
    TDev dev = imageOf(TDev::ModelLT, 0);
    quint8 *block = dev.identifiers();
    const QByteArray description("A\xA0"
                                 "B\r\nC\rD");
    block[Identifiers::DescriptionLengthOffset] = quint8(description.size());
    std::memcpy(block + Identifiers::DescriptionOffset, description.constData(), description.size());
    // The 0x55 byte lies after the description's length, and month and day are 0, so none of it
    // can be round-tripped through the widgets unless they leave it alone.
    block[Identifiers::DescriptionOffset + description.size()] = 0x55;
    block[Identifiers::MonthOffset] = 0;
    block[Identifiers::DayOffset] = 0;
    // A copy of the whole image, compared byte for byte after the button is clicked.
    const TDev before = dev;

    WInfo info(dev.bytes + TDev::IdentityOffset, block, quint8(level));
    // The box is checked so the description editor is enabled, yet it must still write back the
    // stored bytes unchanged.
    info.findChild<QGroupBox *>("boxInfo")->setChecked(true);
    QSignalSpy closing(&info, &WInfo::reqClose);
    info.findChild<QPushButton *>("bClose")->click();
    QCOMPARE(closing.size(), 1);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(dev.bytes), TDev::Size),
             QByteArray(reinterpret_cast<const char *>(before.bytes), TDev::Size));
}

void TestWInfo::typedMacStored_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("stored");
    // The MAC is the first six bytes of the identifiers block, which the check at the end reads
    // directly.
    QTest::newRow("upper case") << "0A1B2C3D4E5F" << QByteArray::fromHex("0a1b2c3d4e5f");
    QTest::newRow("lower case") << "a0b1c2d3e4f5" << QByteArray::fromHex("a0b1c2d3e4f5");
    // Missing digits count as 0.
    QTest::newRow("short") << "FFEEDD1" << QByteArray::fromHex("ffeedd100000");
}

void TestWInfo::typedMacStored()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, stored);

    TDev dev = imageOf(TDev::ModelLT, 0);
    WInfo info(dev.bytes + TDev::IdentityOffset, dev.identifiers(), 10);
    auto *mac = info.findChild<QLineEdit *>("eMac");
    // The blank character of the mask is a space, which the toolkit does not repeat here.
    QCOMPARE(mac->inputMask(), QString("HH:HH:HH:HH:HH:HH"));
    // The field is cleared and the cursor put at its start, so the typed digits fill the mask from
    // its first group.
    mac->clear();
    mac->setCursorPosition(0);
    QTest::keyClicks(mac, typed);
    info.Quit();
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(dev.identifiers()), 6), stored);
}

void TestWInfo::closeBoxStoresNothing()
{
    TDev dev = imageOf(TDev::ModelLT, 5);
    const TDev before = dev;
    auto *info = new WInfo(dev.bytes + TDev::IdentityOffset, dev.identifiers(), 3);
    QSignalSpy closing(info, &WInfo::reqClose);
    // The new serial must not reach the image, because only the button stores.
    info->findChild<QSpinBox *>("spinNum")->setValue(9);
    QPointer<WInfo> guard(info);
    info->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Closing through the window deletes it once deferred deletes run, and the guard shows it is
    // gone.
    QVERIFY(guard.isNull());
    QVERIFY(closing.isEmpty());
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(dev.bytes), TDev::Size),
             QByteArray(reinterpret_cast<const char *>(before.bytes), TDev::Size));
}

void TestWInfo::defaultsMode()
{
    TDev dev{};
    // The block is filled with 0x5A, so each default written must overwrite a non-zero byte.
    std::memset(dev.identifiers(), 0x5A, TDev::IdentifiersSize);
    QPointer<WInfo> info = new WInfo(dev.bytes + TDev::IdentityOffset, dev.identifiers(), 0);
    // At level 0 the window is never shown and deletes itself, so the QPointer must be null after
    // the deferred deletes run.
    QVERIFY(!info->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(info.isNull());

    const quint8 *block = dev.identifiers();
    const Identifiers::Mac mac{0x02, 0xA7, 0x3C, 0xD1, 0x00, 0x00};
    QCOMPARE(Identifiers::mac(block), mac);
    QCOMPARE(Identifiers::serial(block), quint16(0));
    QCOMPARE(int(block[Identifiers::DescriptionLengthOffset]), 0);
    const QDate today = QDate::currentDate();
    // The defaults are the MAC prefix with a zero tail, serial 0, an empty description and today's
    // date.
    QCOMPARE(QDate(Identifiers::year(block), Identifiers::month(block), Identifiers::day(block)), today);
}

void TestWInfo::opensOnTheImageOfTheTree()
{
    QTemporaryDir dir;
    fx.start(false);
    // This service code gives the form an editable number, so setValue(5) is stored when the
    // button is clicked.
    fx.enterServiceCode("Plate_Opening");
    fx.createConfiguration(2);
    fx.activate("Информация");
    QWidget *info = fx.childWindow("Информация");
    QVERIFY(info);
    info->findChild<QSpinBox *>("spinNum")->setValue(5);
    info->findChild<QPushButton *>("bClose")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The button closes the subwindow, so none is left in the area.
    QVERIFY(fx.mdi()->subWindowList().isEmpty());

    // What the window stored is in the image: saved, the file has it.
    fx.prompts.fileNames = {dir.filePath("i.mcd")};
    fx.window->saveAs();
    QFile file(dir.filePath("i.mcd"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The first six bytes are the MAC that derivedMacByModel expects for NT serial 5, which shows
    // the derived value reached the tree's image and then the file.
    QCOMPARE(bytes.mid(TDev::IdentifiersOffset, 8), QByteArray::fromHex("02a73cd100d90500"));
    fx.stop();
}

QTEST_MAIN(TestWInfo)
#include "tst_winfo.moc"
