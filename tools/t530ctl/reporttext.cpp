/*
 * Turns a controller report into "name: value" lines: general covers both processors and the
 * Ethernet port, channel covers one link with its decoder, and radio covers one radio. Small
 * helpers build each line, read 16.16 fixed-point words and work out a processor's load from its
 * idle passes.
 */
#include "reporttext.h"

#include "treport.h"

#include <algorithm>

namespace {
QString line(const QString &name, const QString &value)
{
    return name + QStringLiteral(": ") + value;
}

QString line(const QString &name, quint32 value)
{
    // Counters print as plain decimal numbers.
    return line(name, QString::number(value));
}

// A 16.16 fixed-point value.
double fixed(quint32 value)
{
    // The high half is the whole part and the low half counts steps of 1/65536: 0x00018000 gives 1
    // + 32768 / 65536 = 1.5.
    return (value >> 16) + (value & 0xFFFF) / 65536.0;
}

// The processor's load in percent, from its idle-loop passes per second.
int load(const TReportCpu &cpu, double cycles, quint32 cyclesPerPass)
{
    // A report with no run time shows a load of 0 rather than one worked out from its counters.
    if (cpu.runTime == 0)
        return 0;
    // The idle passes times their cost are the idle cycles: 1,000,000 passes at 29 cycles out of
    // 96,000,000 give (96 − 29) / 96 × 100 = 69.8, shown as 69; more idle cycles than cycles
    // clamps to 0.
    const double percent = (cycles - quint32(cpu.idleCount * cyclesPerPass)) / cycles * 100;
    return std::clamp(int(percent), 0, 100);
}

QStringList cpuLines(const QString &prefix, const TReportCpu &cpu, int loadPercent)
{
    return {
        line(prefix + "runTime", cpu.runTime),     line(prefix + "load", QString::number(loadPercent)),
        line(prefix + "idleCount", cpu.idleCount), line(prefix + "errEth", cpu.errEth),
        line(prefix + "errIp", cpu.errIp),         line(prefix + "errUdp", cpu.errUdp),
        line(prefix + "errLink", cpu.errLink),     line(prefix + "errCrc", cpu.errCrc),
        line(prefix + "overrun", cpu.overrun),     line(prefix + "ovrEth", cpu.ovrEth),
        line(prefix + "txPackets", cpu.txPackets), line(prefix + "txBytes", cpu.txBytes),
        line(prefix + "rxPackets", cpu.rxPackets), line(prefix + "rxBytes", cpu.rxBytes),
    };
}

// Names for the sixteen words of a link, in the order of link.word.
const char *const LinkNames[16] = {
    "connections",          "errorPackets",     "averageDelay",    "controlPacketsSent",
    "controlBytesSent",     "retransmissions",  "retransmitTimer", "controlPacketsReceived",
    "controlBytesReceived", "audioPacketsSent", "audioBytesSent",  "audioPacketsReceived",
    "audioBytesReceived",   "audioPacketsLost", "windowLoad",      "windowSize",
};
} // namespace

QStringList ReportText::general(const TReport &report)
{
    // The DSP and MCU loads use their own cycles per second and cycles per idle pass.
    QStringList lines = cpuLines(QStringLiteral("dsp."), report.dsp, load(report.dsp, 96'000'000, 29));
    lines << cpuLines(QStringLiteral("mcu."), report.mcu, load(report.mcu, 120'000'000, 15));
    const TReportEth &eth = report.eth;
    // Bit 0 of flags is the link; bits 1 and 2, speed and duplex, are read only when it is up,
    // else both show "-": flags 5 gives up, 10BASE-T, Full duplex.
    const bool up = eth.flags & 1;
    lines << line(QStringLiteral("eth.link"), up ? QStringLiteral("up") : QStringLiteral("down"))
          << line(QStringLiteral("eth.speed"),
                  !up ? QStringLiteral("-")
                      : (eth.flags & 2 ? QStringLiteral("100BASE-TX") : QStringLiteral("10BASE-T")))
          << line(QStringLiteral("eth.mode"),
                  !up ? QStringLiteral("-")
                      : (eth.flags & 4 ? QStringLiteral("Full duplex") : QStringLiteral("Half duplex")))
          << line(QStringLiteral("eth.txOneCollision"), eth.txOneCollision)
          << line(QStringLiteral("eth.txMultiCollision"), eth.txMultiCollision)
          << line(QStringLiteral("eth.txFrames"), eth.txFrames)
          << line(QStringLiteral("eth.rxCrcErrors"), eth.rxCrcErrors)
          << line(QStringLiteral("eth.rxAlignErrors"), eth.rxAlignErrors)
          << line(QStringLiteral("eth.rxFrames"), eth.rxFrames);
    return lines;
}

QStringList ReportText::channel(const TReport &report, int index)
{
    const TReportLink &link = report.link[index];
    QStringList lines;
    for (int n = 0; n < 16; ++n) {
        const QString name = QStringLiteral("channel.") + QLatin1String(LinkNames[n]);
        // Word 2 is 16.16 fixed-point and word 6 is scaled by 31.25 / 1000, so 32 gives 1.0000;
        // the rest are plain counters.
        if (n == 2)
            lines << line(name, QString::number(fixed(link.word[n]), 'f', 4));
        else if (n == 6)
            lines << line(name, QString::number(link.word[n] * 31.25 / 1000, 'f', 4));
        else
            lines << line(name, link.word[n]);
    }
    const TReportDec &dec = report.dec[index];
    // With no decoded frames the loss shows 0 instead of dividing by zero; 5 lost of 1000 decoded
    // gives 0.5000.
    const double loss = dec.word[2] == 0 ? 0 : double(dec.word[3]) / dec.word[2] * 100;
    lines << line(QStringLiteral("decoder.jitterMs"), QString::number(fixed(dec.word[0]) * 1000, 'f', 2))
          << line(QStringLiteral("decoder.bufferFillMs"), QString::number(fixed(dec.word[1]) * 1000, 'f', 2))
          << line(QStringLiteral("decoder.decodedFrames"), dec.word[2])
          << line(QStringLiteral("decoder.lostFrames"), dec.word[3])
          << line(QStringLiteral("decoder.lossPercent"), QString::number(loss, 'f', 4));
    return lines;
}

QStringList ReportText::radio(const TReport &report, int index)
{
    const TReportRadio &radio = report.radio[index];
    QString type;
    // Only types 0 and 1 have names; any other value is shown with "(off)".
    switch (radio.word[0]) {
    case 0:
        type = QStringLiteral("0 (simple 1xN)");
        break;
    case 1:
        type = QStringLiteral("1 (MOTOROLA GM 1x1)");
        break;
    default:
        type = QString::number(radio.word[0]) + QStringLiteral(" (off)");
        break;
    }
    QStringList words;
    for (const quint16 word : radio.word)
        words << QStringLiteral("0x") + QStringLiteral("%1").arg(word, 4, 16, QLatin1Char('0')).toUpper();
    // The channels are the low byte of word 1 in two hex digits, 0x1234 giving 0x34, and every
    // word follows as four upper-case hex digits.
    return {
        line(QStringLiteral("radio.type"), type),
        line(QStringLiteral("radio.channels"),
             QStringLiteral("0x") + QStringLiteral("%1").arg(radio.word[1] & 0xFF, 2, 16, QLatin1Char('0')).toUpper()),
        line(QStringLiteral("radio.words"), words.join(u' ')),
    };
}
