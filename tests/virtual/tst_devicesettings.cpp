/*
 * Checks how the virtual controller's settings follow its flash record and the live writes it
 * accepts. Each test builds a FakeClock with a VirtualController, or a bare DeviceSettings, and
 * compares words read by byte offset with what the record, a command's payload or directly set
 * words should give. Live writes travel through openNormal and command. An unplug followed by plug
 * is a power-on that reloads the record. The level tests set the raw words of one input or output
 * block and compare the decibel values that audioInput and audioOutput decode, with NaN meaning no
 * value.
 */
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
    // Packs each word high byte first, so {0x1234, 0x0050} becomes the bytes 12 34 00 50;
    // liveWrites decodes the same bytes with qFromBigEndian to predict word().
    static QByteArray bigEndianWords(std::initializer_list<quint16> words)
    {
        QByteArray bytes;
        for (quint16 w : words) {
            bytes.append(char(w >> 8));
            bytes.append(char(w & 0xFF));
        }
        return bytes;
    }

    // NaN stands for none.
    static bool same(const std::optional<double> &actual, double expected)
    {
        // A NaN expectation matches only an empty optional; any other value needs a present value
        // within 1e-9 of it.
        if (qIsNaN(expected))
            return !actual.has_value();
        return actual && std::abs(*actual - expected) < 1e-9;
    }

