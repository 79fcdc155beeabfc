#include "trace.h"

#include "checkedsave.h"
#include "filewarnings.h"
#include "gatepermit.h"
#include "prompts.h"
#include "runcontrol.h"
#include "tracefilter.h"
#include "traceformat.h"
#include "tthread.h"
#include "ui_trace.h"

#include <QLayout>
#include <QTime>

namespace {
constexpr int FilterDelayMs = 250;

struct ChannelChoice
{
    const char *text;
    quint8 mask;
};
// The channel names as the lines show them.
constexpr ChannelChoice ChannelChoices[] = {{"Bus+", 0x03},     {"Link", 0x0C},     {"Bus+ RxD", 0x01},
                                            {"Bus+ TxD", 0x02}, {"Link RxD", 0x04}, {"Link TxD", 0x08}};
} // namespace

Trace::Trace(QWidget *parent, TThread *thread, bool connected, Prompts &prompts)
    : QWidget(parent), ui(std::make_unique<Ui::TraceClass>()), thread(thread), prompts(prompts)
{
    setAttribute(Qt::WA_DeleteOnClose);
    ui->setupUi(this);
    // Tiled among other windows in a small area, the window keeps the room its controls need; the main
    // window scrolls rather than crush them.
    layout()->setSizeConstraint(QLayout::SetMinimumSize);
    runControl = new RunControl(
        this, ui->bRun, ui->bClose, connected, [this] { start(); }, [this] { stop(); });
    ui->boxCh->setEnabled(connected);
    ui->boxOpt->setEnabled(connected);

    connect(runControl, &RunControl::closeRequested, this, &Trace::reqClose);
    connect(ui->bReset, &QPushButton::clicked, this, &Trace::Clear);
    connect(ui->chkRxB, &QCheckBox::toggled, this, &Trace::ChkRxB);
    connect(ui->chkTxB, &QCheckBox::toggled, this, &Trace::ChkTxB);
    connect(ui->chkRxL, &QCheckBox::toggled, this, &Trace::ChkRxL);
    connect(ui->chkTxL, &QCheckBox::toggled, this, &Trace::ChkTxL);
    connect(thread, &TThread::conn, this, &Trace::Conn);
    connect(thread, &TThread::traceRdy, this, &Trace::Data);

    ui->comboFilter->addItem(tr("Все каналы"), int(TraceFilter::AllChannels));
    for (const ChannelChoice &choice : ChannelChoices)
        ui->comboFilter->addItem(QString::fromLatin1(choice.text), int(choice.mask));
    filterTimer.setSingleShot(true);
    filterTimer.setInterval(FilterDelayMs);
    connect(&filterTimer, &QTimer::timeout, this, &Trace::Filter);
    connect(ui->comboFilter, &QComboBox::currentIndexChanged, this, &Trace::Filter);
    connect(ui->editFilter, &QLineEdit::textChanged, &filterTimer, qOverload<>(&QTimer::start));
    connect(ui->editFilter, &QLineEdit::returnPressed, this, &Trace::Filter);
    connect(ui->bPause, &QPushButton::toggled, this, &Trace::Pause);
    connect(ui->bSaveLines, &QPushButton::clicked, this, &Trace::SaveLines);
    connect(ui->textLog, &TracePane::countsChanged, this, &Trace::showWaiting);
}

Trace::~Trace()
{
    // What arrived before the window went still belongs in the log: the stop takes it.
    runControl->windowClosing();
}

void Trace::Clear()
{
    ui->textLog->clear();
}

void Trace::Quit()
{
    runControl->quit();
}

void Trace::Conn(bool on)
{
    // The channel and option boxes keep their state.
    runControl->setConnected(on);
}

void Trace::Run(bool on)
{
    runControl->run(on);
}

void Trace::start()
{
    ui->boxCh->setEnabled(false);
    ui->chkFile->setEnabled(false);
    if (ui->chkFile->isChecked())
        openLog();
    if (log.isOpen())
        ui->textLog->addText(tr("Файл трассировки ") + log.fileName() + tr(" открыт."));
    thread->setTrace(quint8(mask));
}

void Trace::stop()
{
    // Frames that came before the stop are shown and logged before the log closes, taken before the
    // switch: the worker empties its queue as soon as the controller has it.
    drain(thread->trace());
    thread->setTrace(0);
    ui->boxCh->setEnabled(true);
    ui->chkFile->setEnabled(true);
    closeLog(true);
}

void Trace::ChkRxB(bool on)
{
    setChannel(0, on);
}

void Trace::ChkTxB(bool on)
{
    setChannel(1, on);
}

void Trace::ChkRxL(bool on)
{
    setChannel(2, on);
}

void Trace::ChkTxL(bool on)
{
    setChannel(3, on);
}

