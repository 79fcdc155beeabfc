/*
 * Checks how MonitorSamples reads channel slots that are built the way the worker fills them.
 * slotOf writes each 32-bit sample big-endian into a byte buffer, then packs each byte pair into
 * one 16-bit word, so a sample's high half comes first. sample() must join the two halves back
 * together. heights() must map values onto 0 to 2, with full positive scale at 0. Its count must
 * be cut to whole 4-byte samples and capped at 255.
 */
#include "monitorsamples.h"

#include <QTest>
#include <QtEndian>
#include <cstring>

namespace {
// A slot as the worker fills it: the wire's big-endian samples swapped pairwise.
TMonChannel slotOf(const QList<qint32> &samples, int count = -1)
{
    TMonChannel slot{};
    // The buffer starts zeroed, so every word past the given samples reads as 0.
    quint8 wire[MonitorSamples::MaxBytes] = {};
    for (int i = 0; i < samples.size(); ++i)
        qToBigEndian(samples[i], wire + 4 * i);
    // The first byte of each pair becomes the high byte, so 0x12345678 turns into the words 0x1234
    // then 0x5678.
    for (int i = 0; i < MonitorSamples::MaxBytes / 2; ++i)
        slot.samples[i] = quint16(wire[2 * i] << 8 | wire[2 * i + 1]);
    // A negative count stands for the filled bytes, four per sample; an explicit count lets a row
    // claim more or fewer bytes than were filled.
    slot.count = quint16(count < 0 ? 4 * samples.size() : count);
    return slot;
}
} // namespace

class TestMonitorSamples : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void halvesExchanged_data();
    void halvesExchanged();
    void heights_data();
    void heights();
    void countCutToTheSlot_data();
    void countCutToTheSlot();
};

void TestMonitorSamples::halvesExchanged_data()
{
    QTest::addColumn<qint32>("value");
    QTest::newRow("zero") << qint32(0);
    QTest::newRow("halves differ") << qint32(0x12345678);
    QTest::newRow("negative") << qint32(-2);
    QTest::newRow("lowest") << qint32(-2147483647 - 1);
    QTest::newRow("highest") << qint32(2147483647);
}

void TestMonitorSamples::halvesExchanged()
{
    QFETCH(qint32, value);
    // The leading 7 puts the tested value at index 1, which starts at word 2, so reading index 0
    // by mistake shows.
    const TMonChannel slot = slotOf({7, value});
    QCOMPARE(MonitorSamples::sample(slot, 1), value);
    // As the worker stores it, the high half comes first.
    QCOMPARE(slot.samples[2], quint16(quint32(value) >> 16));
}

void TestMonitorSamples::heights_data()
{
    QTest::addColumn<qint32>("value");
    QTest::addColumn<double>("y");
    // The expected heights follow y = 1 - value / 2147483647. For the lowest value that gives 1 +
    // 2147483648 / 2147483647, which is 2 + 1/2147483647.
    QTest::newRow("full positive scale at the top") << qint32(2147483647) << 0.0;
    QTest::newRow("zero in the middle") << qint32(0) << 1.0;
    QTest::newRow("full negative scale at the bottom") << qint32(-2147483647) << 2.0;
    QTest::newRow("lowest just below the bottom") << qint32(-2147483647 - 1) << 2.0 + 1.0 / 2147483647.0;
}

void TestMonitorSamples::heights()
{
    QFETCH(qint32, value);
    QFETCH(double, y);
    double out[MonitorSamples::MaxSamples];
    QCOMPARE(MonitorSamples::heights(slotOf({value}), out), 1);
    QCOMPARE(out[0], y);
}

void TestMonitorSamples::countCutToTheSlot_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("samples");
    QTest::newRow("empty") << 0 << 0;
    // Counts under 4 give no sample, and 7 gives one, so a trailing part of a sample is dropped;
    // 1020 bytes are 255 samples, and larger counts stay at 255.
    QTest::newRow("1 byte") << 1 << 0;
    QTest::newRow("3 bytes") << 3 << 0;
    QTest::newRow("one sample and a piece") << 7 << 1;
    QTest::newRow("full block") << 1020 << 255;
    QTest::newRow("more than the slot") << 1024 << 255;
    QTest::newRow("largest count") << 65535 << 255;
}

void TestMonitorSamples::countCutToTheSlot()
{
    QFETCH(int, count);
    QFETCH(int, samples);
    double out[MonitorSamples::MaxSamples];
    QCOMPARE(MonitorSamples::heights(slotOf({}, count), out), samples);
}

QTEST_APPLESS_MAIN(TestMonitorSamples)
#include "tst_monitorsamples.moc"
