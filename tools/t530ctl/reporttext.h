#pragma once

#include <QStringList>

struct TReport;

// The counters of a report as the statistics windows decode them, one "name: value" line each.
class ReportText
{
public:
    static QStringList general(const TReport &report);
    static QStringList channel(const TReport &report, int index);
    static QStringList radio(const TReport &report, int index);
};
