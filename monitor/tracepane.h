#pragma once

#include "frameclock.h"
#include "tracefilter.h"
#include "tracelines.h"

#include <QAbstractScrollArea>
#include <deque>
#include <functional>

class QScrollBar;

// The trace window's pane: read-only lines, the newest at the top. Lines are
// kept compact (TraceLines) and only the visible ones are formatted and drawn,
// so a pane holding a million lines costs no more per line than an empty one.
// Additions are gathered and shown at display rate, not line by line. Whole
// lines can be selected and copied. A filter narrows the lines shown (never
// the lines held), and a paused pane stands still while lines keep coming:
// they wait, held, until it goes on. Once it is full and lets its oldest
// lines go, it says so in a line of its own.
class TracePane : public QAbstractScrollArea
{
    Q_OBJECT

public:
    static constexpr int RefreshMs = FrameClock::IntervalMs;

    // Holds the newest maxLines lines at most.
    explicit TracePane(QWidget *parent = nullptr, int maxLines = TraceLines::DefaultMaxLines);

    void addFrame(quint32 msecsOfDay, const quint8 *record, int count);
    void addText(const QString &text);
    void clear();

    void setFilter(const TraceFilter &filter);
    const TraceFilter &filter() const { return shownFilter; }
    void setPaused(bool on);
    bool isPaused() const { return paused; }

    // Lines held, shown or not.
    int lineCount() const { return store.size(); }
    // Lines the filter lets through, up to where a pause stopped the pane.
    int shownCount() const;
    // Lines the filter lets through that came after the pane was paused.
    int waitingCount() const;
    // The line in a row of the shown lines, 0 being the newest.
    QString lineAt(int row) const;
    // The shown lines, newest first, each ending in a line feed.
    QString toPlainText() const;
    // Hands the shown lines to write in pieces, oldest first, each ending in a line feed; false as soon
    // as write refuses a piece.
    bool writeShown(const std::function<bool(QByteArrayView)> &write) const;
    const TraceLines &lines() const { return store; }
    // Rows scrolled away above the view (0: the newest line is in view).
    int firstVisibleRow() const;

    // Whole-line selection; -1 in both when nothing is selected.
    void selectAll();
    QString selectedText() const;

Q_SIGNALS:
    // The lines shown or waiting changed; sent at display rate at most while lines come.
    void countsChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void scheduleRefresh();
    // On the shared display beat: shows what came since the last one.
    void onFrame();
    void refresh();
    void updateMetrics();
    void updateScrollBars();
    static void setQuietRange(QScrollBar *bar, int maximum);
    int visibleRows() const;
    // Newest serial the pane may show: the newest held, or where the pause stopped it.
    qint64 limit() const { return paused ? pausedAt : store.newestSerial(); }
    qint64 serialOfRow(int row) const;
    // Row of the newest shown line at or before a serial, which is the number of shown lines after it;
    // shownCount() when there is none.
    int rowOfSerial(qint64 serial) const;
    void noteAdded(bool passes);
    // Once the oldest lines start to leave, says so once in the pane.
    void tellFull();
    // Serial of the line drawn at a point of the viewport, clamped to the lines held; -1 when empty.
    qint64 serialAt(const QPoint &point) const;
    bool isSelected(qint64 serial) const;
    QString text(qint64 firstSerial, qint64 lastSerial) const;
    void copy() const;

    TraceLines store;
    bool toldFull = false;
    TraceFilter shownFilter;
    // With a filter: the serials of the held lines that pass it, oldest first.
    std::deque<qint64> passing;
    bool paused = false;
    qint64 pausedAt = -1;
    // Lines came that the view does not show yet.
    bool refreshDue = false;
    // Newest serial already accounted for in the scroll position.
    qint64 shownNewest = -1;
    qint64 anchor = -1;
    qint64 cursor = -1;
    int lineHeight = 1;
    int charWidth = 1;
    // The exact advance of a character of the fixed font.
    qreal columnWidth = 1;
    int ascent = 0;
};
