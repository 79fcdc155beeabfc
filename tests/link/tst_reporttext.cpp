// How a counters report reads in the statistics windows and in t530ctl.
#include "reporttext.h"

#include <QTest>
#include <limits>

namespace {
// Builds a zeroed report whose model word ident[0] picks the controller; 0x0400 gives the LT pages
// in the rows below.
TReport emptyReport(quint16 model = 0x0400)
{
    TReport report{};
    report.ident[0] = model;
    return report;
}

// The text of the figure shown by the named widget; a null string when there is none.
QString textOf(const ReportText::Figures &figures, const QString &name)
{
    // The first field with a matching name wins. A null QString tells a missing field apart from
    // an empty text.
    for (const ReportText::Field &field : figures.fields) {
        if (field.name == name)
            return field.text;
    }
    return {};
}

// The pointer refers into the given figures and is valid only while they live; it is null when no
// field has that name.
const ReportText::Field *fieldOf(const ReportText::Figures &figures, const QString &name)
{
    for (const ReportText::Field &field : figures.fields) {
        if (field.name == name)
            return &field;
    }
    return nullptr;
}

// Keeps the order in which the fields were produced, so rows can check both the set of fields and
// their order.
QStringList namesOf(const ReportText::Figures &figures)
{
    QStringList names;
    for (const ReportText::Field &field : figures.fields)
        names << field.name;
    return names;
}

// Writes the words from word 0 of radio[index]; the words not given stay zero.
TReport radioReport(quint16 model, int index, std::initializer_list<quint16> words)
{
    TReport report = emptyReport(model);
    int n = 0;
    for (quint16 word : words)
        report.radio[index].word[n++] = word;
    return report;
}
} // namespace

