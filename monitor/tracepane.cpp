#include "tracepane.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace {
constexpr int Margin = 4;
// Lines longer than this are hex dumps in plain ASCII: only their visible part is laid out.
constexpr int CutFrom = 512;
} // namespace

TracePane::TracePane(QWidget *parent) : QAbstractScrollArea(parent), refreshTimer(new QTimer(this))
{
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    refreshTimer->setObjectName("refreshTimer");
    refreshTimer->setSingleShot(true);
    refreshTimer->setInterval(RefreshMs);
    connect(refreshTimer, &QTimer::timeout, this, &TracePane::refresh);
    updateMetrics();
}

void TracePane::addFrame(quint32 msecsOfDay, const quint8 *record, int count)
{
    store.addFrame(msecsOfDay, record, count);
    scheduleRefresh();
}

void TracePane::addText(const QString &text)
{
    store.addText(text);
    scheduleRefresh();
}

void TracePane::clear()
{
    store.clear();
    shownNewest = store.newestSerial();
    anchor = cursor = -1;
    refreshTimer->stop();
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

QString TracePane::lineAt(int row) const
{
    return store.line(store.newestSerial() - row);
}

QString TracePane::toPlainText() const
{
    return text(store.newestSerial(), store.oldestSerial());
}

int TracePane::firstVisibleRow() const
{
    return verticalScrollBar()->value();
}

void TracePane::selectAll()
{
    if (store.isEmpty())
        return;
    anchor = store.newestSerial();
    cursor = store.oldestSerial();
    viewport()->update();
}

QString TracePane::selectedText() const
{
    if (anchor < 0)
        return {};
    const qint64 first = std::min(std::max(anchor, cursor), store.newestSerial());
    const qint64 last = std::max(std::min(anchor, cursor), store.oldestSerial());
    return text(first, last);
}

QString TracePane::text(qint64 firstSerial, qint64 lastSerial) const
{
    QString out;
    for (qint64 serial = firstSerial; serial >= lastSerial; --serial)
        out += store.line(serial) + QLatin1Char('\n');
    return out;
}

void TracePane::scheduleRefresh()
{
    if (!refreshTimer->isActive())
        refreshTimer->start();
}

void TracePane::refresh()
{
    // Lines that came on top push the view down, so a user reading older lines keeps them in view.
    const qint64 arrived = store.newestSerial() - shownNewest;
    shownNewest = store.newestSerial();
    QScrollBar *bar = verticalScrollBar();
    const int value = bar->value();
    updateScrollBars();
    if (value > 0)
        bar->setValue(int(std::min<qint64>(value + arrived, bar->maximum())));
    viewport()->update();
}

void TracePane::updateMetrics()
{
    const QFontMetrics metrics(font());
    lineHeight = std::max(metrics.lineSpacing(), 1);
    charWidth = std::max(metrics.horizontalAdvance(QLatin1Char('0')), 1);
    ascent = metrics.ascent();
}

void TracePane::updateScrollBars()
{
    const int rows = visibleRows();
    verticalScrollBar()->setRange(0, std::max(store.size() - rows, 0));
    verticalScrollBar()->setPageStep(rows);
    verticalScrollBar()->setSingleStep(1);
    const int width = viewport()->width();
    horizontalScrollBar()->setRange(0, std::max(store.widest() * charWidth + 2 * Margin - width, 0));
    horizontalScrollBar()->setPageStep(width);
    horizontalScrollBar()->setSingleStep(charWidth);
}

int TracePane::visibleRows() const
{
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
    const int firstRow = event->rect().top() / lineHeight;
    const int lastRow = event->rect().bottom() / lineHeight;
    for (int row = firstRow; row <= lastRow; ++row) {
        const qint64 serial = store.newestSerial() - (top + row);
        if (serial < store.oldestSerial())
            break;
        const int y = row * lineHeight;
        const bool selected = isSelected(serial);
        if (selected)
            painter.fillRect(0, y, width, lineHeight, colors.brush(QPalette::Highlight));
        painter.setPen(colors.color(selected ? QPalette::HighlightedText : QPalette::Text));
        QString line = store.line(serial);
        int x = Margin - left;
        if (line.size() > CutFrom) {
            const int skip = std::max(left / charWidth - 1, 0);
            line = line.mid(skip, width / charWidth + 3);
            x += skip * charWidth;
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
    if (event->type() == QEvent::FontChange) {
        updateMetrics();
        updateScrollBars();
    }
}

qint64 TracePane::serialAt(const QPoint &point) const
{
    if (store.isEmpty())
        return -1;
    const int row = verticalScrollBar()->value() + std::max(point.y(), 0) / lineHeight;
    return std::max(store.newestSerial() - row, store.oldestSerial());
}

bool TracePane::isSelected(qint64 serial) const
{
    return anchor >= 0 && serial <= std::max(anchor, cursor) && serial >= std::min(anchor, cursor);
}

void TracePane::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    cursor = serialAt(event->position().toPoint());
    if (!(event->modifiers() & Qt::ShiftModifier) || anchor < 0)
        anchor = cursor;
    viewport()->update();
}

void TracePane::mouseMoveEvent(QMouseEvent *event)
{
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
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void TracePane::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *copyAction = menu.addAction(tr("Копировать"), this, &TracePane::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(anchor >= 0);
    QAction *allAction = menu.addAction(tr("Выделить все"), this, &TracePane::selectAll);
    allAction->setShortcut(QKeySequence::SelectAll);
    allAction->setEnabled(!store.isEmpty());
    menu.exec(event->globalPos());
}

void TracePane::copy() const
{
    const QString text = selectedText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}
