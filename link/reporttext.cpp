/*
 * Turns one TReport into the labelled figures of a window: the general view, one IP channel or one
 * radio interface. Each section function feeds a Builder in row order, and every field takes the
 * heading set last, so the order of calls is the order of rows. figures() picks the section by
 * kind. channel() and radio() return empty figures for an index out of range, and radio() also
 * names the page the window should show. lines() flattens any figures into indented text, printing
 * a heading each time it changes.
 */
#include "reporttext.h"

#include "controllermodel.h"

#include <algorithm>
#include <limits>

namespace {
// load() takes idleCount × cycles per pass as the idle part of the frequency. For example, a DSP
// idleCount of 1,655,172 gives 47,999,988 idle cycles; 48,000,012 of 96,000,000 remain, so the
// load shows as 50.
constexpr qint64 DspFrequency = 96'000'000;
constexpr qint64 DspCyclesPerIdlePass = 29;
constexpr qint64 McuFrequency = 120'000'000;
constexpr qint64 McuCyclesPerIdlePass = 15;
// Seconds per unit of the channel's retransmission timer word, used only for sTxdTmr: 32 units
// show as 1.0000.
constexpr double TickSeconds = 31.25 / 1000;

// Collects the figures of one window in the order its rows are laid out.
class Builder
{
public:
    // Every field added later carries this heading until the next call. lines() starts a new group
    // wherever the heading changes.
    void heading(const QString &text) { current = text; }

    void text(const QString &label, const QString &name, const QString &text)
    {
        add(ReportText::Field::Text, label, name, text);
    }

    // value and maximum drive the bar itself; text is the caption shown beside it.
    void bar(const QString &label, const QString &name, int value, int maximum, const QString &text)
    {
        ReportText::Field &field = add(ReportText::Field::Bar, label, name, text);
        field.value = value;
        field.maximum = maximum;
    }

    // Only the low byte is used, and bit n lights lamp n+1. Word 0x0105 keeps bits 0 and 2, so it
    // shows "1 3" with value 5. A byte with no bits set shows "-".
    void lamps(const QString &label, const QString &name, quint16 word)
    {
        const quint8 bits = quint8(word);
        QStringList lit;
        for (int n = 0; n < 8; ++n) {
            if (bits >> n & 1)
                lit << QString::number(n + 1);
        }
        ReportText::Field &field =
            add(ReportText::Field::Lamps, label, name, lit.isEmpty() ? QStringLiteral("-") : lit.join(u' '));
        field.value = bits;
    }

    // The result. The section functions fill it, and the caller takes a copy at the end.
    ReportText::Figures figures;

private:
    // Returns the field just appended so that bar() can set its value and maximum. Callers use the
    // reference before the next append, which may move the list's elements.
    ReportText::Field &add(ReportText::Field::Kind kind, const QString &label, const QString &name, const QString &text)
    {
        ReportText::Field field;
        field.kind = kind;
        field.heading = current;
        field.label = label;
        field.name = name;
        field.text = text;
        figures.fields.append(field);
        return figures.fields.last();
    }

