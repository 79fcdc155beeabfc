/*
 * Shows, in a table, the fields where the open configuration differs from another. One constructor
 * takes a fixed image; the other reads the controller through the worker. fill builds the rows
 * from ConfigDiff, measureColumns sizes the columns, and widenToColumns grows the enclosing frame
 * to fit them. A controller read runs from readController to stopReading, with the worker's read
 * signals connected only for that time; the result, a failure, a disconnect or closing the window
 * ends it. Double-clicking a row asks for the window its locator names.
 */
#include "configcompare.h"

#include "closerequest.h"
#include "configdiff.h"
#include "tthread.h"
#include "ui_configcompare.h"

#include <QHeaderView>
#include <QScrollBar>
#include <cstring>

namespace {
enum Column { BlockColumn, FieldColumn, CurrentColumn, OtherColumn, WindowColumn };
} // namespace

// The base constructor. thread is null for a fixed image, and closing is given stopReading as its
// cancel step.
ConfigCompare::ConfigCompare(const TDev *current, TThread *thread, const QString &otherName, Locator locator,
                             QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::ConfigCompareClass>()), current(current), thread(thread),
      locator(std::move(locator)), closing(CloseRequest::cancelling(this, [this] { stopReading(); }))
{
    setAttribute(Qt::WA_DeleteOnClose);
    ui->setupUi(this);
    ui->tDiff->horizontalHeaderItem(OtherColumn)->setText(otherName);
    // Rows as high as a line of text: a long list stays readable without scrolling much.
    ui->tDiff->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    connect(closing, &CloseRequest::asks, this, &ConfigCompare::reqClose);
    connect(ui->bClose, &QPushButton::clicked, this, &ConfigCompare::Quit);
    connect(ui->bRefresh, &QPushButton::clicked, this, &ConfigCompare::Refresh);
    connect(ui->tDiff, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { Open(row); });
    // Measured here so that sizeHint is right from the first show, even with no rows yet.
    measureColumns();
}

ConfigCompare::ConfigCompare(const TDev *current, const TDev &other, const QString &otherName, Locator locator,
                             QWidget *parent)
    : ConfigCompare(current, nullptr, otherName, std::move(locator), parent)
{
    // The image is copied in, so the caller's TDev may go away. With no thread, Refresh only
    // compares again.
    std::memcpy(this->other.bytes, other.bytes, TDev::Size);
    haveOther = true;
    fill();
}

ConfigCompare::ConfigCompare(const TDev *current, TThread *thread, bool connected, Locator locator, QWidget *parent)
    : ConfigCompare(current, thread, tr("Контроллер"), std::move(locator), parent)
{
    connect(thread, &TThread::conn, this, &ConfigCompare::Conn);
    // Called once directly to set connected and the button before any read starts.
    Conn(connected);
    if (connected) {
        readController();
    } else {
        ui->lStatus->setText(tr("Контроллер не подключен."));
    }
}

ConfigCompare::~ConfigCompare() = default;

QSize ConfigCompare::sizeHint() const
{
    const QTableWidget *table = ui->tDiff;
    // Room for the vertical scroll bar is always counted, so a list that later grows long does not
    // cut the last column.
    const int tableWidth = columnsWidth + 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
    const QMargins margins = layout()->contentsMargins();
    return QWidget::sizeHint().expandedTo(QSize(tableWidth + margins.left() + margins.right(), 0));
}

void ConfigCompare::Quit()
{
    closing->request();
}

void ConfigCompare::Refresh()
{
    // A fixed image is compared again against current, which is read through the pointer each
    // time.
    if (!thread) {
        fill();
    } else if (connected && !reading) {
        readController();
    }
}

void ConfigCompare::Conn(bool on)
{
    connected = on;
    ui->bRefresh->setEnabled(on && !reading);
    // A disconnect fails a running read at once instead of waiting for the worker's own signal.
    if (!on && reading) {
        readFailed(tr("Контроллер отключен. Чтение конфигурации прервано."));
    }
}

void ConfigCompare::Open(int row)
{
    const QTableWidgetItem *item = ui->tDiff->item(row, WindowColumn);
    // Rows whose locator gave no window text open nothing.
    if (item && !item->text().isEmpty()) {
        emit openItem(item->text());
    }
}

