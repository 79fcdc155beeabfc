/*
 * Results go to standard output, and the first failed write is remembered while all later results
 * are dropped. Notes and log lines go to standard error: the progress bar is erased first and
 * redrawn afterwards, so a message never lands in the middle of it. On a terminal, progress()
 * redraws the bar in place; otherwise it writes a line only when the percentage reaches a new
 * tenth. A change of phase ends the previous bar's line.
 */
#include "console.h"

#include <QTime>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
int percentOf(quint32 done, quint32 total)
{
    // A zero total counts as finished. The 64-bit product cannot overflow, and a done above total
    // is capped at 100; for example, 3 of 7 gives 300 / 7 = 42.
    return total == 0 ? 100 : int(std::min<quint64>(100, quint64(done) * 100 / total));
}
} // namespace

Console::Console() : terminal(isatty(STDERR_FILENO) == 1) {}

void Console::print(const QString &line)
{
    // Once a write has failed, later results are dropped, so the reported error is the first one.
    if (!outputFailure.isEmpty())
        return;
    if (std::fputs(qUtf8Printable(line + u'\n'), stdout) < 0 || std::fflush(stdout) != 0) {
        outputFailure = QString::fromLocal8Bit(std::strerror(errno));
        std::clearerr(stdout);
    }
}

void Console::log(const QString &text)
{
    note(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral("-> ") + text);
}

void Console::note(const QString &text)
{
    clearBar();
    writeError(text + u'\n');
    drawBar();
}

void Console::ask(const QString &text)
{
    writeError(text);
}

void Console::progress(const QString &newPhase, quint32 newDone, quint32 newTotal)
{
    // A new phase closes the old bar's line and resets the decile, so the new phase's first report
    // is always written.
    if (newPhase != phase) {
        endProgress();
        phase = newPhase;
        lastDecile = -1;
    }
    done = newDone;
    total = newTotal;
    if (terminal) {
        barShown = true;
        drawBar();
        return;
    }
    const int percent = percentOf(done, total);
    // For example, 5% and 9% share decile 0 and only the first is written; 100% is decile 10 and
    // is written once.
    if (percent / 10 == lastDecile)
        return;
    lastDecile = percent / 10;
    writeError(QStringLiteral("%1: %2% (%3/%4 bytes)\n").arg(phase).arg(percent).arg(done).arg(total));
}

void Console::endProgress()
{
    if (barShown)
        writeError(QStringLiteral("\n"));
    barShown = false;
    phase.clear();
}

void Console::drawBar()
{
    if (!barShown)
        return;
    const int percent = percentOf(done, total);
    // For example, 42% fills 42 * 40 / 100 = 16 cells with '#' and leaves 24 as '.'.
    const int filled = percent * BarWidth / 100;
    // The leading carriage return makes each draw overwrite the last; the negative width
    // left-aligns the phase in six columns.
    writeError(QStringLiteral("\r%1 [%2%3] %4% %5/%6 bytes")
                   .arg(phase, -6)
                   .arg(QString(filled, u'#'), QString(BarWidth - filled, u'.'))
                   .arg(percent, 3)
                   .arg(done)
                   .arg(total));
}

void Console::clearBar()
{
    // Carriage return, then erase to the end of the line.
    if (barShown)
        writeError(QStringLiteral("\r\x1b[K"));
}

void Console::writeError(const QString &text)
{
    std::fputs(qUtf8Printable(text), stderr);
    std::fflush(stderr);
}