    // Heading stamped on new fields; it stays empty until heading() is first called.
    QString current;
};

QString decimal(quint64 value)
{
    return QString::number(value);
}

// Six significant digits; large values change to exponent form.
QString g6(quint64 value)
{
    // For example, 1234567 becomes "1.23457e+06".
    return QString::number(double(value), 'g', 6);
}

// Two counters of the controller added up without wrapping at 2^32.
quint64 sum(quint32 a, quint32 b)
{
    // Widening before the addition keeps the carry: 0xFFFFFFFF + 1 gives 4294967296.
    return quint64(a) + b;
}

// An unsigned 16.16 fixed-point value.
double fixed(quint32 value)
{
    // The high half is the whole part and the low half is 1/65536ths: 0x00018000 gives 1.5.
    return (value >> 16) + (value & 0xFFFF) / 65536.0;
}

// A 32-bit value kept in a radio block as two 16-bit words, high word first.
quint32 wordPair(const quint16 *words)
{
    // For example, words {0x0001, 0x0002} give 65538.
    return quint32(words[0]) << 16 | words[1];
}

QString volts(quint16 raw)
{
    // The raw word scaled to a reading with four decimals: raw 2048 gives "11.1692".
    return QString::number(raw * 3.3 * (1.0 / 4096) * 6.76923076923077, 'f', 4);
}

QString hex(quint16 value)
{
    // Only the digits are uppercased, and the prefix stays "0x": 0xab gives "0x00AB".
    return QStringLiteral("0x") + QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

// The error and overrun counters of one processor, added up without wrapping.
quint64 errorSum(const TReportCpu &cpu)
{
    // ovrEth is not part of this sum; generalErrors() shows it on its own row.
    return quint64(cpu.errEth) + cpu.errIp + cpu.errUdp + cpu.errLink + cpu.errCrc + cpu.overrun;
}

// A runTime of 0 shows 0. Otherwise the idle cycles are taken off the frequency, and the
// percentage is clamped to 0..100, so an idle count worth more than the frequency shows 0, not a
// negative value.
int load(const TReportCpu &cpu, qint64 frequency, qint64 cyclesPerPass)
{
    if (cpu.runTime == 0)
        return 0;
    // A 64-bit product: an idle count beyond the processor's frequency must not wrap into a plausible load.
    const double percent = double(frequency - qint64(cpu.idleCount) * cyclesPerPass) / double(frequency) * 100;
    return int(std::clamp(percent, 0.0, 100.0));
}

QString onOff(bool on)
{
    return on ? QStringLiteral("Включено") : QStringLiteral("Отключено");
}

// A watched pin of a simple radio: the low-level bit wins over the high-level bit.
QString pinLevel(quint16 high, quint16 low, int pin)
{
    if (low >> pin & 1)
        return QStringLiteral("Низкий");
    if (high >> pin & 1)
        return QStringLiteral("Высокий");
    return QStringLiteral("Отключен");
}

// Each processor has its own run time and load bar. The traffic totals add the DSP and MCU
// counters in 64 bits and print them with six significant digits.
void generalSystem(Builder &b, const TReport &report)
{
    const TReportCpu &dsp = report.dsp;
    const TReportCpu &mcu = report.mcu;
    const int dspLoad = ReportText::dspLoad(dsp);
    const int mcuLoad = ReportText::mcuLoad(mcu);
    b.heading(QStringLiteral("Процессор DSP"));
    b.text(QStringLiteral("Время работы, сек.:"), QStringLiteral("sDspTime"), decimal(dsp.runTime));
    b.bar(QStringLiteral("Загрузка процессора,%:"), QStringLiteral("barDsp"), dspLoad, 100,
          QString::number(dspLoad) + u'%');
    b.heading(QStringLiteral("Процессор MCU"));
    b.text(QStringLiteral("Время работы, сек.:"), QStringLiteral("sMcuTime"), decimal(mcu.runTime));
    b.bar(QStringLiteral("Загрузка процессора,%:"), QStringLiteral("barMcu"), mcuLoad, 100,
          QString::number(mcuLoad) + u'%');

    // Twelve 32-bit counters added in 64 bits, so the total cannot wrap.
    const quint64 errors = errorSum(dsp) + errorSum(mcu);
    b.heading(QStringLiteral("Общие параметры работы"));
    b.text(QStringLiteral("Количество отправленных пакетов:"), QStringLiteral("sNumTx"),
           g6(sum(dsp.txPackets, mcu.txPackets)));
    b.text(QStringLiteral("Объем отправленных пакетов, байт:"), QStringLiteral("sSizeTx"),
           g6(sum(dsp.txBytes, mcu.txBytes)));
    b.text(QStringLiteral("Количество принятых пакетов:"), QStringLiteral("sNumRx"),
           g6(sum(dsp.rxPackets, mcu.rxPackets)));
    b.text(QStringLiteral("Объем принятых пакетов, байт:"), QStringLiteral("sSizeRx"),
           g6(sum(dsp.rxBytes, mcu.rxBytes)));
    b.text(QStringLiteral("Количество ошибок:"), QStringLiteral("sErr"), g6(errors));
}

// Flags bit 0 means the link is up, bit 1 selects 100BASE-TX over 10BASE-T, and bit 2 full duplex
// over half. While the link is down, speed and mode show "-" whatever bits 1 and 2 hold.
void generalEthernet(Builder &b, const TReportEth &eth)
{
    const bool up = eth.flags & 1;
    const QString none = QStringLiteral("-");
    b.heading(QStringLiteral("Интерфейс"));
    b.text(QStringLiteral("Состояние:"), QStringLiteral("sState"),
           up ? QStringLiteral("Включен") : QStringLiteral("Отключен"));
    b.text(QStringLiteral("Скорость передачи:"), QStringLiteral("sSpeed"),
           !up ? none : (eth.flags & 2 ? QStringLiteral("100BASE-TX") : QStringLiteral("10BASE-T")));
    b.text(QStringLiteral("Режим работы:"), QStringLiteral("sMode"),
           !up ? none : (eth.flags & 4 ? QStringLiteral("Full duplex") : QStringLiteral("Half duplex")));
    b.heading(QStringLiteral("Счетчики TX кадров"));
    b.text(QStringLiteral("Количество кадров после коллизии:"), QStringLiteral("sTxSC"), decimal(eth.txOneCollision));
    b.text(QStringLiteral("Количество кадров после коллизий:"), QStringLiteral("sTxMC"), decimal(eth.txMultiCollision));
    b.text(QStringLiteral("Количество Tx кадров:"), QStringLiteral("sTxN"), decimal(eth.txFrames));
    b.heading(QStringLiteral("Счетчики RX кадров"));
    b.text(QStringLiteral("Количество ошибок CRC:"), QStringLiteral("sRxCE"), decimal(eth.rxCrcErrors));
    b.text(QStringLiteral("Количество ошибок выравнивания:"), QStringLiteral("sRxAE"), decimal(eth.rxAlignErrors));
    b.text(QStringLiteral("Количество кадров без ошибок:"), QStringLiteral("sRxN"), decimal(eth.rxFrames));
}

// The Ethernet protocol errors add both processors' counters. The DSP-MCU rows keep each side
// apart, and the Ethernet overload row comes from the MCU block only.
void generalErrors(Builder &b, const TReport &report)
{
    const TReportCpu &dsp = report.dsp;
    const TReportCpu &mcu = report.mcu;
    b.heading(QStringLiteral("Интерфейс Ethernet"));
    b.text(QStringLiteral("Ethernet, перегрузка"), QStringLiteral("sOvrEth"), decimal(mcu.ovrEth));
    // "Ehernet" is the window's own spelling.
    b.text(QStringLiteral("Ошибки Ehernet:"), QStringLiteral("sErrMac"), g6(sum(dsp.errEth, mcu.errEth)));
    b.text(QStringLiteral("Ошибки IP протокола:"), QStringLiteral("sErrIp"), g6(sum(dsp.errIp, mcu.errIp)));
    b.text(QStringLiteral("Ошибки UDP протокола:"), QStringLiteral("sErrUdp"), g6(sum(dsp.errUdp, mcu.errUdp)));
    b.text(QStringLiteral("Ошибки LINK протокола:"), QStringLiteral("sErrLink"), g6(sum(dsp.errLink, mcu.errLink)));
    b.heading(QStringLiteral("Интерфейс DSP-MCU"));
    b.text(QStringLiteral("DSP, ошибки CRC:"), QStringLiteral("sErrDsp"), decimal(dsp.errCrc));
    b.text(QStringLiteral("DSP->MCU, перегрузка"), QStringLiteral("sOvrDsp"), decimal(dsp.overrun));
    b.text(QStringLiteral("MCU, ошибки CRC:"), QStringLiteral("sErrMcu"), decimal(mcu.errCrc));
    b.text(QStringLiteral("MCU->DSP, перегрузка"), QStringLiteral("sOvrMcu"), decimal(mcu.overrun));
}

// Word 0 gives the PTT lamps per IP channel. In word 1, bit 2 is the PTT input and bit 0 the
// microphone supply.
void ltSimplePage(Builder &b, const quint16 *page)
{
    b.lamps(QStringLiteral("Состояние РТТ по IP каналам:"), QStringLiteral("gvLtSmPtt"), page[0]);
    b.text(QStringLiteral("Вход РТТ, контакт 2:"), QStringLiteral("LtSmPtt"), onOff(page[1] & 4));
    b.text(QStringLiteral("Питание микрофона, контакт 8:"), QStringLiteral("LtSmBat"), onOff(page[1] & 1));
}

// Words 0–1 and 2–3 hold 32-bit counters, high word first, and word 4 the events shown in hex.
// Word 5 is not shown. The low bytes of words 6 and 7 light the BAT and VDD lamps.
void ltGmPage(Builder &b, const quint16 *page)
{
    b.heading(QStringLiteral("Шина BUS+"));
    b.text(QStringLiteral("Количество ошибок при приеме:"), QStringLiteral("LtGmErr"), decimal(wordPair(page)));
    b.text(QStringLiteral("Количество повторных передач:"), QStringLiteral("LtGmRep"), decimal(wordPair(page + 2)));
    b.text(QStringLiteral("Управляющие события:"), QStringLiteral("LtGmFlg"), hex(page[4]));
    b.heading(QStringLiteral("Состояние линий по IP каналам"));
    b.lamps(QStringLiteral("Линия питания BAT:"), QStringLiteral("gvLtGmBat"), page[6]);
    b.lamps(QStringLiteral("Линия питания VDD:"), QStringLiteral("gvLtGmVdd"), page[7]);
}

// index only picks the connector labels. The PTT lamps are added before the connector heading, so
// they stay under the heading already in force, which radio() leaves empty.
void ntSimplePage(Builder &b, const quint16 *page, int index)
{
    const ReportText::Connector connector = ReportText::connector(index);
    b.lamps(QStringLiteral("Управление РТТ по IP каналам:"), QStringLiteral("gvNtSmPtt"), page[2]);
    b.heading(connector.heading);
    // Pin n reads bit n of the high-level word 3 and of the low-level word 4, with the low level
    // winning.
    for (int pin = 0; pin < 3; ++pin)
        b.text(connector.pins[pin], QStringLiteral("NtSmPin_%1").arg(pin), pinLevel(page[3], page[4], pin));
    // Word 0 is the supply pin, shown on the last voltage row; word 1 the other measured pin, on the first.
    b.text(connector.firstVoltage, QStringLiteral("NtSmVdd"), volts(page[1]));
    b.text(connector.lastVoltage, QStringLiteral("NtSmBat"), volts(page[0]));
}

// Words 0 and 1 are voltages. Words 2–3 and 4–5 hold 32-bit counters, and word 6 the events. In
// word 7, bit 0 switches BAT and bit 1 switches VDD.
void ntGmPage(Builder &b, const quint16 *page)
{
    b.heading(QStringLiteral("Шина BUS+"));
    b.text(QStringLiteral("Количество ошибок при приеме:"), QStringLiteral("NtGmErr"), decimal(wordPair(page + 2)));
    b.text(QStringLiteral("Количество повторных передач:"), QStringLiteral("NtGmRep"), decimal(wordPair(page + 4)));
    b.text(QStringLiteral("Управляющие события:"), QStringLiteral("NtGmFlg"), hex(page[6]));
    b.heading(QStringLiteral("Состояние линий"));
    b.text(QStringLiteral("Напряжение питания BAT, В:"), QStringLiteral("NtGmABat"), volts(page[0]));
    b.text(QStringLiteral("Напряжение питания VDD, В:"), QStringLiteral("NtGmAVdd"), volts(page[1]));
    b.text(QStringLiteral("Линия питания BAT:"), QStringLiteral("NtGmBat"),
           page[7] & 1 ? QStringLiteral("Вкл.") : QStringLiteral("Выкл."));
    b.text(QStringLiteral("Линия питания VDD:"), QStringLiteral("NtGmVdd"),
           page[7] & 2 ? QStringLiteral("Вкл.") : QStringLiteral("Выкл."));
}
} // namespace

// A kind outside the three cases gives empty figures.
ReportText::Figures ReportText::figures(const TReport &report, ReportKind kind, int index)
{
    switch (kind) {
    case ReportKind::General:
        return general(report);
    case ReportKind::Channel:
        return channel(report, index);
    case ReportKind::Radio:
        return radio(report, index);
    }
    return {};
}

// The three sections run in the window's top-to-bottom order, because the row order is the call
// order.
ReportText::Figures ReportText::general(const TReport &report)
{
    Builder b;
    generalSystem(b, report);
    generalEthernet(b, report.eth);
    generalErrors(b, report);
    return b.figures;
}

// index selects one of 8 IP channels: l holds its link counters and d its decoder words.
ReportText::Figures ReportText::channel(const TReport &report, int index)
{
    Builder b;
    if (index < 0 || index >= 8)
        return b.figures;
    const quint32 *l = report.link[index].word;
    const quint32 *d = report.dec[index].word;

    b.heading(QStringLiteral("Параметры канала"));
    b.text(QStringLiteral("Счетчик соединений:"), QStringLiteral("sConCnt"), decimal(l[0]));
    // The "c" of "c ошибками" is the Latin letter in the window's own text.
    b.text(QStringLiteral("Количество пакетов c ошибками:"), QStringLiteral("sErrCnt"), decimal(l[1]));
    b.text(QStringLiteral("Среднее время задержки, сек.:"), QStringLiteral("sLinkDelay"),
           QString::number(fixed(l[2]), 'f', 4));
    b.heading(QStringLiteral("Параметры передачи"));
    b.text(QStringLiteral("Количество отправленных пакетов:"), QStringLiteral("sTxdCnt"), decimal(l[3]));
    b.text(QStringLiteral("Объем отправленных пакетов, байт:"), QStringLiteral("sTxdSize"), decimal(l[4]));
    // A bar with no range turns into a busy animation, and one whose value lies outside its
    // range keeps showing the previous value: the range is at least 1 and holds the value.
    const int windowSize = int(std::clamp<quint32>(l[15], 1, std::numeric_limits<int>::max()));
    // The load is capped at the range, and the caption shows both raw words. For example, l[14] =
    // 12 and l[15] = 0 give range 1, value 1 and text "12 / 0".
    const int windowLoad = int(std::min<quint32>(l[14], quint32(windowSize)));
    b.bar(QStringLiteral("Буфер не подтвержденных  пакетов:"), QStringLiteral("barWinLoad"), windowLoad, windowSize,
          decimal(l[14]) + QStringLiteral(" / ") + decimal(l[15]));
    b.text(QStringLiteral("Количество повторных передач пакетов:"), QStringLiteral("sTxdRep"), decimal(l[5]));
    b.text(QStringLiteral("Таймер повторной передачи пакета, сек.:"), QStringLiteral("sTxdTmr"),
           QString::number(l[6] * TickSeconds, 'f', 4));
    b.heading(QStringLiteral("Параметры приема"));
    b.text(QStringLiteral("Количество принятых пакетов:"), QStringLiteral("sRxdCnt"), decimal(l[7]));
    b.text(QStringLiteral("Объем принятых пакетов, байт:"), QStringLiteral("sRxdSize"), decimal(l[8]));

    b.heading(QStringLiteral("Параметры енкодера"));
    b.text(QStringLiteral("Количество отправленных пакетов:"), QStringLiteral("sTxvCnt"), decimal(l[9]));
    b.text(QStringLiteral("Объем отправленных пакетов, байт:"), QStringLiteral("sTxvSize"), decimal(l[10]));
    b.heading(QStringLiteral("Параметры буфера декодера"));
    b.text(QStringLiteral("Количество принятых пакетов:"), QStringLiteral("sRxvCnt"), decimal(l[11]));
    b.text(QStringLiteral("Объем принятых пакетов, байт:"), QStringLiteral("sRxvSize"), decimal(l[12]));
    b.text(QStringLiteral("Количество потерянных пакетов:"), QStringLiteral("sLostCnt"), decimal(l[13]));
    b.text(QStringLiteral("Джиттер пакетов, мсек.:"), QStringLiteral("sJTime"),
           QString::number(fixed(d[0]) * 1000, 'f', 2));
    b.text(QStringLiteral("Средняя загрузка буфера, мсек.:"), QStringLiteral("sJBufTime"),
           QString::number(fixed(d[1]) * 1000, 'f', 2));
    b.heading(QStringLiteral("Параметры декодера"));
    b.text(QStringLiteral("Количество декодированных кадров:"), QStringLiteral("sBCallCnt"), decimal(d[2]));
    b.text(QStringLiteral("Количество потерянных кадров:"), QStringLiteral("sBLackCnt"), decimal(d[3]));
    // No decoded frames show 0% instead of dividing by zero. 3 lost of 1000 decoded show 0.3000.
    const double loss = d[2] == 0 ? 0 : double(d[3]) / d[2] * 100;
    b.text(QStringLiteral("Среднее значение потерь кадров, %.:"), QStringLiteral("sPerLost"),
           QString::number(loss, 'f', 4));
    return b.figures;
}

// index is 0 or 1. Word 0 chooses the mode: 0 is simple, 1 is GM, and anything above 1 shows the
// interface as switched off.
ReportText::Figures ReportText::radio(const TReport &report, int index)
{
    Builder b;
    if (index < 0 || index >= 2)
        return b.figures;
    const TReportRadio &radio = report.radio[index];
    const quint16 type = radio.word[0];
    const QString typeLabel = QStringLiteral("Режим интерфейса:");
    if (type > 1) {
        // Nothing else is shown: the connection lamps keep what they showed last.
        b.text(typeLabel, QStringLiteral("Type"), QStringLiteral("Отключен"));
        // The window switches to the page named here.
        b.figures.page = QStringLiteral("pageOff");
        return b.figures;
    }
    const bool simple = type == 0;
    // The "х" of "1хN" is the Cyrillic letter here, unlike "1x1".
    b.text(typeLabel, QStringLiteral("Type"),
           simple ? QStringLiteral("Простой 1хN") : QStringLiteral("MOTOROLA GM 1x1"));
    b.lamps(QStringLiteral("Подключение к IP каналам"), QStringLiteral("gvIp"), radio.word[1]);

    // The controller's own model decides the page, whatever configuration is open.
    const bool nt = ControllerModel::isNT(report.ident[0]);
    // The page words start after the mode word and the connection lamps word.
    const quint16 *page = radio.word + 2;
    // Four pages come from two choices: the controller's model (LT or NT) and the interface mode.
    if (!nt && simple) {
        ltSimplePage(b, page);
        b.figures.page = QStringLiteral("pageLtSm");
    } else if (!nt) {
        ltGmPage(b, page);
        b.figures.page = QStringLiteral("pageLtGm");
    } else if (simple) {
        ntSimplePage(b, page, index);
        b.figures.page = QStringLiteral("pageNtSm");
    } else {
        ntGmPage(b, page);
        b.figures.page = QStringLiteral("pageNtGm");
    }
    return b.figures;
}

// Index 1 gets the ACCESSORY connector's labels, and any other index gets the RADIO connector's.
ReportText::Connector ReportText::connector(int index)
{
    if (index == 1) {
        return {QStringLiteral("Состояние линий разъема ACCESSORY"),
                {QStringLiteral("Контакт 2:"), QStringLiteral("Контакт 3:"), QStringLiteral("Контакт 4:")},
                QStringLiteral("Контакт 2, напряжение, В:"),
                QStringLiteral("Контакт 1, напряжение, В:")};
    }
    return {QStringLiteral("Состояние линий разъема RADIO"),
            {QStringLiteral("Контакт 2:"), QStringLiteral("Контакт 6:"), QStringLiteral("Контакт 7:")},
            QStringLiteral("Контакт 7, напряжение, В:"),
            QStringLiteral("Контакт 8, напряжение, В:")};
}

// Public so that other views can show the same load as the general window.
int ReportText::dspLoad(const TReportCpu &cpu)
{
    return load(cpu, DspFrequency, DspCyclesPerIdlePass);
}

int ReportText::mcuLoad(const TReportCpu &cpu)
{
    return load(cpu, McuFrequency, McuCyclesPerIdlePass);
}

// A heading is printed each time it differs from the field before, so a heading that comes back
// after another is printed again. An empty heading prints nothing and leaves its rows unindented.
QStringList ReportText::lines(const Figures &figures)
{
    QStringList lines;
    QString heading;
    for (const Field &field : figures.fields) {
        if (field.heading != heading) {
            heading = field.heading;
            if (!heading.isEmpty())
                lines << heading;
        }
        const QString indent = heading.isEmpty() ? QString() : QStringLiteral("  ");
        // Labels that already end in ':' get only a space. Others get ": ", so "Ethernet,
        // перегрузка" with text 5 prints as "Ethernet, перегрузка: 5".
        const QString separator = field.label.endsWith(u':') ? QStringLiteral(" ") : QStringLiteral(": ");
        lines << indent + field.label + separator + field.text;
    }
    return lines;
}
