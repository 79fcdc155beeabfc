#include "devicesession.h"
#include "devicesettings.h"
#include "factoryimage.h"
#include "fakeclock.h"
#include "virtualcontroller.h"

#include <QTest>
#include <QtEndian>

using namespace DeviceSession;

// The controller's settings: taken from its configuration record at power-on,
// changed by the live writes it accepts, back to the record at the next power-on.
class TestDeviceSettings : public QObject
{
    Q_OBJECT

private:
    static QByteArray bigEndianWords(std::initializer_list<quint16> words)
    {
        QByteArray bytes;
        for (quint16 w : words) {
            bytes.append(char(w >> 8));
            bytes.append(char(w & 0xFF));
        }
        return bytes;
    }

private Q_SLOTS:
    void powerOnTakesTheFlashRecord()
    {
        FakeClock clock;
        VirtualController device(clock);
        const QByteArray record = device.flash(FactoryImage::RecordAddress + 2, DeviceSettings::Size);
        const DeviceSettings settings = device.settings();
        QVERIFY(settings.recordValid());
        for (int offset = DeviceSettings::FirstOffset; offset < DeviceSettings::FirstOffset + DeviceSettings::Size;
             offset += 2)
            QCOMPARE(settings.word(offset),
                     qFromBigEndian<quint16>(record.constData() + offset - DeviceSettings::FirstOffset));
    }

    void damagedRecordLeavesNoSettings()
    {
        FakeClock clock;
        VirtualController device(clock);
        device.corruptFlashByte(FactoryImage::RecordAddress + 100);
        device.unplug();
        device.plug();
        const DeviceSettings settings = device.settings();
        QVERIFY(!settings.recordValid());
        QCOMPARE(settings.word(734), quint16(0));
    }

    void liveWrites_data()
    {
        QTest::addColumn<quint16>("id");
        QTest::addColumn<quint8>("ch");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("taken");

        const QByteArray decoder = bigEndianWords({0x1234, 0x0050, 0x00A0});
        QTest::newRow("decoder 3") << quint16(8) << quint8(3) << decoder << 222 + 6 * 3 << true;
        QTest::newRow("decoder 8 does not exist") << quint16(8) << quint8(8) << decoder << 222 << false;
        QTest::newRow("decoder short") << quint16(8) << quint8(0) << decoder.left(4) << 222 << false;
        QTest::newRow("recorder levels") << quint16(12) << quint8(0) << bigEndianWords({1, 2, 3, 4, 5}) << 172 << true;
        QTest::newRow("recorder selector") << quint16(12) << quint8(1) << bigEndianWords({7, 8, 9}) << 196 << true;
        QTest::newRow("recorder selector long")
            << quint16(12) << quint8(1) << bigEndianWords({7, 8, 9, 10}) << 196 << false;
        QByteArray phy(64, '\0');
        phy[0] = char(0xAB);
        phy[1] = char(0xCD);
        QTest::newRow("phy") << quint16(2) << quint8(0) << phy << 734 << true;
        QTest::newRow("phy short") << quint16(2) << quint8(0) << phy.left(62) << 734 << false;
        // A codec word changes the stored write of its register: in the codec's, an input's or an output's block.
        QTest::newRow("codec register 0") << quint16(11) << quint8(0) << bigEndianWords({0x0077}) << 56 << true;
        QTest::newRow("input 1 decay") << quint16(11) << quint8(0) << bigEndianWords({0x689C}) << 96 + 18 + 12 << true;
        QTest::newRow("LT output 0 receiver 1") << quint16(11) << quint8(0) << bigEndianWords({0x5C85}) << 132 << true;
        QTest::newRow("codec word long") << quint16(11) << quint8(0) << bigEndianWords({0x0077, 0}) << 56 << false;
        QTest::newRow("amplifier gain") << quint16(11) << quint8(1) << QByteArray(1, char(42)) << 192 << true;
        QTest::newRow("amplifier pulse width") << quint16(11) << quint8(1) << QByteArray(1, char(0xD5)) << 194 << true;
        QTest::newRow("amplifier unknown byte")
            << quint16(11) << quint8(1) << QByteArray(1, char(0x80)) << 192 << false;
        QTest::newRow("amplifier two bytes") << quint16(11) << quint8(1) << QByteArray(2, char(1)) << 192 << false;
        QTest::newRow("codec channel 2") << quint16(11) << quint8(2) << bigEndianWords({0x0077}) << 56 << false;
    }
    void liveWrites()
    {
        QFETCH(quint16, id);
        QFETCH(quint8, ch);
        QFETCH(QByteArray, data);
        QFETCH(int, offset);
        QFETCH(bool, taken);

        FakeClock clock;
        VirtualController device(clock);
        QVERIFY(openNormal(device));
        const DeviceSettings before = device.settings();
        QVERIFY(command(device, id, 0, ch, data).result >= Pkt::HeaderSize);
        const DeviceSettings after = device.settings();
        if (data.size() == 1) {
            // The amplifier's byte is the high byte of its word.
            QCOMPARE(after.word(offset), taken ? quint16(quint8(data.at(0)) << 8) : before.word(offset));
        }
        for (int i = 0; i + 1 < data.size(); i += 2) {
            const quint16 expected = taken ? qFromBigEndian<quint16>(data.constData() + i) : before.word(offset + i);
            QCOMPARE(after.word(offset + i), expected);
        }
        QCOMPARE(after.rejectedWrites(), taken ? 0 : 1);

        // A power-on goes back to what the flash holds.
        device.unplug();
        device.plug();
        QCOMPARE(device.settings().word(offset), before.word(offset));
    }

    void codecWordChangesTheWriteOfItsRegister()
    {
        // Input 1's decay register (104) sits in word 6 of its block, output 0's first signal
        // register (0x5C on a T-530LT) in word 0 of its block.
        const int decay1 = 96 + 18 + 12;
        const int output0 = 132;
        DeviceSettings settings;
        settings.setWord(decay1, 0x6888);
        settings.setWord(output0, 0x5C80);

        QVERIFY(settings.apply({11, 0, 0, bigEndianWords({0x689C})}));
        QCOMPARE(settings.word(decay1), quint16(0x689C));
        QCOMPARE(settings.word(output0), quint16(0x5C80));

        // A register that no block holds reaches the codec and changes no stored word.
        QVERIFY(settings.apply({11, 0, 0, bigEndianWords({0x5B05})}));
        QCOMPARE(settings.word(output0), quint16(0x5C80));
        QCOMPARE(settings.rejectedWrites(), 0);
    }

    void theLogOfLiveWritesKeepsTheNewest()
    {
        FakeClock clock;
        VirtualController device(clock);
        QVERIFY(openNormal(device));
        const int count = CommandProcessor::MaxLoggedLiveWrites + 10;
        for (int i = 0; i < count; ++i)
            QVERIFY(command(device, 8, 0, 0, bigEndianWords({0, quint16(i), 0})).result >= Pkt::HeaderSize);
        const QList<LiveWrite> log = device.liveWrites();
        QCOMPARE(log.size(), CommandProcessor::MaxLoggedLiveWrites);
        QCOMPARE(log.constLast().data, bigEndianWords({0, quint16(count - 1), 0}));
        QCOMPARE(log.constFirst().data, bigEndianWords({0, 10, 0}));
    }
};

QTEST_GUILESS_MAIN(TestDeviceSettings)
#include "tst_devicesettings.moc"
