#pragma once

#include "treport.h"

#include <QList>
#include <QString>
#include <QStringList>

// How the statistics windows show a counters report. Each figure names the
// widget that shows it (by object name), its row label and heading, and its
// text; the windows only put the figures on their widgets, and t530ctl prints
// the same figures, so the terminal and the command line never disagree.
class ReportText
{
public:
    struct Field
    {
        enum Kind { Text, Bar, Lamps };

        Kind kind = Text;
        QString heading;
        QString label;
        QString name;
        // What is shown or printed: the label's text, a bar's value, the numbers of the lit lamps.
        QString text;
        // Bar: value within 0..maximum. Lamps: value holds bits 0..7, lamp n + 1 lit by bit n.
        int value = 0;
        int maximum = 0;
    };

    struct Figures
    {
        QList<Field> fields;
        // The radio window's page (object name); empty for the other windows.
        QString page;
    };

    // Texts of the connector rows of the simple-radio page on a T-530NT: interface 0 is
    // wired to the RADIO connector, interface 1 to the ACCESSORY connector.
    struct Connector
    {
        QString heading;
        QStringList pins;
        QString firstVoltage;
        QString lastVoltage;
    };

    static Figures figures(const TReport &report, ReportKind kind, int index);
    static Figures general(const TReport &report);
    static Figures channel(const TReport &report, int index);
    static Figures radio(const TReport &report, int index);

    static Connector connector(int index);
    // Processor load in percent, 0..100.
    static int dspLoad(const TReportCpu &cpu);
    static int mcuLoad(const TReportCpu &cpu);

    // The figures as lines of text: each heading on its own line, the rows under it indented.
    static QStringList lines(const Figures &figures);
};
