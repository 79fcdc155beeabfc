/*
 * Each controller becomes five text cells. A first pass finds the widest cell of every column, and
 * a second pass pads each cell to that width and appends the state text when there is one. The
 * JSON form gives each field as its own value, with null for fields that were not read.
 */
#include "controllertable.h"

#include <QJsonObject>
#include <algorithm>
#include <array>

namespace {
constexpr int Columns = 5;

std::array<QString, Columns> cells(const ControllerInfo &info)
{
    // An unread field shows as "-", so the row keeps its columns; the port is always shown as it
    // is.
    auto shown = [](const QString &text) { return text.isEmpty() ? QStringLiteral("-") : text; };
    return {info.port, shown(info.model()), shown(info.version()), shown(info.processorSerial()),
            shown(info.serialNumberText())};
}
} // namespace

QString ControllerTable::stateText(ControllerInfo::State state)
{
    // Ready and Connected fall through to the empty string, so lines() appends nothing for a
    // controller that answered.
    switch (state) {
    case ControllerInfo::State::Ready:
    case ControllerInfo::State::Connected:
        break;
    case ControllerInfo::State::Busy:
        return QStringLiteral("in use by another program");
    case ControllerInfo::State::NoAccess:
        return QStringLiteral("no access: install the udev rule 60-t530-terminal.rules and plug it in again");
    case ControllerInfo::State::Silent:
        return QStringLiteral("does not answer as a T-530 controller");
    case ControllerInfo::State::Unasked:
        return QStringLiteral("not asked");
    }
    return {};
}

QString ControllerTable::stateName(ControllerInfo::State state)
{
    switch (state) {
    case ControllerInfo::State::Ready:
        return QStringLiteral("ready");
    case ControllerInfo::State::Connected:
        return QStringLiteral("connected");
    case ControllerInfo::State::Busy:
        return QStringLiteral("busy");
    case ControllerInfo::State::NoAccess:
        return QStringLiteral("no-access");
    case ControllerInfo::State::Silent:
        return QStringLiteral("no-answer");
    case ControllerInfo::State::Unasked:
        return QStringLiteral("not-asked");
    }
    return {};
}

QStringList ControllerTable::lines(const QList<ControllerInfo> &controllers)
{
    // Widths are settled over all rows before any row is built. For example, ports "/dev/a" and
    // "/dev/bbb" give that column a width of 8.
    std::array<qsizetype, Columns> widths{};
    for (const ControllerInfo &info : controllers) {
        const auto row = cells(info);
        for (int c = 0; c < Columns; ++c)
            widths[c] = std::max(widths[c], row[c].size());
    }
    QStringList result;
    for (const ControllerInfo &info : controllers) {
        const auto row = cells(info);
        QString line;
        for (int c = 0; c < Columns; ++c)
            line += (c == 0 ? QString() : QStringLiteral("  ")) + row[c].leftJustified(widths[c]);
        const QString state = stateText(info.state);
        if (!state.isEmpty())
            line += QStringLiteral("  ") + state;
        // Trimming removes the last column's padding when no state text follows it.
        result << line.trimmed();
    }
    return result;
}

QJsonArray ControllerTable::json(const QList<ControllerInfo> &controllers)
{
    QJsonArray result;
    for (const ControllerInfo &info : controllers) {
        QJsonObject entry{{"port", info.port}, {"state", stateName(info.state)}};
        // Model, version and processor serial are null unless the controller was identified. The
        // serial number depends only on whether that value is present.
        const bool known = info.identified;
        entry.insert("model", known ? QJsonValue(info.model()) : QJsonValue());
        entry.insert("version", known ? QJsonValue(info.version()) : QJsonValue());
        entry.insert("processorSerial", known ? QJsonValue(info.processorSerial()) : QJsonValue());
        entry.insert("serialNumber", info.serialNumber ? QJsonValue(int(*info.serialNumber)) : QJsonValue());
        result.append(entry);
    }
    return result;
}
