/*
 * Tests the Identifiers block layout: MAC in bytes 0–5, serial in 6–7, year in 8–9, month in 10,
 * day in 11, a description length in 12 and single-byte text from 13. It covers setDefaults, the
 * serial and description setters and readers, MAC derivation from serial and model, and the
 * clamping of the description length to 199 both when writing and when reading.
 */
#include "identifiers.h"
#include "tdev.h"

#include <QTest>
#include <array>

using Block = std::array<quint8, Identifiers::Size>;
// Registered so a Mac can be used as a data column and compared.
Q_DECLARE_METATYPE(Identifiers::Mac)

class TestIdentifiers : public QObject
{
    Q_OBJECT

private slots:
    void defaults()
    {
        Block block;
        // Filling with 0x77 proves that setDefaults writes every checked byte, including a zero
        // length byte.
        block.fill(0x77);
        Identifiers::setDefaults(block.data(), QDate(2024, 3, 9));
        const Identifiers::Mac mac{0x02, 0xA7, 0x3C, 0xD1, 0x00, 0x00};
        QCOMPARE(Identifiers::mac(block.data()), mac);
        QCOMPARE(Identifiers::serial(block.data()), quint16(0));
        QCOMPARE(block[8], quint8(0xE8)); // 2024, low byte first
        QCOMPARE(block[9], quint8(0x07));
        QCOMPARE(block[10], quint8(3));
        QCOMPARE(block[11], quint8(9));
        QCOMPARE(block[12], quint8(0));
        QCOMPARE(Identifiers::description(block.data()), QString());
    }

    void serialIsLittleEndian()
    {
        Block block{};
        Identifiers::setSerial(block.data(), 0x1234);
        QCOMPARE(block[6], quint8(0x34));
        QCOMPARE(block[7], quint8(0x12));
        QCOMPARE(Identifiers::serial(block.data()), quint16(0x1234));
    }

    void derivedMac_data()
    {
        QTest::addColumn<quint16>("serial");
        QTest::addColumn<quint16>("model");
        QTest::addColumn<Identifiers::Mac>("mac");
        // Rows show the last two MAC bytes as 0xCE + 2·serial + (model bit 0), high byte first;
        // for example, LT serial 5 gives 0xCE + 10 = 0xD8, and NT adds 1.
        QTest::newRow("LT 5") << quint16(5) << TDev::ModelLT << Identifiers::Mac{0x02, 0xA7, 0x3C, 0xD1, 0x00, 0xD8};
        QTest::newRow("NT 5") << quint16(5) << TDev::ModelNT << Identifiers::Mac{0x02, 0xA7, 0x3C, 0xD1, 0x00, 0xD9};
        QTest::newRow("undetermined model 0")
            << quint16(0) << quint16(0) << Identifiers::Mac{0x02, 0xA7, 0x3C, 0xD1, 0x00, 0xCE};
        QTest::newRow("LT 1000, high byte first")
            << quint16(1000) << TDev::ModelLT << Identifiers::Mac{0x02, 0xA7, 0x3C, 0xD1, 0x08, 0x9E};
        QTest::newRow("NT 1000") << quint16(1000) << TDev::ModelNT
                                 << Identifiers::Mac{0x02, 0xA7, 0x3C, 0xD1, 0x08, 0x9F};
    }

    void derivedMac()
    {
        QFETCH(quint16, serial);
        QFETCH(quint16, model);
        QFETCH(Identifiers::Mac, mac);
        QCOMPARE(Identifiers::derivedMac(serial, model), mac);
    }

    void descriptionIsWindows1251()
    {
        Block block{};
        Identifiers::setDescription(block.data(), QStringLiteral("Пост №1"));
        // Each of the seven characters takes one byte, so the length byte is 7.
        const quint8 expected[] = {0xCF, 0xEE, 0xF1, 0xF2, 0x20, 0xB9, 0x31};
        QCOMPARE(block[12], quint8(sizeof expected));
        QVERIFY(std::equal(std::begin(expected), std::end(expected), block.begin() + 13));
        QCOMPARE(Identifiers::description(block.data()), QStringLiteral("Пост №1"));
    }

    void writtenDescriptionIsCutTo199Bytes()
    {
        Block block{};
        // 250 one-byte characters are cut to 199 bytes, and so to 199 characters.
        Identifiers::setDescription(block.data(), QString(250, QChar(u'Ж')));
        QCOMPARE(block[12], quint8(199));
        QCOMPARE(Identifiers::description(block.data()), QString(199, QChar(u'Ж')));
    }

    void lengthAbove199ReadsNothingPastTheBlock()
    {
        // The block sits inside a larger buffer whose next bytes must never show up in the text.
        std::array<quint8, Identifiers::Size + 64> buffer;
        buffer.fill('Z');
        quint8 *block = buffer.data();
        std::fill(block + 13, block + Identifiers::Size, quint8('a'));
        // A length byte of 255 is clamped to 199 on reading, so the 'Z' bytes past the block are
        // never reached.
        block[12] = 255;
        QCOMPARE(Identifiers::descriptionLength(block), 199);
        QCOMPARE(Identifiers::description(block), QString(199, QChar(u'a')));
    }

    void bytesPastTheLengthAreIgnored()
    {
        Block block;
        block.fill('x');
        block[12] = 3;
        // Only the three bytes given by the length are decoded, even though the rest hold 'x' too.
        QCOMPARE(Identifiers::description(block.data()), QStringLiteral("xxx"));
    }
};

QTEST_APPLESS_MAIN(TestIdentifiers)
#include "tst_identifiers.moc"
