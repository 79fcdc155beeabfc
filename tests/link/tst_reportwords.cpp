// Every counter of a report in its place, from the controller's reply to the text a window shows:
// the controller sends blocks in which every word differs from every other (DSP word i = 100 + i,
// MCU 200 + i, Ethernet 300 + i, IP channel c 1000 (c + 1) + i, its decoder 20000 (c + 1) + i,
// radio interface r 3000 + 100 r + i, save the words whose bits say something), so a counter read
// from the wrong word, the wrong block or the wrong half shows.
#include "fakeclock.h"
#include "reporttext.h"
#include "scripteddevice.h"
#include "tthread.h"

#include <QTest>
#include <array>
#include <functional>

namespace {
// LT and NT go out as the first word of the scripted ident reply; each test row uses one, and
// radioWord and the radio checks branch on it.
constexpr quint16 LT = 0x0400;
constexpr quint16 NT = 0x0401;
// With channels 2 and 5, the link words are 3000 + i and 6000 + i, and the decoder words are 60000
// + i and 120000 + i.
constexpr int Channels[] = {2, 5};

quint32 dspWord(int i)
{
    return 100 + i;
}

quint32 mcuWord(int i)
{
    return 200 + i;
}

// Word 0 holds the flags: link up, 100 Mbit/s, full duplex.
quint32 ethWord(int i)
{
    // The seven Ethernet words are therefore 7, 301, 302, …, 306.
    return i == 0 ? 7 : 300 + i;
}

quint32 linkWord(int c, int i)
{
    return 1000 * (c + 1) + i;
}

quint32 decWord(int c, int i)
{
    return 20000 * (c + 1) + i;
}

// Interface 0 is a GM radio, interface 1 a simple one; page words whose bits are read carry chosen bits.
quint16 radioWord(quint16 model, int r, int i)
{
    // Words 0 and 1 come before the page, which starts at word 2; the test's p adds 2 to its index
    // for that reason.
    if (i == 0)
        return r == 0 ? 1 : 0;
    if (i == 1)
        return r == 0 ? 0x00A5 : 0x005A;
    const int page = i - 2;
    // A chosen page word replaces the counting value: the LT simple radio (r 1) gets 0x0004 at
    // word 3 instead of 3103.
    if (model == LT && r == 1 && page == 1)
        return 0x0004;
    if (model == NT && r == 0 && page == 7)
        return 0x0001;
    if (model == NT && r == 1 && page == 3)
        return 0x0003;
    if (model == NT && r == 1 && page == 4)
        return 0x0002;
    // Every other word counts up by interface and position, so interface 0, word 6 is 3006.
    return quint16(3000 + 100 * r + i);
}

// Each 32-bit word goes out as four bytes, most significant first: 1003 becomes 00 00 03 EB.
QByteArray words32(int count, const std::function<quint32(int)> &word)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        const quint32 value = word(i);
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char(value >> shift));
    }
    return out;
}

// Each 16-bit word goes out as two bytes, high byte first; word is called twice for each i, so it
// must give the same value both times.
QByteArray words16(int count, const std::function<quint16(int)> &word)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        out.append(char(word(i) >> 8));
        out.append(char(word(i)));
    }
    return out;
}

// An absent field yields "(no name)" rather than an empty string, so the failure message names the
// missing field and it can never match an expected text.
QString textOf(const ReportText::Figures &figures, const QString &name)
{
    for (const ReportText::Field &field : figures.fields) {
        if (field.name == name)
            return field.text;
    }
    return QStringLiteral("(no %1)").arg(name);
}

QString number(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// The expected text is built with the same factors and four decimals, so the check compares
// strings rather than rounded doubles.
QString volts(quint16 raw)
{
    return number(raw * 3.3 / 4096 * 6.76923076923077, 4);
}

// The high word goes first: pair(3002, 3003) = 3002 × 65536 + 3003 = 196742075.
QString pair(quint16 high, quint16 low)
{
    return QString::number(quint32(high) << 16 | low);
}

using Expected = QList<QPair<QString, QString>>;

// The message gives the field, the text shown and the text expected; QVERIFY2 returns from this
// helper only, so the test's later compareAll calls still run.
void compareAll(const ReportText::Figures &figures, const Expected &expected)
{
    for (const auto &[name, text] : expected)
        QVERIFY2(textOf(figures, name) == text,
                 qPrintable(QStringLiteral("%1: %2, not %3").arg(name, textOf(figures, name), text)));
}
} // namespace

