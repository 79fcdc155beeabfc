/*
 * Shows a TraceLines store as a scrolled list, newest line in row 0. It maps rows to serials
 * either by arithmetic from limit() or, with a filter, through the sorted passing deque of
 * matching serials. Additions only mark a refresh as due. On the next FrameClock beat refresh()
 * recomputes the bars, pushes a scrolled view down by the rows that arrived, repaints, and emits
 * countsChanged. Selection is kept as two serials, anchor and cursor, so it stays on the same
 * lines while rows shift. Only rows inside the paint rectangle are formatted, and long lines are
 * cut to the visible columns.
 */
#include "tracepane.h"

#include "steadyscrollbar.h"
#include "traceformat.h"
#include "ttrace.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTime>
#include <algorithm>
#include <cmath>

namespace {
// Pixels of padding left of the text; it is also counted on both sides in the horizontal range.
constexpr int Margin = 4;
// Shown lines are written in pieces of about this size.
constexpr qsizetype WriteChunk = 1 << 20;
// Lines longer than this are hex dumps in plain ASCII: only their visible part is laid out.
constexpr int CutFrom = 512;
} // namespace

TracePane::TracePane(QWidget *parent, int maxLines) : QAbstractScrollArea(parent), store(maxLines)
{
    // Column arithmetic in paintEvent assumes every character has the width of '0', which only a
    // fixed font gives.
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Focus is needed for the Copy and Select All keys handled in keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    // Lines coming on top change the bars' range many times a second; they repaint only when they look different.
    setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical));
    setHorizontalScrollBar(new SteadyScrollBar(Qt::Horizontal));
    viewport()->setCursor(Qt::IBeamCursor);
    // Lines are shown only on this shared beat; scheduleRefresh() asks the clock to run.
    connect(&FrameClock::shared(), &FrameClock::frame, this, &TracePane::onFrame);
    // Sets lineHeight and charWidth before anything divides by them.
    updateMetrics();
}

void TracePane::addFrame(quint32 msecsOfDay, const quint8 *record, int count)
{
    store.addFrame(msecsOfDay, record, count);
    // The filter sees the same clamped length the store keeps, so a live test matches what
    // collect() would decide later.
    noteAdded(shownFilter.isEmpty() || shownFilter.accepts(record, std::clamp(count, 0, TTrace::MaxFrameSize)));
    tellFull();
}

void TracePane::addText(const QString &text)
{
    store.addText(text);
    noteAdded(true);
    tellFull();
}

void TracePane::tellFull()
{
    // Checked after each addition. toldFull is set before addText() so that the notice's own
    // addText() returns here at once. It is reset only by clear().
    if (toldFull || store.linesLetGo() == 0)
        return;
    toldFull = true;
    QByteArray line;
    TraceFormat::appendStamp(line, QTime::currentTime().msecsSinceStartOfDay());
    addText(QString::fromUtf8(line) + tr("окно заполнено, самые старые строки удаляются"));
}

void TracePane::noteAdded(bool passes)
{
    if (!shownFilter.isEmpty()) {
        // The store may have dropped a whole chunk of lines at once, so every passing serial older
        // than the oldest held goes, not just one.
        while (!passing.empty() && passing.front() < store.oldestSerial())
            passing.pop_front();
        if (passes)
            passing.push_back(store.newestSerial());
    }
    // Many additions between beats collapse into one refresh.
    scheduleRefresh();
}

void TracePane::clear()
{
    store.clear();
    toldFull = false;
    passing.clear();
    // Serials keep counting after a clear, so the pause point becomes the current newest serial,
    // not -1.
    shownNewest = pausedAt = store.newestSerial();
    anchor = cursor = -1;
    refreshDue = false;
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    emit countsChanged();
}

void TracePane::setFilter(const TraceFilter &filter)
{
    // An equal filter would rebuild the same passing list and move nothing.
    if (filter == shownFilter)
        return;
    // The view stays at the same place in time: the line that was on top, or the nearest one before it.
    const int top = verticalScrollBar()->value();
    // The top serial is taken under the old filter, before passing is rebuilt. -1 marks an empty
    // view.
    const qint64 topSerial = top < shownCount() ? serialOfRow(top) : -1;
    shownFilter = filter;
    passing.clear();
    if (!shownFilter.isEmpty())
        store.collect(shownFilter, passing);
    // Set to limit() so the next refresh() does not count the re-filtered lines as arrivals and
    // push the view.
    shownNewest = limit();
    updateScrollBars();
    // rowOfSerial gives the row of the nearest passing line at or before the old top. A view at
    // row 0 stays at the newest line.
    verticalScrollBar()->setValue(top == 0 || topSerial < 0 ? 0 : rowOfSerial(topSerial));
    viewport()->update();
    emit countsChanged();
}

void TracePane::setPaused(bool on)
{
    if (on == paused)
        return;
    paused = on;
    // Set on both pause and resume. While paused, limit() stops here; on resume limit() follows
    // the store again, and refresh() shifts a scrolled view by the lines that waited.
    pausedAt = store.newestSerial();
    refresh();
}

