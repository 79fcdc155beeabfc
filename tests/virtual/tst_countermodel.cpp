// The virtual controller's live counters: they follow its settings and grow with its activity.
#include "countermodel.h"
#include "devicesettings.h"
#include "fakeclock.h"
#include "reporttext.h"

#include <QTest>
#include <QtEndian>

namespace {
// Model codes for restart(), then values for settings words: None as a channel's radio or audio
// unit means no unit, and Simple, Gm and Off are radio types.
constexpr quint16 LT = 0x0400;
constexpr quint16 NT = 0x0401;
constexpr quint16 None = 2;
constexpr quint16 Simple = 0;
constexpr quint16 Gm = 1;
constexpr quint16 Off = 4;

// Same big-endian readers as in DeviceSession; the index counts words, not bytes.
quint32 word32(const QByteArray &block, int index)
{
    return qFromBigEndian<quint32>(block.constData() + 4 * index);
}

quint16 word16(const QByteArray &block, int index)
{
    return qFromBigEndian<quint16>(block.constData() + 2 * index);
}

// A controller's settings written word by word, its counters and simulated time. The settings
// are made before start(), the power-on.
struct Rig
{
    // Starts with every channel routed nowhere and disabled and both radios off, so each test
    // enables only what it checks.
    explicit Rig(quint16 model = LT) : model(model)
    {
        for (int c = 0; c < CounterModel::Channels; ++c)
            route(c, None, None, false);
        radio(0, Off);
        radio(1, Off);
    }

    // Tests write their settings first, though the radio block and the duplex mode still follow
    // settings changed after this call.
    void start() { counters.restart(model); }

    // Each radio owns 26 bytes from byte 4, starting with its type word: radio 0 at 4, radio 1 at
    // 30.
    void radio(int r, quint16 type) { settings.setWord(4 + 26 * r, type); }
    void pin(int r, int pin, quint16 function, quint16 levels)
    {
        // Pin n's function word is word 4+n of the radio's area and its level word is word 1+n:
        // radio 0 pin 1 writes bytes 14 and 8.
        settings.setWord(4 + 26 * r + 2 * (4 + pin), function);
        settings.setWord(4 + 26 * r + 2 * (1 + pin), levels);
    }
    // Each channel owns 54 bytes from byte 270: channel 6 word 16 lands at 270 + 324 + 32 = 626.
    void channelWord(int c, int word, quint16 value) { settings.setWord(270 + 54 * c + 2 * word, value); }
    // Which radio and audio line channel c carries, and whether it is enabled.
    void route(int c, quint16 radioUnit, quint16 audioUnit, bool enabled)
    {
        channelWord(c, 24, radioUnit);
        channelWord(c, 25, audioUnit);
        // Word 22 reads 0x5 when enabled and 0x1 when disabled.
        channelWord(c, 22, enabled ? 0x5 : 0x1);
    }
    // PHY registers are 4 bytes apart from byte 734 with the value in the second half: register 12
    // lands at 784.
    void phy(int reg, quint16 value) { settings.setWord(734 + 4 * reg + 2, value); }
    // Sets absolute simulated time by advancing the difference, so calls must move forward.
    void at(double seconds) { clock.advanceUs(qint64(seconds * 1e6) - clock.nowUs()); }

    TReportCpu cpu(CounterModel::Processor processor)
    {
        const QByteArray block = counters.cpuBlock(processor);
        TReportCpu out;
        // Fills the 13 words of TReportCpu in order from runTime, which relies on those fields
        // being consecutive quint32 members.
        quint32 *words = &out.runTime;
        for (int n = 0; n < 13; ++n)
            words[n] = word32(block, n);
        return out;
    }

    const quint16 model;
    FakeClock clock;
    DeviceSettings settings;
    CounterModel counters{clock, settings};
};
} // namespace

class TestCounterModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ethernetFollowsThePhy_data()
    {
        QTest::addColumn<quint16>("model");
        QTest::addColumn<int>("reg");
        QTest::addColumn<quint16>("value");
        QTest::addColumn<quint32>("flags");
        // P1CR: bit 7 auto-negotiation with the modes offered in bits 0-3; else bit 6 100 Mbit/s, bit 5 full duplex.
        QTest::newRow("LT default: all modes offered") << LT << 12 << quint16(0x009F) << 7u;
        // The expected flags read as bit 0 link up, bit 1 100 Mbit/s and bit 2 full duplex for the
        // best mode on offer: 0x0083 offers 10 Mbit/s only, so 5.
        QTest::newRow("LT offers 10 half and full") << LT << 12 << quint16(0x0083) << 5u;
        QTest::newRow("LT offers half duplex only") << LT << 12 << quint16(0x0085) << 3u;
        QTest::newRow("LT offers nothing") << LT << 12 << quint16(0x0080) << 0u;
        QTest::newRow("LT forced 100 full") << LT << 12 << quint16(0x0060) << 7u;
        QTest::newRow("LT forced 10 half") << LT << 12 << quint16(0x0000) << 1u;
        // SWSCR1: bit 13 auto-negotiation, bits 11-12 the link mode.
        QTest::newRow("NT default") << NT << 2 << quint16(0xF801) << 7u;
        QTest::newRow("NT offers 10 half and full") << NT << 2 << quint16(0x2000) << 5u;
        QTest::newRow("NT offers 100 half and full") << NT << 2 << quint16(0x2800) << 7u;
        QTest::newRow("NT offers half duplex only") << NT << 2 << quint16(0x3000) << 3u;
        QTest::newRow("NT forced 10 full") << NT << 2 << quint16(0x0800) << 5u;
        QTest::newRow("NT forced 100 half") << NT << 2 << quint16(0x1000) << 3u;
        // The other model's register does not count.
        QTest::newRow("LT ignores SWSCR1") << LT << 2 << quint16(0xF801) << 1u;
    }
    void ethernetFollowsThePhy()
    {
        QFETCH(quint16, model);
        QFETCH(int, reg);
        QFETCH(quint16, value);
        QFETCH(quint32, flags);
        Rig rig(model);
        // For LT a register 2 write changes nothing and register 12, never set, reads 0 (forced 10
        // half), hence flags 1.
        rig.phy(reg, value);
        rig.start();
        QCOMPARE(word32(rig.counters.ethBlock(), 0), flags);
    }

    void radioBlockFollowsTypeAndMatrix()
    {
        Rig rig(LT);
        rig.radio(0, Gm);
        rig.radio(1, Simple);
        rig.route(0, 0, None, true);
        rig.route(2, 1, None, true);
        rig.route(5, 1, 0, false);
        rig.start();
        QByteArray gm = rig.counters.radioBlock(0);
        QByteArray simple = rig.counters.radioBlock(1);
        QCOMPARE(gm.size(), CounterModel::RadioBlockSize);
        QCOMPARE(word16(gm, 0), Gm);
        // Word 1 has one bit per routed channel: radio 0 carries channel 0 (0x01), radio 1 carries
        // channels 2 and 5 (0x24), even though channel 5 is disabled.
        QCOMPARE(word16(gm, 1), quint16(0x01));
        QCOMPARE(word16(simple, 0), Simple);
        QCOMPARE(word16(simple, 1), quint16(0x24));
        // The GM page's power lines: the channels connected while the link is up.
        QCOMPARE(word16(gm, 8), quint16(0x01));
        // Only channel 0 is enabled and routed to radio 0, so both power words show bit 0.
        QCOMPARE(word16(gm, 9), quint16(0x01));
        // The microphone supply of a simple radio is on.
        QCOMPARE(word16(simple, 3) & 1, 1);

        // Type 3 keeps the block's type and matrix words but zeroes everything from byte 4.
        rig.radio(1, 3);
        const QByteArray off = rig.counters.radioBlock(1);
        QCOMPARE(word16(off, 0), quint16(3));
        QCOMPARE(word16(off, 1), quint16(0x24));
        QCOMPARE(off.mid(4), QByteArray(28, '\0'));
    }

    void audioFlowsOnlyWhereAChannelCarriesIt()
    {
        Rig rig;
        rig.radio(0, Gm);
        rig.radio(1, Off);
        rig.route(0, 0, None, true);    // radio 1
        rig.route(1, None, None, true); // nothing to carry
        rig.route(2, 0, None, false);   // disabled
        rig.route(3, 1, None, true);    // a radio interface that is off
        rig.route(4, None, 1, true);    // audio line 2
        rig.start();
        // An hour of simulated time, enough for every counter that moves at all to pass the
        // thresholds.
        rig.at(3600);

        auto link = [&](int c) { return rig.counters.linkBlock(c); };
        auto decoded = [&](int c) { return word32(rig.counters.decoderBlock(c), 2); };
        QVERIFY(word32(link(0), 9) > 10000);
        QVERIFY(word32(link(0), 11) > 10000);
        QVERIFY(decoded(0) > 10000);
        QVERIFY(word32(link(4), 9) > 10000);
        for (int c : {1, 3}) {
            QCOMPARE(word32(link(c), 9), 0u);
            QCOMPARE(word32(link(c), 11), 0u);
            QCOMPARE(decoded(c), 0u);
            // The link itself keeps talking.
            QVERIFY(word32(link(c), 3) > 1000);
            // Word 0 counts link establishments: 1 here, 2 after the cable returns in
            // cablePulledAndPluggedBack.
            QCOMPARE(word32(link(c), 0), 1u);
        }
        // A disabled channel reports an all-zero link block.
        QCOMPARE(link(2), QByteArray(CounterModel::LinkBlockSize, '\0'));
        QCOMPARE(decoded(2), 0u);
    }

    void audioComesInTalkSpurts()
    {
        Rig rig;
        rig.radio(0, Simple);
        rig.route(0, 0, None, true);
        rig.start();
        // The local side talks first: the encoder sends and the radio's PTT input is on.
        rig.at(3.5);
        QByteArray local = rig.counters.linkBlock(0);
        // 175 packets by 3.5 s is 50 a second while the local side talks.
        QCOMPARE(word32(local, 9), 175u);
        QCOMPARE(word32(local, 11), 0u);
        QByteArray page = rig.counters.radioBlock(0);
        QCOMPARE(word16(page, 2), quint16(0));
        QCOMPARE(word16(page, 3), quint16(0x5));
        // Then the far side: the decoder plays and the radio is keyed for channel 1.
        rig.at(8);
        QByteArray far = rig.counters.linkBlock(0);
        QCOMPARE(word32(far, 9), 200u);
        // By 8 s only 25 more were sent, for 200, and 100 have come in.
        QCOMPARE(word32(far, 11), 100u);
        QCOMPARE(word32(rig.counters.decoderBlock(0), 2), 100u);
        page = rig.counters.radioBlock(0);
        QCOMPARE(word16(page, 2), quint16(0x01));
        QCOMPARE(word16(page, 3), quint16(0x1));
    }

    void audioPacketsFollowTheEncoder()
    {
        Rig rig;
        rig.radio(0, Gm);
        rig.route(0, 0, None, true);
        // Packets of 40 ms: 25 a second.
        rig.settings.setWord(202 + 4, 2);
        rig.start();
        rig.at(2);
        QCOMPARE(word32(rig.counters.linkBlock(0), 9), 50u);
        // Word 10 counts bytes at 12 + 92 = 104 per packet.
        QCOMPARE(word32(rig.counters.linkBlock(0), 10), 50u * (12 + 92));
    }

    void cablePulledAndPluggedBack()
    {
        Rig rig;
        rig.radio(0, Gm);
        rig.route(0, 0, None, true);
        rig.phy(12, 0x009F);
        rig.start();
        rig.at(100);
        const QByteArray before = rig.counters.linkBlock(0);
        const quint32 framesBefore = word32(rig.counters.ethBlock(), 6);
        // Link, traffic and the frame counter freeze while the cable is out.
        rig.counters.setEthernetCable(false);
        rig.at(200);
        QCOMPARE(word32(rig.counters.ethBlock(), 0), 0u);
        QCOMPARE(word32(rig.counters.ethBlock(), 6), framesBefore);
        const QByteArray during = rig.counters.linkBlock(0);
        QCOMPARE(word32(during, 3), word32(before, 3));
        QCOMPARE(word32(during, 9), word32(before, 9));
        // Word 2 of the link block drops to 0 while the cable is out.
        QCOMPARE(word32(during, 2), 0u);
        QCOMPARE(word16(rig.counters.radioBlock(0), 8), quint16(0));

        rig.counters.setEthernetCable(true);
        rig.at(210);
        // Back at 7, the flags register 12 value 0x009F gives with the cable in.
        QCOMPARE(word32(rig.counters.ethBlock(), 0), 7u);
        const QByteArray after = rig.counters.linkBlock(0);
        QCOMPARE(word32(after, 0), 2u);
        QVERIFY(word32(after, 3) > word32(before, 3));
    }

    void collisionsOnlyInHalfDuplexAndCountersNeverRunBack()
    {
        Rig rig;
        rig.route(0, None, 0, true);
        rig.phy(12, 0x0040); // forced 100 half
        rig.start();
        rig.at(600);
        // Forced half duplex produces collisions over ten simulated minutes.
        const quint32 collisions = word32(rig.counters.ethBlock(), 1);
        QVERIFY(collisions > 0);
        rig.phy(12, 0x0060); // forced 100 full
        rig.at(1200);
        const QByteArray eth = rig.counters.ethBlock();
        // After switching to full duplex the collision count neither grows nor resets.
        QCOMPARE(word32(eth, 1), collisions);
        QVERIFY(word32(eth, 3) > 0);
    }

    void presetCountersWrapAt32Bits()
    {
        Rig rig;
        rig.radio(0, Gm);
        rig.route(0, 0, None, true);
        // Sets every counter to 256 below the 32-bit wrap; the 16-bit radio word reads 0xFFFF
        // rather than the low half 0xFF00.
        rig.counters.presetCounters(0xFFFFFF00);
        QCOMPARE(word32(rig.counters.linkBlock(0), 9), 0xFFFFFF00u);
        QCOMPARE(rig.cpu(CounterModel::Processor::Mcu).txPackets, 0xFFFFFF00u);
        QCOMPARE(word32(rig.counters.ethBlock(), 6), 0xFFFFFF00u);
        QCOMPARE(word16(rig.counters.radioBlock(0), 2), quint16(0xFFFF));
        rig.at(60);
        // A minute of traffic carries the counters past the wrap to small values.
        QVERIFY(word32(rig.counters.linkBlock(0), 9) < 0x10000);
        QVERIFY(rig.cpu(CounterModel::Processor::Dsp).txPackets < 0x10000);
    }

    void loadsArePlausible()
    {
        Rig rig;
        rig.radio(0, Gm);
        rig.route(0, 0, 0, true);
        rig.route(1, None, None, true);
        rig.start();
        // Loads are sampled at several moments and again after an hour; each must stay inside its
        // range.
        for (double t : {1.5, 5.0, 7.5, 11.0, 3600.5}) {
            rig.at(t);
            const int dsp = ReportText::dspLoad(rig.cpu(CounterModel::Processor::Dsp));
            const int mcu = ReportText::mcuLoad(rig.cpu(CounterModel::Processor::Mcu));
            QVERIFY2(dsp >= 10 && dsp <= 60, qPrintable(QString::number(dsp)));
            QVERIFY2(mcu >= 5 && mcu <= 30, qPrintable(QString::number(mcu)));
        }
    }

    void channelFiguresFollowTheirSettings()
    {
        Rig rig;
        rig.route(6, None, 1, true);
        rig.channelWord(6, 16, 12); // K
        rig.channelWord(6, 18, 20); // T1
        // Channel 6's decoder words sit at bytes 258 and 260, 6 bytes per channel from 222.
        rig.settings.setWord(222 + 6 * 6, 0);
        rig.settings.setWord(222 + 6 * 6 + 2, 3); // fixed, 80 ms
        rig.start();
        rig.at(1.5);
        const QByteArray link = rig.counters.linkBlock(6);
        QCOMPARE(word32(link, 15), 12u);
        QCOMPARE(word32(link, 6), 20u);
        QVERIFY(word32(link, 14) <= 12);
        // Decoder word 1 holds the delay in 1/65536 s: 80 ms gives 80 × 65536 / 1000 = 5242.
        QCOMPARE(word32(rig.counters.decoderBlock(6), 1), quint32(80 * 65536 / 1000));
    }

    void onDemand()
    {
        Rig rig(NT);
        rig.radio(0, Simple);
        rig.route(0, 0, None, true);
        rig.start();
        rig.at(2);
        // Overrides replace computed values: the idle count in both processor blocks, window size
        // 0 in link word 15, and both pin levels in radio words 5 and 6.
        rig.counters.setIdleCount(150000000);
        rig.counters.setWindowSize(0);
        rig.counters.setPinsBothLevels(true);
        QCOMPARE(rig.cpu(CounterModel::Processor::Dsp).idleCount, 150000000u);
        QCOMPARE(rig.cpu(CounterModel::Processor::Mcu).idleCount, 150000000u);
        QCOMPARE(word32(rig.counters.linkBlock(0), 15), 0u);
        const QByteArray page = rig.counters.radioBlock(0);
        QCOMPARE(word16(page, 5), quint16(0x7));
        QCOMPARE(word16(page, 6), quint16(0x7));

        // std::nullopt hands each value back to the model's own computation.
        rig.counters.setIdleCount(std::nullopt);
        rig.counters.setWindowSize(std::nullopt);
        rig.counters.setPinsBothLevels(false);
        QVERIFY(rig.cpu(CounterModel::Processor::Dsp).idleCount < 3310344);
        QCOMPARE(word16(rig.counters.radioBlock(0), 6), quint16(0));
    }

    void ntPinsFollowTheirLevels_data()
    {
        QTest::addColumn<quint16>("levels");
        QTest::addColumn<double>("at");
        QTest::addColumn<quint16>("high");
        QTest::addColumn<quint16>("low");
        // Level pairs: 0 "0 V / Z", 1 "5 V / Z", 2 "0 V / 5 V", 3 "5 V / 0 V" (keyed / not keyed).
        QTest::newRow("0 V / Z, keyed") << quint16(0) << 7.0 << quint16(0) << quint16(0x2);
        QTest::newRow("0 V / Z, not keyed") << quint16(0) << 2.0 << quint16(0) << quint16(0);
        QTest::newRow("5 V / Z, keyed") << quint16(1) << 7.0 << quint16(0x2) << quint16(0);
        QTest::newRow("0 V / 5 V, not keyed") << quint16(2) << 2.0 << quint16(0x2) << quint16(0);
        QTest::newRow("5 V / 0 V, not keyed") << quint16(3) << 2.0 << quint16(0) << quint16(0x2);
        QTest::newRow("5 V / 0 V, keyed") << quint16(3) << 7.0 << quint16(0x2) << quint16(0);
    }
    void ntPinsFollowTheirLevels()
    {
        QFETCH(quint16, levels);
        QFETCH(double, at);
        QFETCH(quint16, high);
        QFETCH(quint16, low);
        Rig rig(NT);
        rig.radio(0, Simple);
        // Pin 1 gets function 1 with the row's level pair, while pin 2 has no function.
        rig.pin(0, 1, 1, levels);
        rig.pin(0, 2, 0, 1); // no function: not driven
        rig.route(3, 0, None, true);
        rig.start();
        rig.at(at);
        const QByteArray page = rig.counters.radioBlock(0);
        // Word 4 is 0x08 only when channel 3 is keyed, which happens at 7 s and not at 2 s.
        QCOMPARE(word16(page, 4), quint16(at > 6 ? 0x08 : 0));
        // Pin 1 shows as bit 1 (0x2) in the high word, the low word or neither, by level pair and
        // key state; Z drives neither.
        QCOMPARE(word16(page, 5), high);
        QCOMPARE(word16(page, 6), low);
    }
};

QTEST_GUILESS_MAIN(TestCounterModel)
#include "tst_countermodel.moc"
