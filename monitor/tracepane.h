#pragma once

#include "tracelines.h"

#include <QAbstractScrollArea>
#include <QTimer>

// The trace window's pane: read-only lines, the newest at the top. Lines are
// kept compact (TraceLines) and only the visible ones are formatted and drawn,
// so a pane holding a million lines costs no more per line than an empty one.
// Additions are gathered and shown at display rate, not line by line. Whole
// lines can be selected and copied.
class TracePane : public QAbstractScrollArea
{
    Q_OBJECT

public:
    static constexpr int RefreshMs = 20;

    explicit TracePane(QWidget *parent = nullptr);

    void addFrame(quint32 msecsOfDay, const quint8 *record, int count);
    void addText(const QString &text);
    void clear();

    int lineCount() const { return store.size(); }
    // The line in a row of the whole list, 0 being the newest.
    QString lineAt(int row) const;
    // All lines, newest first, each ending in a line feed.
    QString toPlainText() const;
    const TraceLines &lines() const { return store; }
    // Rows scrolled away above the view (0: the newest line is in view).
    int firstVisibleRow() const;

    // Whole-line selection; -1 in both when nothing is selected.
    void selectAll();
    QString selectedText() const;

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
    void refresh();
    void updateMetrics();
    void updateScrollBars();
    int visibleRows() const;
    // Serial of the line drawn at a point of the viewport, clamped to the lines held; -1 when empty.
    qint64 serialAt(const QPoint &point) const;
    bool isSelected(qint64 serial) const;
    QString text(qint64 firstSerial, qint64 lastSerial) const;
    void copy() const;

    TraceLines store;
    QTimer *const refreshTimer;
    // Newest serial already accounted for in the scroll position.
    qint64 shownNewest = -1;
    qint64 anchor = -1;
    qint64 cursor = -1;
    int lineHeight = 1;
    int charWidth = 1;
    int ascent = 0;
};
