/*
 * TraceFormat turns a trace record into one text line. The line starts with a stamp "hh:mm:ss-> "
 * taken from milliseconds since midnight, with the milliseconds dropped. The first two bytes
 * follow, read as a big-endian channel number. Channels 0 to 3 name the bus or link and its
 * direction, then list each further byte as "0xHH; " in upper-case hex; any other number gives
 * "ошибка канала=" and the number. lineLength must give the line's own size, and appendStamp
 * writes just the stamp into a byte array.
 */
#include "traceformat.h"

#include <QTest>
#include <QTime>

class TestTraceFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lines_data();
    void lines();
    void lengthMatchesTheText_data();
    void lengthMatchesTheText();
    void stampOfMidnightAndLastSecond();
};

namespace {
// Gives milliseconds since midnight for a time of day, the form that line and appendStamp take.
int at(int h, int m, int s)
{
    return QTime(h, m, s).msecsSinceStartOfDay();
}
} // namespace

void TestTraceFormat::lines_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<int>("msecs");
    QTest::addColumn<QString>("line");

    QTest::newRow("bus receive") << QByteArray::fromHex("000001a0") << at(9, 5, 3)
                                 << "09:05:03-> Bus+ RxD=>0x01; 0xA0; ";
    QTest::newRow("bus transmit") << QByteArray::fromHex("00010f") << at(23, 59, 59) << "23:59:59-> Bus+ TxD=>0x0F; ";
    QTest::newRow("link receive") << QByteArray::fromHex("0002ff00") << at(0, 0, 0)
                                  << "00:00:00-> Link RxD=>0xFF; 0x00; ";
    QTest::newRow("link transmit") << QByteArray::fromHex("00037b") << at(12, 30, 0) << "12:30:00-> Link TxD=>0x7B; ";
    // With no byte after the channel number, the line ends at "=>".
    QTest::newRow("two bytes only") << QByteArray::fromHex("0001") << at(9, 5, 3) << "09:05:03-> Bus+ TxD=>";
    QTest::newRow("channel 4") << QByteArray::fromHex("0004aa") << at(9, 5, 3) << "09:05:03-> ошибка канала=4";
    // 0x0100 reads as 256, so the first byte is the high one.
    QTest::newRow("high byte counts") << QByteArray::fromHex("0100aa") << at(9, 5, 3) << "09:05:03-> ошибка канала=256";
    QTest::newRow("largest number") << QByteArray::fromHex("ffff") << at(9, 5, 3) << "09:05:03-> ошибка канала=65535";
    // A single byte is too short for a channel number, so nothing follows "=".
    QTest::newRow("one byte") << QByteArray::fromHex("00") << at(9, 5, 3) << "09:05:03-> ошибка канала=";
    // Milliseconds do not show.
    QTest::newRow("milliseconds") << QByteArray::fromHex("0000") << at(9, 5, 3) + 999 << "09:05:03-> Bus+ RxD=>";
}

void TestTraceFormat::lines()
{
    QFETCH(QByteArray, record);
    QFETCH(int, msecs);
    QFETCH(QString, line);
    const auto *bytes = reinterpret_cast<const quint8 *>(record.constData());
    QCOMPARE(TraceFormat::line(msecs, bytes, int(record.size())), line);
}

void TestTraceFormat::lengthMatchesTheText_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::newRow("frame") << QByteArray::fromHex("00020102030405");
    QTest::newRow("two bytes") << QByteArray::fromHex("0003");
    QTest::newRow("unknown channel") << QByteArray::fromHex("0009");
    QTest::newRow("one byte") << QByteArray::fromHex("03");
    QTest::newRow("long frame") << QByteArray(2, '\0') + QByteArray(1022, '\x5a');
}

void TestTraceFormat::lengthMatchesTheText()
{
    QFETCH(QByteArray, record);
    const auto *bytes = reinterpret_cast<const quint8 *>(record.constData());
    const int n = int(record.size());
    // The comparison is with the QString's size at stamp 0; the long frame checks that a 1022-byte
    // payload is counted in full.
    QCOMPARE(TraceFormat::lineLength(bytes, n), TraceFormat::line(0, bytes, n).size());
}

void TestTraceFormat::stampOfMidnightAndLastSecond()
{
    QByteArray out;
    TraceFormat::appendStamp(out, 0);
    // The day's last millisecond still shows 23:59:59, with no wrap to 24:00:00.
    TraceFormat::appendStamp(out, 24 * 3600 * 1000 - 1);
    QCOMPARE(out, QByteArray("00:00:00-> 23:59:59-> "));
}

QTEST_APPLESS_MAIN(TestTraceFormat)
#include "tst_traceformat.moc"