class TestReportWords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyCounterInItsPlace_data();
    void everyCounterInItsPlace();
};

// One row per model, so the same scripted blocks are read through both the LT and the NT layouts.
void TestReportWords::everyCounterInItsPlace_data()
{
    QTest::addColumn<quint16>("model");
    QTest::newRow("T-530LT") << LT;
    QTest::newRow("T-530NT") << NT;
}

void TestReportWords::everyCounterInItsPlace()
{
    QFETCH(quint16, model);
    FakeClock clock;
    ScriptedDevice device;
    // The device's own answer is copied before it is replaced, so unmatched requests fall back to
    // it instead of calling this lambda again.
    const auto standard = device.answer;
    device.answer = [&](const Pkt &request, const QByteArray &data) {
        const auto reply = [&](const QByteArray &words) {
            return ScriptedDevice::reply(request.Id, request.Op, request.Ch, words);
        };
        // Ch carries the IP channel for Id 3 and 8 and the radio interface for Id 6, so the one
        // number picks the link block, the decoder block or the radio page.
        const int c = request.Ch;
        if (request.Id == 0 && request.Op == 3)
            return reply(words16(7, [&](int i) { return std::array<quint16, 7>{model, 0x0104, 1, 2, 3, 4, 5}[i]; }));
        if (request.Id == 0 && request.Op == 5)
            return reply(words32(13, dspWord));
        if (request.Id == 5 && request.Op == 1)
            return reply(words32(13, mcuWord));
        if (request.Id == 1 && request.Op == 3)
            return reply(words32(7, ethWord));
        if (request.Id == 3 && request.Op == 2)
            return reply(words32(16, [c](int i) { return linkWord(c, i); }));
        if (request.Id == 8 && request.Op == 2)
            return reply(words32(4, [c](int i) { return decWord(c, i); }));
        if (request.Id == 6 && request.Op == 2)
            return reply(words16(16, [&](int i) { return radioWord(model, c, i); }));
        return standard(request, data);
    };
    // The order is checkDev, then every report queued, then one poll; report() is read only after
    // wait, once all replies have been handled.
    TThread thread(&device, &clock);
    thread.checkDev();
    thread.addReport(quint8(ReportKind::General), 0);
    for (int c : Channels)
        thread.addReport(quint8(ReportKind::Channel), quint8(c));
    thread.addReport(quint8(ReportKind::Radio), 0);
    thread.addReport(quint8(ReportKind::Radio), 1);
    thread.pollReport();
    thread.wait();
    const TReport &report = *thread.report();
    QCOMPARE(report.ident[0], model);

    compareAll(ReportText::general(report),
               {{"sDspTime", "100"},      {"sMcuTime", "200"},      {"sNumTx", "318"},  {"sSizeTx", "320"},
                {"sNumRx", "322"},        {"sSizeRx", "324"},       {"sErr", "1854"},   {"sState", "Включен"},
                {"sSpeed", "100BASE-TX"}, {"sMode", "Full duplex"}, {"sTxSC", "301"},   {"sTxMC", "302"},
                {"sTxN", "303"},          {"sRxCE", "304"},         {"sRxAE", "305"},   {"sRxN", "306"},
                {"sOvrEth", "208"},       {"sErrMac", "304"},       {"sErrIp", "306"},  {"sErrUdp", "308"},
                {"sErrLink", "310"},      {"sErrDsp", "106"},       {"sOvrDsp", "107"}, {"sErrMcu", "206"},
                {"sOvrMcu", "207"}});

    // With channel 2, sLinkDelay is 3002 / 65536 = "0.0458", sTxdTmr is 3006 × 0.03125 = "93.9375"
    // and sJTime is 60000 / 65536 × 1000 = "915.53".
    for (int c : Channels) {
        const auto l = [c](int i) { return QString::number(linkWord(c, i)); };
        // d(3) is larger than d(2) here, so channel 2's sPerLost is 60003 / 60002 × 100, shown as
        // "100.0017".
        const auto d = [c](int i) { return decWord(c, i); };
        compareAll(ReportText::channel(report, c), {{"sConCnt", l(0)},
                                                    {"sErrCnt", l(1)},
                                                    {"sLinkDelay", number(linkWord(c, 2) / 65536.0, 4)},
                                                    {"sTxdCnt", l(3)},
                                                    {"sTxdSize", l(4)},
                                                    {"barWinLoad", l(14) + " / " + l(15)},
                                                    {"sTxdRep", l(5)},
                                                    {"sTxdTmr", number(linkWord(c, 6) * 0.03125, 4)},
                                                    {"sRxdCnt", l(7)},
                                                    {"sRxdSize", l(8)},
                                                    {"sTxvCnt", l(9)},
                                                    {"sTxvSize", l(10)},
                                                    {"sRxvCnt", l(11)},
                                                    {"sRxvSize", l(12)},
                                                    {"sLostCnt", l(13)},
                                                    {"sJTime", number(d(0) / 65536.0 * 1000, 2)},
                                                    {"sJBufTime", number(d(1) / 65536.0 * 1000, 2)},
                                                    {"sBCallCnt", QString::number(d(2))},
                                                    {"sBLackCnt", QString::number(d(3))},
                                                    {"sPerLost", number(double(d(3)) / d(2) * 100, 4)}});
    }

    // p(r, k) is page word k of interface r, that is radio word k + 2, so the expectations follow
    // radioWord instead of restating its numbers.
    const auto p = [model](int r, int k) { return radioWord(model, r, k + 2); };
    const ReportText::Figures gm = ReportText::radio(report, 0);
    const ReportText::Figures simple = ReportText::radio(report, 1);
    // Type and gvIp are expected to be the same for both models; only the page name and its fields
    // depend on model.
    compareAll(gm, {{"Type", "MOTOROLA GM 1x1"}, {"gvIp", "1 3 6 8"}});
    compareAll(simple, {{"Type", "Простой 1хN"}, {"gvIp", "2 4 5 7"}});
    if (model == LT) {
        QCOMPARE(gm.page, QString("pageLtGm"));
        // LtGmFlg is radio word 6 of interface 0, 3006, written in hex as 0x0BBE.
        compareAll(gm, {{"LtGmErr", pair(p(0, 0), p(0, 1))},
                        {"LtGmRep", pair(p(0, 2), p(0, 3))},
                        {"LtGmFlg", "0x0BBE"},
                        // 3008 and 3009: 0xC0 and 0xC1 in their low bytes.
                        {"gvLtGmBat", "7 8"},
                        {"gvLtGmVdd", "1 7 8"}});
        QCOMPARE(simple.page, QString("pageLtSm"));
        // 3102: 0x1E in its low byte.
        compareAll(simple, {{"gvLtSmPtt", "2 3 4 5"}, {"LtSmPtt", "Включено"}, {"LtSmBat", "Отключено"}});
    } else {
        QCOMPARE(gm.page, QString("pageNtGm"));
        // NtGmFlg shows 3008 (page word 6) as 0x0BC0; page word 7, set to 0x0001, is the only
        // chosen page word of the NT GM interface.
        compareAll(gm, {{"NtGmABat", volts(p(0, 0))},
                        {"NtGmAVdd", volts(p(0, 1))},
                        {"NtGmErr", pair(p(0, 2), p(0, 3))},
                        {"NtGmRep", pair(p(0, 4), p(0, 5))},
                        {"NtGmFlg", "0x0BC0"},
                        {"NtGmBat", "Вкл."},
                        {"NtGmVdd", "Выкл."}});
        QCOMPARE(simple.page, QString("pageNtSm"));
        // 3104: 0x20 in its low byte.
        compareAll(simple, {{"gvNtSmPtt", "6"},
                            {"NtSmPin_0", "Высокий"},
                            {"NtSmPin_1", "Низкий"},
                            {"NtSmPin_2", "Отключен"},
                            {"NtSmVdd", volts(p(1, 1))},
                            {"NtSmBat", volts(p(1, 0))}});
    }
}

QTEST_GUILESS_MAIN(TestReportWords)
#include "tst_reportwords.moc"
