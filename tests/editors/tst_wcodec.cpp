/*
 * Checks the codec register editor WCodec against twenty words at byte offset 56; each word holds
 * a register number in its high byte and a value in its low byte. A level 0 build writes the
 * defaults and deletes itself. A level 10 build loads the words, restores their register numbers
 * and shows each value as two hexadecimal digits. Save writes the fields back and leaves the
 * registers the editor does not show as they were.
 */
#include "editorrig.h"
#include "wcodec.h"

#include <QLineEdit>
#include <QPointer>

// The codec register editor: register numbers repaired, two hexadecimal digits per register, and
// the two registers it does not show kept by a save.
class TestWCodec : public QObject
{
    Q_OBJECT

    static constexpr int Offset = 56;

    // Builds the words the block should hold by pairing each value with WCodec::registers() in the
    // high byte; for example, register 0x0C with value 0xD0 gives 0x0CD0.
    static QList<quint16> expected(const std::array<quint8, WCodec::Words> &values)
    {
        QList<quint16> out;
        for (int i = 0; i < WCodec::Words; ++i)
            out.append(quint16(WCodec::registers()[i] << 8 | values[i]));
        return out;
    }

private Q_SLOTS:
    void initTestCase() { EditorRig::useEnvironmentLocale(); }

    void defaultsMode()
    {
        EditorRig rig;
        for (int i = 0; i < WCodec::Words; ++i)
            rig.setWord(Offset + 2 * i, 0xFFFF);
        QPointer<WCodec> w = new WCodec(rig.block(BlockView::Codec), 0);
        QVERIFY(!w->isVisible());
        QCOMPARE(rig.words(Offset, WCodec::Words),
                 (QList<quint16>{0x0000, 0x0180, 0x0200, 0x6500, 0x6600, 0x0420, 0x051E, 0x0600, 0x0B01, 0x0391,
                                 0x070A, 0x08C0, 0x0940, 0x0CD0, 0x25C0, 0x2616, 0x2880, 0x2A4A, 0x2B00, 0x2C00}));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());
    }

    void fieldsShowTwoUpperCaseDigits()
    {
        EditorRig rig;
        WCodec defaults(rig.block(BlockView::Codec), 0);
        WCodec w(rig.block(BlockView::Codec), 10);
        // The codec editor is built with no link argument, and it is expected to have no test
        // button at all.
        QVERIFY(!w.findChild<QAbstractButton *>("bTest"));
        // Each expected text is a low byte from the defaults list above (0x1E, 0x01, 0xD0, 0x00),
        // padded to two upper-case digits.
        QCOMPARE(w.findChild<QLineEdit *>("Pll_HD")->text(), QString("1E"));
        QCOMPARE(w.findChild<QLineEdit *>("Pll_R")->text(), QString("01"));
        QCOMPARE(w.findChild<QLineEdit *>("Flt")->text(), QString("D0"));
        QCOMPARE(w.findChild<QLineEdit *>("DacR")->text(), QString("00"));
    }

    void saveKeepsTheHiddenRegisters()
    {
        EditorRig rig;
        WCodec defaults(rig.block(BlockView::Codec), 0);
        // Wrong register numbers are repaired when the window opens.
        rig.setWord(Offset + 2 * 13, 0x77D0);
        WCodec w(rig.block(BlockView::Codec), 10);
        // The 0x77D0 planted in word 13 must be back at 0x0CD0 by the time the constructor
        // returns, so the whole block equals the defaults.
        QCOMPARE(rig.words(Offset, WCodec::Words), expected(WCodec::defaultValues()));
        w.Save();
        QCOMPARE(rig.words(Offset, WCodec::Words), expected(WCodec::defaultValues()));
        // Word 1 is checked separately; it must still hold its default, 0x0180, after Save.
        QCOMPARE(rig.word(Offset + 2), quint16(0x0180));
    }

    void typedValues_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("value");
        QTest::newRow("upper case") << "AB" << 0xAB;
        QTest::newRow("lower case") << "cd" << 0xCD;
        QTest::newRow("one digit") << "7" << 0x07;
        // An emptied field saves as 0, and a single digit saves as its own value, so "7" gives
        // 0x07.
        QTest::newRow("empty") << "" << 0;
    }
    void typedValues()
    {
        QFETCH(QString, typed);
        QFETCH(int, value);
        EditorRig rig;
        WCodec w(rig.block(BlockView::Codec), 10);
        auto *path = w.findChild<QLineEdit *>("Path");
        // The field is cleared first so that the typed keys replace the loaded text instead of
        // being added to it.
        path->clear();
        QTest::keyClicks(path, typed);
        w.Save();
        // Word 10 keeps its register, 0x07, in the high byte whatever is typed, so "AB" is stored
        // as 0x07AB.
        QCOMPARE(rig.word(Offset + 2 * 10), quint16(0x0700 | value));
    }
};

QTEST_MAIN(TestWCodec)
#include "tst_wcodec.moc"