void Trace::Data(TTrace *trc)
{
    drain(trc);
}

void Trace::Filter()
{
    filterTimer.stop();
    QByteArray bytes;
    const bool valid = TraceFilter::parseBytes(ui->editFilter->text(), &bytes);
    // A pattern being mistyped keeps the filter as it was until it reads as bytes again.
    ui->editFilter->setStyleSheet(valid ? QString() : QStringLiteral("color: red"));
    if (!valid)
        bytes = ui->textLog->filter().pattern();
    ui->textLog->setFilter(TraceFilter(quint8(ui->comboFilter->currentData().toInt()), bytes));
}

void Trace::Pause(bool on)
{
    ui->textLog->setPaused(on);
    showWaiting();
}

void Trace::SaveLines()
{
    const QString name = prompts.saveFileName(this, tr("Сохранить строки"),
                                              tr("файл трассировки (*.log);;текстовый файл (*.txt);;Все файлы (*.*)"),
                                              QStringLiteral("log"));
    if (name.isEmpty())
        return;
    // Put in the file's place only when whole: a failed save leaves nothing half-written.
    CheckedSave file(name);
    if (!file.open()) {
        prompts.warning(this, windowTitle(), tr("Файл ") + name + tr(" не удалось открыть."));
        return;
    }
    if (!ui->textLog->writeShown([&file](QByteArrayView piece) { return file.write(piece); }) || !file.commit())
        prompts.warning(this, windowTitle(), FileWarnings::notWritten(name));
    else
        emit mes(windowTitle() + tr(": строки сохранены в файл ") + name);
}

void Trace::showWaiting()
{
    ui->labWaiting->setText(ui->textLog->isPaused() ? tr("Ожидает: ") + QString::number(ui->textLog->waitingCount())
                                                    : QString());
}

void Trace::setChannel(int bit, bool on)
{
    if (on)
        mask |= quint16(1u << bit);
    else
        mask &= quint16(~(1u << bit));
}

void Trace::openLog()
{
    const QString name = prompts.saveFileName(this, tr("Сохранить файл"),
                                              tr("файл трассировки (*.log);;Все файлы (*.*)"), QStringLiteral("log"));
    if (name.isEmpty())
        return;
    closeLog(true);
    log.setFileName(name);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        log.setFileName(QString());
        prompts.warning(this, windowTitle(), tr("Файл ") + name + tr(" не удалось открыть."));
    }
}

void Trace::closeLog(bool say)
{
    if (!log.isOpen())
        return;
    const QString name = log.fileName();
    const bool written = log.flush();
    log.close();
    log.setFileName(QString());
    if (!written) {
        ui->textLog->addText(tr("Файл трассировки ") + name + tr(" не удалось записать."));
        prompts.warning(this, windowTitle(), FileWarnings::notWritten(name));
    } else if (say) {
        ui->textLog->addText(tr("Файл трассировки ") + name + tr(" закрыт."));
    }
}

void Trace::writeLog(const QByteArray &lines)
{
    if (!log.isOpen() || lines.isEmpty())
        return;
    // Written through at once: a log that is cut short (disk full, a removed stick) is
    // found here, reported once, and no longer written.
    if (log.write(lines) == lines.size() && log.flush())
        return;
    const QString name = log.fileName();
    log.close();
    log.setFileName(QString());
    ui->textLog->addText(tr("Файл трассировки ") + name + tr(" не удалось записать."));
    prompts.warning(this, windowTitle(), FileWarnings::notWritten(name));
}

void Trace::drain(TTrace *trc)
{
    // The frames are taken under the gate and turned into lines after it.
    {
        const GatePermit reader(thread->traceGate());
        trc->takeAll(taken);
    }
    if (!runControl->isRunning())
        return;

    const bool display = ui->chkDisplay->isChecked();
    const bool logging = log.isOpen();
    QByteArray lines;
    for (const TraceFrames::Frame &frame : taken) {
        const int count = int(frame.record.size());
        if (logging) {
            TraceFormat::appendLine(lines, int(frame.msecsOfDay), frame.record.data(), count);
            lines.append('\n');
        }
        // A frame of an unknown channel is shown whatever the display option says.
        if (display || !TraceFormat::isTraced(frame.channel))
            ui->textLog->addFrame(frame.msecsOfDay, frame.record.data(), count);
    }
    if (taken.dropped() > 0) {
        QByteArray line;
        TraceFormat::appendStamp(line, QTime::currentTime().msecsSinceStartOfDay());
        line.append(tr("потеряно кадров=").toUtf8() + QByteArray::number(taken.dropped()));
        ui->textLog->addText(QString::fromUtf8(line));
        if (logging)
            lines.append(line + '\n');
    }
    writeLog(lines);
}
