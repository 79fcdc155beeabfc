/*
 * TMon keeps a ring of TMonChannel blocks for each channel of a record, with the constructor's
 * argument as the capacity, and these tests drive it through push, take, noteMissing,
 * missingAtEnd, announce and clear. A push that finds the ring full is refused and counted as a
 * missing block, just as noteMissing counts blocks lost before they arrive; the count attaches to
 * the next block pushed. take hands out blocks oldest first, each with the count that preceded it.
 * announce is true once per channel until take finds that channel empty, and clear empties a ring
 * and drops its pending count. Channels 0 to 3 are accepted, while -1, 4 and 16 are refused by
 * each call tested.
 */
#include "tmon.h"

#include <QTest>

namespace {
// A block whose first sample word carries a mark, so blocks can be told apart.
TMonChannel block(quint16 mark)
{
    TMonChannel b{};
    b.count = 1020;
    b.samples[0] = mark;
    // The last sample word holds the complement of the mark, so a block pieced together from two
    // different blocks fails the check in takeAll.
    b.samples[509] = quint16(~mark);
    return b;
}

struct Taken
{
    quint16 mark;
    quint64 missingBefore;
};

// Any block whose check word does not match makes the result empty, so a mangled block fails the
// comparison instead of passing with wrong marks.
QList<Taken> takeAll(TMon &mon, int channel)
{
    QList<Taken> out;
    TMonChannel b;
    quint64 missing = 0;
    // The loop ends at the first failing take, which also counts as finding the channel empty for
    // announce.
    while (mon.take(channel, b, missing)) {
        if (b.samples[509] != quint16(~b.samples[0]))
            return {};
        out.append({b.samples[0], missing});
    }
    return out;
}

QList<quint16> marks(const QList<Taken> &taken)
{
    QList<quint16> out;
    for (const Taken &t : taken)
        out.append(t.mark);
    return out;
}
} // namespace

class TestTMon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyBlockKeptInOrderAcrossTheRingEnd();
    void channelsKeepTheirOwnBlocks();
    void gapsComeOutWhereTheyHappened();
    void announcedOnceUntilFoundEmpty();
    void clearedChannelAnnouncesItsNextBlock();
    void channelsOutsideTheRecordAreRefused();
};

void TestTMon::everyBlockKeptInOrderAcrossTheRingEnd()
{
    TMon mon(3);
    quint16 next = 0;
    QList<quint16> expected;
    QList<quint16> got;
    for (int round = 0; round < 20; ++round) {
        // Two in, one or two out: the ring's start moves round it.
        for (int i = 0; i < 2 && mon.size(1) < 3; ++i) {
            QVERIFY(mon.push(1, block(next)));
            expected.append(next++);
        }
        TMonChannel b;
        // The value starts at 99 so the check shows that take wrote 0 instead of leaving it
        // untouched.
        quint64 missing = 99;
        QVERIFY(mon.take(1, b, missing));
        QCOMPARE(missing, quint64(0));
        got.append(b.samples[0]);
        if (round % 2 && mon.take(1, b, missing))
            got.append(b.samples[0]);
    }
    got += marks(takeAll(mon, 1));
    QCOMPARE(got, expected);
}

void TestTMon::channelsKeepTheirOwnBlocks()
{
    TMon mon(4);
    for (quint16 i = 0; i < 4; ++i) {
        QVERIFY(mon.push(0, block(i)));
        QVERIFY(mon.push(3, block(quint16(100 + i))));
    }
    // Channel 0 full: channel 3 is not.
    QVERIFY(!mon.push(0, block(4)));
    QCOMPARE(mon.size(0), 4);
    QCOMPARE(mon.size(3), 4);
    QCOMPARE(marks(takeAll(mon, 3)), (QList<quint16>{100, 101, 102, 103}));
    QCOMPARE(mon.missingAtEnd(3), quint64(0));
    // The refused push to channel 0 counts as one missing block after its newest.
    QCOMPARE(mon.missingAtEnd(0), quint64(1));
    QCOMPARE(marks(takeAll(mon, 0)), (QList<quint16>{0, 1, 2, 3}));
}