class TestReportText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The load is cut to whole percent. It shows 0 when the run time is 0, 100 when there are no
    // idle passes, and 0 when the idle passes exceed the cycles.
    void processorLoad_data()
    {
        QTest::addColumn<quint32>("runTime");
        QTest::addColumn<quint32>("dspIdle");
        QTest::addColumn<quint32>("mcuIdle");
        QTest::addColumn<int>("dspLoad");
        QTest::addColumn<int>("mcuLoad");
        // With a run time of 0 the load stays 0 instead of dividing by it.
        QTest::newRow("run time 0 shows no load whatever the idle count") << 0u << 1u << 1u << 0 << 0;
        QTest::newRow("a quiet processor") << 5u << 3310344u << 8000000u << 0 << 0;
        QTest::newRow("no idle pass at all") << 5u << 0u << 0u << 100 << 100;
        // 35.25 % and 20.5 % are cut to whole percent.
        QTest::newRow("truncated") << 5u << 2144827u << 6360000u << 35 << 20;
        QTest::newRow("more idle passes than the processor has cycles") << 5u << 4000000u << 9000000u << 0 << 0;
        // In 32 bits 150,000,000 x 29 wraps to 55,032,704, which would read as a 42 % load.
        QTest::newRow("an idle product beyond 32 bits") << 5u << 150000000u << 300000000u << 0 << 0;
    }
    void processorLoad()
    {
        QFETCH(quint32, runTime);
        QFETCH(quint32, dspIdle);
        QFETCH(quint32, mcuIdle);
        QFETCH(int, dspLoad);
        QFETCH(int, mcuLoad);
        TReport report = emptyReport();
        // Both processors share one run time, so their rows differ only in the idle counts.
        report.dsp.runTime = report.mcu.runTime = runTime;
        report.dsp.idleCount = dspIdle;
        report.mcu.idleCount = mcuIdle;
        const ReportText::Figures figures = ReportText::general(report);
        const ReportText::Field *dsp = fieldOf(figures, "barDsp");
        const ReportText::Field *mcu = fieldOf(figures, "barMcu");
        QVERIFY(dsp && mcu);
        QCOMPARE(dsp->value, dspLoad);
        QCOMPARE(mcu->value, mcuLoad);
        QCOMPARE(dsp->maximum, 100);
        // The bar's text is its value followed by a percent sign, on a range of 0 to 100.
        QCOMPARE(dsp->text, QString::number(dspLoad) + "%");
    }

    // Each total is the DSP counter plus the MCU counter, printed with six significant digits. So
    // 999999 stays whole, while 1000000 becomes 1e+06.
    void totals_data()
    {
        QTest::addColumn<quint32>("dsp");
        QTest::addColumn<quint32>("mcu");
        QTest::addColumn<QString>("text");
        QTest::newRow("small") << 12u << 30u << "42";
        QTest::newRow("six digits") << 999990u << 9u << "999999";
        QTest::newRow("exponent from a million") << 500000u << 500000u << "1e+06";
        QTest::newRow("six significant digits") << 1234567u << 0u << "1.23457e+06";
        // Summed in 32 bits this would wrap to 705,032,704.
        QTest::newRow("beyond 2^32") << 3000000000u << 2000000000u << "5e+09";
        // 2 × 4294967295 = 8589934590, which shows as 8.58993e+09.
        QTest::newRow("both at their largest") << 0xFFFFFFFFu << 0xFFFFFFFFu << "8.58993e+09";
    }
    void totals()
    {
        QFETCH(quint32, dsp);
        QFETCH(quint32, mcu);
        QFETCH(QString, text);
        TReport report = emptyReport();
        // Three counters get the same values, so one row checks three totals; sNumRx is left at 0
        // to show the totals are kept apart.
        report.dsp.txPackets = report.dsp.rxBytes = report.dsp.errLink = dsp;
        report.mcu.txPackets = report.mcu.rxBytes = report.mcu.errLink = mcu;
        const ReportText::Figures figures = ReportText::general(report);
        QCOMPARE(textOf(figures, "sNumTx"), text);
        QCOMPARE(textOf(figures, "sSizeRx"), text);
        QCOMPARE(textOf(figures, "sErrLink"), text);
        QCOMPARE(textOf(figures, "sNumRx"), "0");
    }

    // sErr adds six counters from each processor. With all twelve at 4294967295 the sum is far
    // beyond 32 bits, and the expected text is printed the same way with 'g' and six digits.
    void errorsAddTwelveCounters()
    {
        TReport report = emptyReport();
        for (TReportCpu *cpu : {&report.dsp, &report.mcu}) {
            cpu->errEth = cpu->errIp = cpu->errUdp = 0xFFFFFFFF;
            cpu->errLink = cpu->errCrc = cpu->overrun = 0xFFFFFFFF;
            // Neither the Ethernet overruns nor the traffic count as errors.
            cpu->ovrEth = cpu->txPackets = 7;
        }
        const ReportText::Figures figures = ReportText::general(report);
        // The expected text is 12 × 4294967295 printed with six significant digits.
        QCOMPARE(textOf(figures, "sErr"), QString::number(12 * 4294967295.0, 'g', 6));
        // The single counters stay in full.
        QCOMPARE(textOf(figures, "sErrDsp"), "4294967295");
        QCOMPARE(textOf(figures, "sOvrMcu"), "4294967295");
        QCOMPARE(textOf(figures, "sOvrEth"), "7");
    }

    // Bit 0 of the flags decides whether the link is up. With it clear, the other bits are
    // ignored; 7 gives 100BASE-TX full duplex.
    void ethernetState_data()
    {
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("speed");
        QTest::addColumn<QString>("mode");
        QTest::newRow("down") << 0u << "Отключен"
                              << "-"
                              << "-";
        QTest::newRow("down, speed and duplex bits left over") << 6u << "Отключен"
                                                               << "-"
                                                               << "-";
        QTest::newRow("10 half") << 1u << "Включен"
                                 << "10BASE-T"
                                 << "Half duplex";
        QTest::newRow("100 full") << 7u << "Включен"
                                  << "100BASE-TX"
                                  << "Full duplex";
    }
    void ethernetState()
    {
        QFETCH(quint32, flags);
        QFETCH(QString, state);
        QFETCH(QString, speed);
        QFETCH(QString, mode);
        TReport report = emptyReport();
        // The six counters after the flags hold 1 to 6, so each one must show up in the widget of
        // the same order.
        report.eth = {flags, 1, 2, 3, 4, 5, 6};
        const ReportText::Figures figures = ReportText::general(report);
        QCOMPARE(textOf(figures, "sState"), state);
        QCOMPARE(textOf(figures, "sSpeed"), speed);
        QCOMPARE(textOf(figures, "sMode"), mode);
        const QStringList counters = {"sTxSC", "sTxMC", "sTxN", "sRxCE", "sRxAE", "sRxN"};
        for (int n = 0; n < counters.size(); ++n)
            QCOMPARE(textOf(figures, counters[n]), QString::number(n + 1));
    }

    void channelFigures()
    {
        TReport report = emptyReport();
        // Channel 5 is the one read; channel 4 holds 99 only to show that a neighbour's words do
        // not leak into it.
        quint32 *l = report.link[5].word;
        l[0] = 3;
        l[2] = 0x00018000; // 1.5 s
        l[6] = 16;         // 0.5 s
        l[13] = 4000000000u;
        quint32 *d = report.dec[5].word;
        d[0] = 0x00000148; // 5.0049 ms
        d[1] = 0x00000F5C; // 59.998 ms
        d[2] = 3;
        d[3] = 1;
        report.link[4].word[0] = 99;
        // The delays print with four decimals and the jitter times in milliseconds with two. 0x148
        // = 328, and 328/65536 s ≈ 5.0049 ms, which shows as 5.00. sPerLost is 1 lost of 3
        // decoded, × 100. 4000000000 prints as an unsigned number.
        const ReportText::Figures figures = ReportText::channel(report, 5);
        QCOMPARE(textOf(figures, "sConCnt"), "3");
        QCOMPARE(textOf(figures, "sLinkDelay"), "1.5000");
        QCOMPARE(textOf(figures, "sTxdTmr"), "0.5000");
        QCOMPARE(textOf(figures, "sLostCnt"), "4000000000");
        QCOMPARE(textOf(figures, "sJTime"), "5.00");
        QCOMPARE(textOf(figures, "sJBufTime"), "60.00");
        QCOMPARE(textOf(figures, "sPerLost"), "33.3333");
        // Every channel figure comes out in this fixed order.
        QCOMPARE(namesOf(figures),
                 QStringList({"sConCnt",  "sErrCnt", "sLinkDelay", "sTxdCnt",   "sTxdSize",  "barWinLoad", "sTxdRep",
                              "sTxdTmr",  "sRxdCnt", "sRxdSize",   "sTxvCnt",   "sTxvSize",  "sRxvCnt",    "sRxvSize",
                              "sLostCnt", "sJTime",  "sJBufTime",  "sBCallCnt", "sBLackCnt", "sPerLost"}));
    }

    // With 25 lost but no decoded frame, the percentage is 0.0000 instead of a division by zero.
    void noDecodedFrameShowsNoLoss()
    {
        TReport report = emptyReport();
        report.dec[0].word[3] = 25;
        QCOMPARE(textOf(ReportText::channel(report, 0), "sPerLost"), "0.0000");
    }

    // Word 14 of the link is the load and word 15 the window size. The bar's value is clamped to
    // the size, and its maximum is at least 1 and at most INT_MAX; the text shows both raw
    // numbers.
    void windowBar_data()
    {
        QTest::addColumn<quint32>("load");
        QTest::addColumn<quint32>("size");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("text");
        QTest::newRow("within its window") << 3u << 8u << 3 << 8 << "3 / 8";
        QTest::newRow("a full window") << 32u << 32u << 32 << 32 << "32 / 32";
        // A range of 0 would turn the bar into a busy animation.
        QTest::newRow("window size 0") << 0u << 0u << 0 << 1 << "0 / 0";
        QTest::newRow("more than the window") << 9u << 4u << 4 << 4 << "9 / 4";
        QTest::newRow("a size beyond an int")
            << 5u << 0xFFFFFFFFu << 5 << std::numeric_limits<int>::max() << "5 / 4294967295";
    }
    void windowBar()
    {
        QFETCH(quint32, load);
        QFETCH(quint32, size);
        QFETCH(int, value);
        QFETCH(int, maximum);
        QFETCH(QString, text);
        TReport report = emptyReport();
        report.link[2].word[14] = load;
        report.link[2].word[15] = size;
        const ReportText::Figures figures = ReportText::channel(report, 2);
        const ReportText::Field *bar = fieldOf(figures, "barWinLoad");
        QVERIFY(bar);
        QCOMPARE(bar->kind, ReportText::Field::Bar);
        QCOMPARE(bar->value, value);
        QCOMPARE(bar->maximum, maximum);
        QCOMPARE(bar->text, text);
    }

    void interfaceOffShowsOnlyItsType_data()
    {
        QTest::addColumn<quint16>("type");
        QTest::newRow("MOTOROLA CM") << quint16(2);
        QTest::newRow("MOTOROLA DM") << quint16(3);
        QTest::newRow("off") << quint16(4);
        QTest::newRow("anything else") << quint16(0xFFFF);
    }
    void interfaceOffShowsOnlyItsType()
    {
        QFETCH(quint16, type);
        // The other words are filled, so a page built despite the type would add fields.
        const TReport report = radioReport(0x0401, 1, {type, 0x00FF, 1, 2, 3, 4, 5, 6, 7, 8});
        const ReportText::Figures figures = ReportText::radio(report, 1);
        // Nothing else: the connection lamps keep what they showed.
        QCOMPARE(namesOf(figures), QStringList{"Type"});
        QCOMPARE(textOf(figures, "Type"), "Отключен");
        QCOMPARE(figures.page, "pageOff");
    }

    void pageByControllerModelAndType_data()
    {
        QTest::addColumn<quint16>("model");
        QTest::addColumn<quint16>("type");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("typeText");
        QTest::addColumn<QStringList>("names");
        // The "х" of "1хN" is the Cyrillic letter.
        const QString simple = QString::fromUtf8("Простой 1\u0445N");
        QTest::newRow("LT simple") << quint16(0x0400) << quint16(0) << "pageLtSm" << simple
                                   << QStringList{"Type", "gvIp", "gvLtSmPtt", "LtSmPtt", "LtSmBat"};
        QTest::newRow("LT GM") << quint16(0x0400) << quint16(1) << "pageLtGm"
                               << "MOTOROLA GM 1x1" << QStringList{"Type",    "gvIp",      "LtGmErr",  "LtGmRep",
                                                                   "LtGmFlg", "gvLtGmBat", "gvLtGmVdd"};
        QTest::newRow("NT simple") << quint16(0x0401) << quint16(0) << "pageNtSm" << simple
                                   << QStringList{"Type",      "gvIp",      "gvNtSmPtt", "NtSmPin_0",
                                                  "NtSmPin_1", "NtSmPin_2", "NtSmVdd",   "NtSmBat"};
        QTest::newRow("NT GM") << quint16(0x0401) << quint16(1) << "pageNtGm"
                               << "MOTOROLA GM 1x1"
                               << QStringList{"Type",     "gvIp",     "NtGmErr", "NtGmRep", "NtGmFlg",
                                              "NtGmABat", "NtGmAVdd", "NtGmBat", "NtGmVdd"};
        // Only bit 0 of the model word counts.
        QTest::newRow("odd model word") << quint16(0x7777) << quint16(1) << "pageNtGm"
                                        << "MOTOROLA GM 1x1"
                                        << QStringList{"Type",     "gvIp",     "NtGmErr", "NtGmRep", "NtGmFlg",
                                                       "NtGmABat", "NtGmAVdd", "NtGmBat", "NtGmVdd"};
    }
    void pageByControllerModelAndType()
    {
        QFETCH(quint16, model);
        QFETCH(quint16, type);
        QFETCH(QString, page);
        QFETCH(QString, typeText);
        QFETCH(QStringList, names);
        // Word 1 is gvIp. 0x0005 shows as "1 3": its set bits numbered from 1.
        const ReportText::Figures figures = ReportText::radio(radioReport(model, 0, {type, 0x0005}), 0);
        QCOMPARE(figures.page, page);
        QCOMPARE(textOf(figures, "Type"), typeText);
        QCOMPARE(namesOf(figures), names);
        QCOMPARE(fieldOf(figures, "gvIp")->value, 0x05);
        QCOMPARE(textOf(figures, "gvIp"), "1 3");
    }

    void ltPages()
    {
        // 0x81 shows as "1 8": bits 0 and 7, numbered from 1.
        const ReportText::Figures simple = ReportText::radio(radioReport(0x0400, 0, {0, 0x80, 0x81, 0x0004}), 0);
        QCOMPARE(fieldOf(simple, "gvLtSmPtt")->value, 0x81);
        QCOMPARE(textOf(simple, "gvLtSmPtt"), "1 8");
        QCOMPARE(textOf(simple, "LtSmPtt"), "Включено");
        QCOMPARE(textOf(simple, "LtSmBat"), "Отключено");

        // 32-bit values travel as two 16-bit words, high word first.
        const ReportText::Figures gm =
            ReportText::radio(radioReport(0x0400, 1, {1, 0, 0x0001, 0x0002, 0xFFFF, 0xFFFF, 0x00AB, 0, 0x03, 0x0C}), 1);
        // Words 2 and 3, 0x0001 and 0x0002, join to 0x00010002 = 65538. Words 4 and 5 make the
        // repeats, 0x00AB in word 6 prints with four hex digits, and words 8 and 9 give 0x03 → "1
        // 2" and 0x0C → "3 4".
        QCOMPARE(textOf(gm, "LtGmErr"), "65538");
        QCOMPARE(textOf(gm, "LtGmRep"), "4294967295");
        QCOMPARE(textOf(gm, "LtGmFlg"), "0x00AB");
        QCOMPARE(textOf(gm, "gvLtGmBat"), "1 2");
        QCOMPARE(textOf(gm, "gvLtGmVdd"), "3 4");
        QCOMPARE(gm.fields.last().heading, "Состояние линий по IP каналам");
    }

    void ntGmPage()
    {
        const ReportText::Figures gm =
            ReportText::radio(radioReport(0x0401, 0, {1, 0, 2048, 1000, 0x0012, 0x3456, 0, 7, 0xBEEF, 0x0002}), 0);
        // The voltages come from words 2 and 3. They print with four decimals, and in both 2048 →
        // 11.1692 and 1000 → 5.4537 the volts are the word × about 0.0054537.
        QCOMPARE(textOf(gm, "NtGmABat"), "11.1692");
        QCOMPARE(textOf(gm, "NtGmAVdd"), "5.4537");
        // Words 4 and 5 make the errors, words 6 and 7 the repeats, and word 8 the flags. Word 9 =
        // 2 shows BAT off and VDD on.
        QCOMPARE(textOf(gm, "NtGmErr"), QString::number(0x00123456));
        QCOMPARE(textOf(gm, "NtGmRep"), "7");
        QCOMPARE(textOf(gm, "NtGmFlg"), "0xBEEF");
        QCOMPARE(textOf(gm, "NtGmBat"), "Выкл.");
        QCOMPARE(textOf(gm, "NtGmVdd"), "Вкл.");
    }

    void ntSimpleVoltagesAndConnectors_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("pins");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("RADIO") << 0 << "Состояние линий разъема RADIO"
                               << QStringList{"Контакт 2:", "Контакт 6:", "Контакт 7:"} << "Контакт 7, напряжение, В:"
                               << "Контакт 8, напряжение, В:";
        QTest::newRow("ACCESSORY") << 1 << "Состояние линий разъема ACCESSORY"
                                   << QStringList{"Контакт 2:", "Контакт 3:", "Контакт 4:"}
                                   << "Контакт 2, напряжение, В:"
                                   << "Контакт 1, напряжение, В:";
    }
    void ntSimpleVoltagesAndConnectors()
    {
        QFETCH(int, index);
        QFETCH(QString, heading);
        QFETCH(QStringList, pins);
        QFETCH(QString, first);
        QFETCH(QString, last);
        // Word 0 is the supply pin, on the last voltage row; word 1 the second pin, on the first.
        const ReportText::Figures figures =
            ReportText::radio(radioReport(0x0401, index, {0, 0, 2048, 1000, 0x06}), index);
        const ReportText::Field *bat = fieldOf(figures, "NtSmBat");
        const ReportText::Field *vdd = fieldOf(figures, "NtSmVdd");
        QCOMPARE(bat->text, "11.1692");
        QCOMPARE(bat->label, last);
        QCOMPARE(vdd->text, "5.4537");
        QCOMPARE(vdd->label, first);
        // The VDD row sits directly above the BAT row.
        QCOMPARE(namesOf(figures).indexOf("NtSmVdd") + 1, namesOf(figures).indexOf("NtSmBat"));
        // Word 4, 0x06, has bits 1 and 2 set, so it reads "2 3".
        QCOMPARE(textOf(figures, "gvNtSmPtt"), "2 3");
        for (int pin = 0; pin < 3; ++pin) {
            const ReportText::Field *field = fieldOf(figures, QString("NtSmPin_%1").arg(pin));
            QCOMPARE(field->label, pins[pin]);
            QCOMPARE(field->heading, heading);
        }
    }

    void ntSimplePins_data()
    {
        QTest::addColumn<quint16>("high");
        QTest::addColumn<quint16>("low");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("none set") << quint16(0) << quint16(0) << QStringList{"Отключен", "Отключен", "Отключен"};
        QTest::newRow("high only") << quint16(0x5) << quint16(0) << QStringList{"Высокий", "Отключен", "Высокий"};
        QTest::newRow("low only") << quint16(0) << quint16(0x2) << QStringList{"Отключен", "Низкий", "Отключен"};
        QTest::newRow("both set: low wins")
            << quint16(0x7) << quint16(0x7) << QStringList{"Низкий", "Низкий", "Низкий"};
        QTest::newRow("bits of other pins")
            << quint16(0xFFF8) << quint16(0xFFF8) << QStringList{"Отключен", "Отключен", "Отключен"};
    }
    void ntSimplePins()
    {
        QFETCH(quint16, high);
        QFETCH(quint16, low);
        QFETCH(QStringList, texts);
        const ReportText::Figures figures = ReportText::radio(radioReport(0x0401, 0, {0, 0, 0, 0, 0, high, low}), 0);
        for (int pin = 0; pin < 3; ++pin)
            QCOMPARE(textOf(figures, QString("NtSmPin_%1").arg(pin)), texts[pin]);
    }

    void linesFollowHeadings()
    {
        // The words are type 1, gvIp 1, errors 5 in words 2 and 3, repeats 0 in words 4 and 5, and
        // flags 0x10 in word 6. Words 8 and 9 stay zero.
        TReport report = radioReport(0x0400, 0, {1, 0x01, 0, 5, 0, 0, 0x10});
        // Each field becomes "label: text". A heading line comes before the first field under it,
        // and fields under a heading are indented by two spaces. The BAT and VDD lines with no bit
        // set read "-".
        const QStringList lines = ReportText::lines(ReportText::radio(report, 0));
        QCOMPARE(lines, QStringList({"Режим интерфейса: MOTOROLA GM 1x1", "Подключение к IP каналам: 1", "Шина BUS+",
                                     "  Количество ошибок при приеме: 5", "  Количество повторных передач: 0",
                                     "  Управляющие события: 0x0010", "Состояние линий по IP каналам",
                                     "  Линия питания BAT: -", "  Линия питания VDD: -"}));
    }
};

// Runs the slots without a GUI application object.
QTEST_GUILESS_MAIN(TestReportText)
#include "tst_reporttext.moc"