void ConfigCompare::readController()
{
    reading = true;
    ui->bRefresh->setEnabled(false);
    ui->lStatus->setText(tr("Чтение конфигурации контроллера..."));
    // Only while this window waits: the image read belongs to whoever receives it.
    connect(thread, &TThread::readStp, this, &ConfigCompare::readDone);
    connect(thread, &TThread::readErr, this, [this] { readFailed(tr("Ошибка. Чтение конфигурации прервано.")); });
    thread->readDev();
}

void ConfigCompare::readDone(TDev *dev)
{
    // The image is owned from here, so it is freed even when this window no longer waits for it.
    const std::unique_ptr<TDev> read(dev);
    // A result that arrives after stopReading is dropped.
    if (!reading) {
        return;
    }
    // Disconnected before fill, so a second readStp reaching this window finds no connection.
    stopReading();
    std::memcpy(other.bytes, read->bytes, TDev::Size);
    haveOther = true;
    fill();
}

void ConfigCompare::readFailed(const QString &text)
{
    stopReading();
    ui->lStatus->setText(text);
}

void ConfigCompare::stopReading()
{
    if (!reading) {
        return;
    }
    reading = false;
    // Disconnects every slot of this window from these signals, including the readErr lambda.
    disconnect(thread, &TThread::readStp, this, nullptr);
    disconnect(thread, &TThread::readErr, this, nullptr);
    ui->bRefresh->setEnabled(connected);
}

void ConfigCompare::fill()
{
    // Without another image, the table is emptied and the status reports a match.
    shown = haveOther ? ConfigDiff::compare(*current, other) : QList<ConfigDifference>();
    ui->tDiff->setRowCount(int(shown.size()));
    for (int row = 0; row < shown.size(); ++row) {
        const ConfigDifference &difference = shown[row];
        const QStringList texts = {difference.block, difference.field, difference.oldText, difference.newText,
                                   locator ? locator(difference) : QString()};
        for (int column = 0; column < texts.size(); ++column) {
            ui->tDiff->setItem(row, column, new QTableWidgetItem(texts[column]));
        }
        // The setting's key, as t530ctl get and set name it.
        ui->tDiff->item(row, FieldColumn)->setToolTip(difference.key);
        // A word that no setting shows has its value in decimal too.
        if (difference.key.startsWith(QLatin1String("word."))) {
            // Drops two leading characters and reads the rest as hex; for example, "0x1F" shows 31
            // in the tooltip.
            ui->tDiff->item(row, CurrentColumn)
                ->setToolTip(QString::number(difference.oldText.mid(2).toUInt(nullptr, 16)));
            ui->tDiff->item(row, OtherColumn)
                ->setToolTip(QString::number(difference.newText.mid(2).toUInt(nullptr, 16)));
        }
        // The last text is the locator's. Only rows that name a window get the double-click hint.
        if (!texts.constLast().isEmpty()) {
            ui->tDiff->item(row, WindowColumn)->setToolTip(tr("Двойной щелчок открывает окно"));
        }
    }
    measureColumns();
    widenToColumns();
    ui->lStatus->setText(shown.isEmpty() ? tr("Конфигурации совпадают.")
                                         : tr("Различающихся полей: ") + QString::number(shown.size()));
}

void ConfigCompare::measureColumns()
{
    // The last column takes what is left; measured without that, each column is as wide as its texts.
    QHeaderView *header = ui->tDiff->horizontalHeader();
    // Stretch is off while measuring; otherwise the header length would include the stretched last
    // section.
    header->setStretchLastSection(false);
    ui->tDiff->resizeColumnsToContents();
    columnsWidth = header->length();
    header->setStretchLastSection(true);
    // sizeHint depends on columnsWidth, so the layouts are told to ask for it again.
    updateGeometry();
}

void ConfigCompare::widenToColumns()
{
    QWidget *frame = parentWidget();
    const int missing = sizeHint().width() - width();
    // Nothing is done for a hidden window, one with no frame, or one that is already wide enough.
    if (!frame || !isVisible() || missing <= 0) {
        return;
    }
    const QWidget *area = frame->parentWidget();
    // Without an area around the frame, the frame may grow by all that is missing.
    const int room = area ? area->width() : frame->width() + missing;
    // The frame never gets narrower than now nor wider than the area. With frame 400, missing 150
    // and area 500, the width is 500; a frame at x 100 then moves to x 0.
    const int width = qMax(frame->width(), qMin(frame->width() + missing, room));
    // Moved left as far as it must to stay inside the area.
    frame->setGeometry(qMax(0, qMin(frame->x(), room - width)), frame->y(), width, frame->height());
}