void TestTMon::gapsComeOutWhereTheyHappened()
{
    TMon mon(2);
    QVERIFY(mon.push(2, block(1)));
    QVERIFY(mon.push(2, block(2)));
    // Refused while full, then one lost on its way: three missing between block 2 and block 6.
    QVERIFY(!mon.push(2, block(3)));
    QVERIFY(!mon.push(2, block(4)));
    mon.noteMissing(2);
    QCOMPARE(mon.missingAtEnd(2), quint64(3));
    TMonChannel b;
    quint64 missing = 0;
    QVERIFY(mon.take(2, b, missing));
    QVERIFY(mon.push(2, block(6)));
    // Block 6 took the three pending counts with it, leaving none after the newest.
    QCOMPARE(mon.missingAtEnd(2), quint64(0));
    mon.noteMissing(2, 2);
    const QList<Taken> rest = takeAll(mon, 2);
    QCOMPARE(rest.size(), 2);
    QCOMPARE(rest[0].mark, quint16(2));
    QCOMPARE(rest[0].missingBefore, quint64(0));
    QCOMPARE(rest[1].mark, quint16(6));
    QCOMPARE(rest[1].missingBefore, quint64(3));
    // The two lost after the newest block wait for the next one.
    QCOMPARE(mon.missingAtEnd(2), quint64(2));
    QVERIFY(mon.push(2, block(9)));
    QCOMPARE(takeAll(mon, 2)[0].missingBefore, quint64(2));
}

void TestTMon::announcedOnceUntilFoundEmpty()
{
    TMon mon;
    mon.push(1, block(1));
    QVERIFY(mon.announce(1));
    mon.push(1, block(2));
    // The second block is not announced while the first still waits.
    QVERIFY(!mon.announce(1));
    // Each channel is announced for itself.
    mon.push(0, block(3));
    QVERIFY(mon.announce(0));
    TMonChannel b;
    quint64 missing = 0;
    QVERIFY(mon.take(1, b, missing));
    mon.push(1, block(4));
    // Taking one block while another remains is not finding the channel empty.
    QVERIFY(!mon.announce(1));
    // takeAll's last, failing take finds the channel empty, so the next push is announced again.
    takeAll(mon, 1);
    mon.push(1, block(5));
    QVERIFY(mon.announce(1));
}

void TestTMon::clearedChannelAnnouncesItsNextBlock()
{
    TMon mon(2);
    mon.push(0, block(1));
    QVERIFY(mon.announce(0));
    mon.push(0, block(2));
    mon.push(0, block(3));
    // A reader went away without taking them, and the channel was switched off and on again.
    mon.clear(0);
    QCOMPARE(mon.size(0), 0);
    // clear drops the pending count too, so block 4 comes out with none.
    QCOMPARE(mon.missingAtEnd(0), quint64(0));
    QVERIFY(mon.push(0, block(4)));
    QVERIFY(mon.announce(0));
    const QList<Taken> taken = takeAll(mon, 0);
    QCOMPARE(taken.size(), 1);
    QCOMPARE(taken[0].mark, quint16(4));
    QCOMPARE(taken[0].missingBefore, quint64(0));
}

void TestTMon::channelsOutsideTheRecordAreRefused()
{
    TMon mon;
    // -1 lies below the record's channels and 4 and 16 above them; noteMissing on them must leave
    // no count behind.
    for (int channel : {-1, 4, 16}) {
        QVERIFY(!mon.push(channel, block(1)));
        QVERIFY(!mon.announce(channel));
        mon.noteMissing(channel);
        QCOMPARE(mon.missingAtEnd(channel), quint64(0));
        TMonChannel b;
        quint64 missing = 0;
        QVERIFY(!mon.take(channel, b, missing));
    }
}

QTEST_APPLESS_MAIN(TestTMon)
#include "tst_tmon.moc"