int TracePane::shownCount() const
{
    const qint64 newest = limit();
    if (shownFilter.isEmpty())
        return int(std::max<qint64>(newest - store.oldestSerial() + 1, 0));
    // passing is ascending, so upper_bound counts the passing serials at or before limit().
    return int(std::upper_bound(passing.begin(), passing.end(), newest) - passing.begin());
}

int TracePane::waitingCount() const
{
    if (!paused)
        return 0;
    // Lines that came while paused may already have left the store, so the gap is capped at the
    // lines held.
    if (shownFilter.isEmpty())
        return int(std::min<qint64>(store.newestSerial() - pausedAt, store.size()));
    return int(passing.size()) - shownCount();
}

qint64 TracePane::serialOfRow(int row) const
{
    // Example: with limit() 100, row 3 is serial 97.
    if (shownFilter.isEmpty())
        return limit() - row;
    // The newest shown passing serial is at index shownCount() - 1, and rows count back from it.
    return passing[size_t(shownCount() - 1 - row)];
}

int TracePane::rowOfSerial(qint64 serial) const
{
    const int shown = shownCount();
    if (shownFilter.isEmpty())
        return int(std::min<qint64>(limit() - std::min(serial, limit()), shown));
    const auto after = std::upper_bound(passing.begin(), passing.begin() + shown, serial);
    // Example: passing {10, 20, 30}, all shown, serial 25: upper_bound stops at index 2, so the
    // row is 1, which is serial 20.
    return shown - int(after - passing.begin());
}

QString TracePane::lineAt(int row) const
{
    return store.line(serialOfRow(row));
}

QString TracePane::toPlainText() const
{
    return shownCount() == 0 ? QString() : text(serialOfRow(0), store.oldestSerial());
}

bool TracePane::writeShown(const std::function<bool(QByteArrayView)> &write) const
{
    QByteArray out;
    // Rows run from the oldest shown down to row 0, so the writer receives lines oldest first.
    for (int row = shownCount() - 1; row >= 0; --row) {
        store.appendLine(serialOfRow(row), out);
        out.append('\n');
        // Writes whenever the buffer reaches about 1 MiB and once more at row 0. With nothing
        // shown, write is never called and the result is true.
        if (out.size() >= WriteChunk || row == 0) {
            if (!write(out))
                return false;
            out.clear();
        }
    }
    return true;
}

int TracePane::firstVisibleRow() const
{
    return verticalScrollBar()->value();
}

void TracePane::selectAll()
{
    const int shown = shownCount();
    if (shown == 0)
        return;
    // The anchor is the newest shown line and the cursor the oldest, so the selection covers every
    // shown row.
    anchor = serialOfRow(0);
    cursor = serialOfRow(shown - 1);
    viewport()->update();
}

QString TracePane::selectedText() const
{
    if (anchor < 0)
        return {};
    // The selection may name lines past a pause point or lines already let go. Both ends are
    // clamped to what is shown and held.
    const qint64 first = std::min(std::max(anchor, cursor), limit());
    const qint64 last = std::max(std::min(anchor, cursor), store.oldestSerial());
    return text(first, last);
}

QString TracePane::text(qint64 firstSerial, qint64 lastSerial) const
{
    QString out;
    const int shown = shownCount();
    // Rows grow as serials fall, so the walk stops at the first serial older than lastSerial, or
    // at the last shown row.
    for (int row = rowOfSerial(firstSerial); row < shown; ++row) {
        const qint64 serial = serialOfRow(row);
        if (serial < lastSerial)
            break;
        out += store.line(serial) + QLatin1Char('\n');
    }
    return out;
}

void TracePane::scheduleRefresh()
{
    refreshDue = true;
    FrameClock::shared().want(this);
}

void TracePane::onFrame()
{
    // A beat with nothing new lets the clock rest once no one else needs it.
    if (!std::exchange(refreshDue, false)) {
        FrameClock::shared().release(this);
        return;
    }
    refresh();
}

void TracePane::refresh()
{
    // Lines that came on top push the view down, so a user reading older lines keeps them in view.
    const int arrived = rowOfSerial(shownNewest);
    shownNewest = limit();
    QScrollBar *bar = verticalScrollBar();
    const int value = bar->value();
    updateScrollBars();
    // A view at row 0 keeps showing the newest line instead of being pushed.
    if (value > 0)
        bar->setValue(std::min(value + arrived, bar->maximum()));
    viewport()->update();
    emit countsChanged();
}

void TracePane::updateMetrics()
{
    const QFontMetrics metrics(font());
    // Both metrics are floored at 1 because rows and columns are computed by dividing by them.
    lineHeight = std::max(metrics.lineSpacing(), 1);
    charWidth = std::max(metrics.horizontalAdvance(QLatin1Char('0')), 1);
    // The fractional advance keeps the column count from falling short on wide lines, where
    // integer rounding would add up.
    columnWidth = std::max(QFontMetricsF(font()).horizontalAdvance(QLatin1Char('0')), 1.0);
    ascent = metrics.ascent();
}

