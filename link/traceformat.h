#pragma once

#include <QByteArray>
#include <QString>

// The text of a trace line, shared by the trace window, its log and t530ctl.
// A record is what the controller hands over for one frame: two bytes of
// trace channel number (big-endian), then the frame's bytes as they came.
class TraceFormat
{
public:
    static constexpr int Channels = 4;
    static constexpr int HeadSize = 2;
    // Channel number of a record too short to carry one.
    static constexpr int NoChannel = -1;

    // The channel a record names, NoChannel when fewer than two bytes came.
    static int channel(const quint8 *record, int count);
    static bool isTraced(int channel) { return channel >= 0 && channel < Channels; }

    // "09:05:03-> " for a time of day in milliseconds since midnight.
    static void appendStamp(QByteArray &out, int msecsOfDay);
    // "Bus+ RxD=>0x01; 0xA0; " for a traced channel, "ошибка канала=7" for any other.
    static void appendText(QByteArray &out, const quint8 *record, int count);
    // Stamp and text together, UTF-8, without a line end.
    static void appendLine(QByteArray &out, int msecsOfDay, const quint8 *record, int count);
    static QString line(int msecsOfDay, const quint8 *record, int count);
    // Length in characters of the line appendLine writes, without building it.
    static int lineLength(const quint8 *record, int count);
};