private Q_SLOTS:
    void powerOnTakesTheFlashRecord()
    {
        FakeClock clock;
        VirtualController device(clock);
        // Skips the record's first two bytes, so byte 0 of this slice lines up with settings
        // offset FirstOffset and each offset below is shifted back by FirstOffset before decoding.
        const QByteArray record = device.flash(FactoryImage::RecordAddress + 2, DeviceSettings::Size);
        const DeviceSettings settings = device.settings();
        QVERIFY(settings.recordValid());
        // Steps by two because settings are addressed as 16-bit words; each must equal the
        // big-endian word at the same position in the flash slice.
        for (int offset = DeviceSettings::FirstOffset; offset < DeviceSettings::FirstOffset + DeviceSettings::Size;
             offset += 2)
            QCOMPARE(settings.word(offset),
                     qFromBigEndian<quint16>(record.constData() + offset - DeviceSettings::FirstOffset));
    }

    void damagedRecordLeavesNoSettings()
    {
        FakeClock clock;
        VirtualController device(clock);
        // Settings are taken at power-on, so the unplug and plug pair is needed before the damaged
        // byte can reach them.
        device.corruptFlashByte(FactoryImage::RecordAddress + 100);
        device.unplug();
        device.plug();
        const DeviceSettings settings = device.settings();
        QVERIFY(!settings.recordValid());
        // With no valid record, words read as zero, here at offset 734.
        QCOMPARE(settings.word(734), quint16(0));
    }

    // Each row gives a command id, channel and payload, the offset the payload should land at, and
    // whether it is taken; refused rows still name an offset so liveWrites can check that nothing
    // there moved.
    void liveWrites_data()
    {
        QTest::addColumn<quint16>("id");
        QTest::addColumn<quint8>("ch");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("taken");

        const QByteArray decoder = bigEndianWords({0x1234, 0x0050, 0x00A0});
        // Decoder blocks follow each other every 6 bytes from 222, the size of the three-word
        // payload, so channel 3 lands at 222 + 18 = 240.
        QTest::newRow("decoder 3") << quint16(8) << quint8(3) << decoder << 222 + 6 * 3 << true;
        QTest::newRow("decoder 8 does not exist") << quint16(8) << quint8(8) << decoder << 222 << false;
        // Four of the six bytes: a payload of the wrong length is refused.
        QTest::newRow("decoder short") << quint16(8) << quint8(0) << decoder.left(4) << 222 << false;
        QTest::newRow("recorder levels") << quint16(12) << quint8(0) << bigEndianWords({1, 2, 3, 4, 5}) << 172 << true;
        QTest::newRow("recorder selector") << quint16(12) << quint8(1) << bigEndianWords({7, 8, 9}) << 196 << true;
        // One word more than the three-word selector at 196 holds, so it is refused.
        QTest::newRow("recorder selector long")
            << quint16(12) << quint8(1) << bigEndianWords({7, 8, 9, 10}) << 196 << false;
        // A 64-byte payload with only its first word non-zero; the 62-byte row below is refused.
        QByteArray phy(64, '\0');
        phy[0] = char(0xAB);
        phy[1] = char(0xCD);
        QTest::newRow("phy") << quint16(2) << quint8(0) << phy << 734 << true;
        QTest::newRow("phy short") << quint16(2) << quint8(0) << phy.left(62) << 734 << false;
        // A codec word changes the stored write of its register: in the codec's, an input's or an output's block.
        QTest::newRow("codec register 0") << quint16(11) << quint8(0) << bigEndianWords({0x0077}) << 56 << true;
        // Input blocks are 18 bytes long from 96, so input 1 starts at 114 and its word 6 sits at
        // 126.
        QTest::newRow("input 1 decay") << quint16(11) << quint8(0) << bigEndianWords({0x689C}) << 96 + 18 + 12 << true;
        QTest::newRow("LT output 0 receiver 1") << quint16(11) << quint8(0) << bigEndianWords({0x5C85}) << 132 << true;
        QTest::newRow("codec word long") << quint16(11) << quint8(0) << bigEndianWords({0x0077, 0}) << 56 << false;
        // Channel 1 takes a single byte: 42 lands in the high byte of the word at 192, while 0xD5
        // lands at 194, so the byte's value picks the word.
        QTest::newRow("amplifier gain") << quint16(11) << quint8(1) << QByteArray(1, char(42)) << 192 << true;
        QTest::newRow("amplifier pulse width") << quint16(11) << quint8(1) << QByteArray(1, char(0xD5)) << 194 << true;
        // 0x80 matches no amplifier word, and the two-byte row is too long, so both are refused.
        QTest::newRow("amplifier unknown byte")
            << quint16(11) << quint8(1) << QByteArray(1, char(0x80)) << 192 << false;
        QTest::newRow("amplifier two bytes") << quint16(11) << quint8(1) << QByteArray(2, char(1)) << 192 << false;
        // Channel 2 of id 11 refuses even a codec word that channel 0 accepts.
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
        // A refused write still gets a reply at least a header long; the refusal shows only in
        // rejectedWrites.
        QVERIFY(command(device, id, 0, ch, data).result >= Pkt::HeaderSize);
        const DeviceSettings after = device.settings();
        // One-byte payloads give the loop below no iteration, so this is their only word check; 42
        // taken expects 0x2A00 at 192.
        if (data.size() == 1) {
            // The amplifier's byte is the high byte of its word.
            QCOMPARE(after.word(offset), taken ? quint16(quint8(data.at(0)) << 8) : before.word(offset));
        }
        // Checks each whole word of the payload; a refused write must leave every one as it was
        // before.
        for (int i = 0; i + 1 < data.size(); i += 2) {
            const quint16 expected = taken ? qFromBigEndian<quint16>(data.constData() + i) : before.word(offset + i);
            QCOMPARE(after.word(offset + i), expected);
        }
        QCOMPARE(after.rejectedWrites(), taken ? 0 : 1);

        // A power-on goes back to what the flash holds.
        device.unplug();
        device.plug();
        // Live writes are not kept: after the power-on the word is back to its value before the
        // write.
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

        // 0x689C shares the high byte 0x68 with decay1's stored 0x6888, so that word is replaced;
        // output0's word, high byte 0x5C, is left alone.
        QVERIFY(settings.apply({11, 0, 0, bigEndianWords({0x689C})}));
        QCOMPARE(settings.word(decay1), quint16(0x689C));
        QCOMPARE(settings.word(output0), quint16(0x5C80));

        // A register that no block holds reaches the codec and changes no stored word.
        QVERIFY(settings.apply({11, 0, 0, bigEndianWords({0x5B05})}));
        QCOMPARE(settings.word(output0), quint16(0x5C80));
        QCOMPARE(settings.rejectedWrites(), 0);
    }

    // Sends MaxLoggedLiveWrites + 10 decoder writes whose middle word counts up from 0; the log
    // keeps only the last MaxLoggedLiveWrites, so its first entry carries 10 and its last count -
    // 1.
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

    // Each row gives four raw words of one input block and the main, extra, amplifier and AGC
    // levels expected from them, NaN for none.
    void audioInputLevels_data()
    {
        QTest::addColumn<int>("input");
        QTest::addColumn<QList<int>>("words");
        QTest::addColumn<double>("main");
        QTest::addColumn<double>("extra");
        QTest::addColumn<double>("amplifier");
        QTest::addColumn<double>("agc");
        const double none = qQNaN();
        QTest::newRow("main on, extra off")
            << 0 << QList<int>{0x167C, 0x12F0, 0x1000, 0x1D40} << 0.0 << none << 0.0 << none;
        QTest::newRow("input 1 main in the high nibble")
            << 1 << QList<int>{0x1304, 0x112F, 0x0F14, 0x1A40} << -3.0 << 0.0 << 10.0 << none;
        QTest::newRow("codes beyond 8 attenuate 12 dB")
            << 0 << QList<int>{0x165C, 0x12FA, 0x107F, 0x1DF0} << -12.0 << -12.0 << 59.5 << -24.0;
        QTest::newRow("amplifier off, no AGC")
            << 0 << QList<int>{0x16FC, 0x12FF, 0x1080, 0x1DC0} << none << none << none << none;
    }

    void audioInputLevels()
    {
        QFETCH(int, input);
        QFETCH(QList<int>, words);
        QFETCH(double, main);
        QFETCH(double, extra);
        QFETCH(double, amplifier);
        QFETCH(double, agc);
        DeviceSettings settings;
        // The four words go to block offsets 0, 2, 4 and 16; for input 1 that is 114, 116, 118 and
        // 130.
        const int base = 96 + 18 * input;
        settings.setWord(base, quint16(words[0]));
        settings.setWord(base + 2, quint16(words[1]));
        settings.setWord(base + 4, quint16(words[2]));
        settings.setWord(base + 16, quint16(words[3]));
        const DeviceSettings::AudioInput levels = settings.audioInput(input);
        QVERIFY(same(levels.mainDb, main));
        QVERIFY(same(levels.extraDb, extra));
        QVERIFY(same(levels.amplifierDb, amplifier));
        QVERIFY(same(levels.agcTargetDb, agc));
    }

    // Each row fills the five words of output 5's block and gives the four source levels and the
    // amplifier level expected.
    void audioOutputLevels_data()
    {
        QTest::addColumn<QList<int>>("words");
        QTest::addColumn<QList<double>>("sources");
        QTest::addColumn<double>("amplifier");
        const double none = qQNaN();
        QTest::newRow("first steps") << QList<int>{0x5C80, 0x5B8C, 0x5900, 0x58A6, 0x5D09}
                                     << QList<double>{0, -6, none, -19.1} << 0.0;
        QTest::newRow("deep steps") << QList<int>{0x5CE4, 0x5BE8, 0x5BF5, 0x5BF6, 0x5D98}
                                    << QList<double>{-50.3, -52.2, -78.3, none} << 9.0;
        QTest::newRow("amplifier off") << QList<int>{0x5C80, 0x5C80, 0x5C80, 0x5CFF, 0x5D90}
                                       << QList<double>{0, 0, 0, none} << none;
    }

    void audioOutputLevels()
    {
        QFETCH(QList<int>, words);
        QFETCH(QList<double>, sources);
        QFETCH(double, amplifier);
        DeviceSettings settings;
        for (int w = 0; w < 5; ++w)
            settings.setWord(132 + 10 * 5 + 2 * w, quint16(words[w]));
        const DeviceSettings::AudioOutput levels = settings.audioOutput(5);
        for (int source = 0; source < 4; ++source)
            QVERIFY2(same(levels.sourceDb[source], sources[source]), qPrintable(QString::number(source)));
        QVERIFY(same(levels.amplifierDb, amplifier));
        // Output 4's block is never set here, so it decodes to no amplifier level.
        QVERIFY(!settings.audioOutput(4).amplifierDb);
    }
};

QTEST_GUILESS_MAIN(TestDeviceSettings)
#include "tst_devicesettings.moc"