void TracePane::updateScrollBars()
{
    const int rows = visibleRows();
    // The vertical value is the top row, so its range ends where the oldest line reaches the
    // bottom row.
    setQuietRange(verticalScrollBar(), std::max(shownCount() - rows, 0));
    verticalScrollBar()->setPageStep(rows);
    verticalScrollBar()->setSingleStep(1);
    const int width = viewport()->width();
    // The horizontal range comes from the widest line held since the last clear, not just the
    // shown lines, plus the margin on both sides.
    horizontalScrollBar()->setRange(0, std::max(store.widest() * charWidth + 2 * Margin - width, 0));
    horizontalScrollBar()->setPageStep(width);
    horizontalScrollBar()->setSingleStep(charWidth);
}

// Each new range tells the scroll area to lay out its bars again, and that repaints both bars whole,
// every frame while lines come. A range that still leaves something to scroll, with the value inside
// it, changes neither whether the bar is shown nor where the view is: only the bar needs to know.
void TracePane::setQuietRange(QScrollBar *bar, int maximum)
{
    const bool sameShowing = bar->maximum() > 0 && maximum > 0 && bar->value() <= maximum;
    // A null blocker blocks nothing, so a change in showing still reaches the scroll area.
    const QSignalBlocker quiet(sameShowing ? bar : nullptr);
    bar->setRange(0, maximum);
}

int TracePane::visibleRows() const
{
    // At least one row, so page steps and ranges stay positive in a very short viewport.
    return std::max(viewport()->height() / lineHeight, 1);
}

void TracePane::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.setFont(font());
    const QPalette &colors = palette();
    const int width = viewport()->width();
    const int left = horizontalScrollBar()->value();
    const int top = verticalScrollBar()->value();
    // Only rows inside the damaged rectangle are drawn. Row indices are relative to the viewport
    // top and are offset by the scroll value.
    const int firstRow = event->rect().top() / lineHeight;
    const int lastRow = event->rect().bottom() / lineHeight;
    const int shown = shownCount();
    const int columns = int(std::ceil((left + width) / columnWidth)) + 1;
    for (int row = firstRow; row <= lastRow && top + row < shown; ++row) {
        const qint64 serial = serialOfRow(top + row);
        const int y = row * lineHeight;
        const bool selected = isSelected(serial);
        if (selected)
            painter.fillRect(0, y, width, lineHeight, colors.brush(QPalette::Highlight));
        painter.setPen(colors.color(selected ? QPalette::HighlightedText : QPalette::Text));
        QString line = store.line(serial);
        int x = Margin - left;
        if (line.size() > CutFrom) {
            // Example: scrolled 800 px with 8 px characters, 99 characters are skipped and drawing
            // starts at x = 4 - 800 + 792 = -4. About one screen width of characters is kept.
            const int skip = std::max(left / charWidth - 1, 0);
            line = line.mid(skip, width / charWidth + 3);
            x += skip * charWidth;
        } else if (store.isFrame(serial)) {
            // A frame's line is ASCII in a fixed font: what lies past the right edge need not be laid out.
            line.truncate(columns);
        }
        painter.drawText(x, y + ascent, line);
    }
}

void TracePane::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void TracePane::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    // A new font changes line height and character width, and with them the row count and the
    // horizontal range.
    if (event->type() == QEvent::FontChange) {
        updateMetrics();
        updateScrollBars();
    }
}

qint64 TracePane::serialAt(const QPoint &point) const
{
    const int shown = shownCount();
    if (shown == 0)
        return -1;
    // Points above the viewport count as its top row, and rows past the last shown line clamp to
    // it, so a drag outside still selects.
    const int row = verticalScrollBar()->value() + std::max(point.y(), 0) / lineHeight;
    return serialOfRow(std::min(row, shown - 1));
}

bool TracePane::isSelected(qint64 serial) const
{
    // The range is inclusive at both ends, whichever of anchor and cursor is newer.
    return anchor >= 0 && serial <= std::max(anchor, cursor) && serial >= std::min(anchor, cursor);
}

void TracePane::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    cursor = serialAt(event->position().toPoint());
    // Shift extends an existing selection from its anchor. Without one, a click starts a new
    // selection on one line.
    if (!(event->modifiers() & Qt::ShiftModifier) || anchor < 0)
        anchor = cursor;
    viewport()->update();
}

void TracePane::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging extends only a selection started by a left press.
    if (!(event->buttons() & Qt::LeftButton) || anchor < 0)
        return;
    cursor = serialAt(event->position().toPoint());
    viewport()->update();
}

void TracePane::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else {
        // Other keys go to the scroll area, which scrolls on the arrow and page keys.
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void TracePane::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *copyAction = menu.addAction(tr("Копировать"), this, &TracePane::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    // Copy is offered only with a selection, and Select All only when some line is shown.
    copyAction->setEnabled(anchor >= 0);
    QAction *allAction = menu.addAction(tr("Выделить все"), this, &TracePane::selectAll);
    allAction->setShortcut(QKeySequence::SelectAll);
    allAction->setEnabled(shownCount() > 0);
    menu.exec(event->globalPos());
}

void TracePane::copy() const
{
    const QString text = selectedText();
    // An empty selection leaves the clipboard as it was.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}
