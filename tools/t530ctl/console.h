#pragma once

#include <QString>

// The program's two output streams. Results go to standard output; log lines, progress and the
// closing message go to standard error. Progress is a bar redrawn in place when standard error is
// a terminal, and plain percentage lines (every tenth) when it is a file or a pipe.
class Console
{
public:
    Console();

    // One result line on standard output.
    void print(const QString &line);
    // Why a result line could not be written (a full disk, a closed pipe); empty while all went out.
    QString outputError() const { return outputFailure; }
    // One device-link log line, stamped as the terminal's log pane stamps it.
    void log(const QString &text);
    // The program's own line on standard error.
    void note(const QString &text);
    // A question on standard error, the answer to be typed on the same line.
    void ask(const QString &text);

    void progress(const QString &phase, quint32 done, quint32 total);
    // Ends the bar's line, so later output starts on a line of its own.
    void endProgress();

private:
    static constexpr int BarWidth = 40;

    void drawBar();
    void clearBar();
    void writeError(const QString &text);

    bool terminal;
    QString phase;
    quint32 done = 0;
    quint32 total = 0;
    int lastDecile = -1;
    bool barShown = false;
    QString outputFailure;
};
