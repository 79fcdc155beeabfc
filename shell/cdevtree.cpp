#include "cdevtree.h"

#include "accesslevel.h"
#include "tdev.h"
#include "windowcode.h"

#include <QHelpEvent>
#include <QToolTip>

namespace {
constexpr int ChannelCount = 8;
constexpr int RadioCount = 2;
constexpr int GpioCount = 2;
constexpr int MonitorInputs = 2;

quint32 code(WindowCode::Type type, quint8 id, int index = 0)
{
    return WindowCode::make(type, id, quint8(index));
}
} // namespace

CDevTree::CDevTree(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
}

QSize CDevTree::sizeHint() const
{
    return QSize(190, height());
}

QString CDevTree::clippedText(const QTreeWidgetItem *item) const
{
    const QModelIndex index = indexFromItem(item);
    const QRect shown = visualRect(index);
    if (shown.isEmpty()) {
        return {};
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int needed = itemDelegateForIndex(index)->sizeHint(option, index).width();
    return needed > shown.width() ? item->text(0) : QString();
}

bool CDevTree::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip) {
        return QTreeWidget::viewportEvent(event);
    }
    const auto *help = static_cast<QHelpEvent *>(event);
    const QTreeWidgetItem *item = itemAt(help->pos());
    const QString text = item ? clippedText(item) : QString();
    if (text.isEmpty()) {
        QToolTip::hideText();
    } else {
        QToolTip::showText(help->globalPos(), text, viewport(), visualItemRect(item));
    }
    return true;
}

QString CDevTree::windowName(const QTreeWidgetItem *item)
{
    const QTreeWidgetItem *parent = item->parent();
    return parent ? parent->text(0) + " - " + item->text(0) : item->text(0);
}

QTreeWidgetItem *CDevTree::addItem(QTreeWidgetItem *parent, const QString &text, const char *icon)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, text);
    item->setIcon(0, QIcon(QStringLiteral(":/images/") + QLatin1String(icon)));
    return item;
}

void CDevTree::addWindowItem(QTreeWidgetItem *parent, const QString &text, const char *icon, quint32 code)
{
    table->insert(windowName(addItem(parent, text, icon)), int(code));
}

void CDevTree::fill(quint16 model, quint8 level, QMap<QString, int> &winTable)
{
    table = &winTable;
    const bool lt = model == TDev::ModelLT;
    addTasks(level);
    addNetwork(level);
    addRadio(lt, level);

    QTreeWidgetItem *gpio = addItem(nullptr, tr("GPIO"), "gpio.png");
    for (int p = 0; p < GpioCount; ++p) {
        addWindowItem(gpio, tr("Порт ") + QString::number(p + 1), "gpio.png", code(WindowCode::Gpio, 0, p));
    }
    if (lt) {
        addWindowItem(nullptr, tr("Усилитель НЧ"), "sound.png", code(WindowCode::Amp, 0));
    }
    addWindowItem(nullptr, tr("Регистратор"), "recorder_ctrl.png", code(WindowCode::Record, 0));

    addMonitoring(level);
    addWindowItem(nullptr, tr("Информация"), "info.png", code(WindowCode::Info, 0));
    table = nullptr;
}

void CDevTree::addTasks(quint8 level)
{
    QTreeWidgetItem *tasks = addItem(nullptr, tr("Задачи"), "db_task.png");
    addWindowItem(tasks, tr("Прочитать"), "db_read.png", code(WindowCode::Task, TaskId::Read));
    addWindowItem(tasks, tr("Записать"), "db_save.png", code(WindowCode::Task, TaskId::Write));
    if (AccessLevel::may(level, AccessLevel::LoadFirmware)) {
        addWindowItem(tasks, tr("Загрузить DSP ПО"), "db_serv.png", code(WindowCode::Task, TaskId::LoadDsp));
        addWindowItem(tasks, tr("Загрузить MCU ПО"), "db_serv.png", code(WindowCode::Task, TaskId::LoadMcu));
    }
    if (AccessLevel::may(level, AccessLevel::WriteIdentifiers)) {
        addWindowItem(tasks, tr("Загрузить ID"), "db_serv.png", code(WindowCode::Task, TaskId::LoadIdentifiers));
    }
}

void CDevTree::addNetwork(quint8 level)
{
    QTreeWidgetItem *net = addItem(nullptr, tr("Сеть"), "net.png");
    for (int c = 0; c < ChannelCount; ++c) {
        addWindowItem(net, tr("IP Канал ") + QString::number(c + 1), "net_channel.png",
                      code(WindowCode::Net, NetId::Link, c));
    }
    addWindowItem(net, tr("Коммутатор"), "mux.png", code(WindowCode::Net, NetId::Mux));
    if (AccessLevel::may(level, AccessLevel::EditHardware)) {
        addWindowItem(net, tr("MAC"), "link.png", code(WindowCode::Net, NetId::Mac));
    }
    addWindowItem(net, tr("Драйвер"), "phy.png", code(WindowCode::Net, NetId::Phy));
}

void CDevTree::addRadio(bool lt, quint8 level)
{
    QTreeWidgetItem *radio = addItem(nullptr, tr("Радио"), "radio.png");
    if (AccessLevel::may(level, AccessLevel::EditHardware)) {
        addWindowItem(radio, tr("Кодек"), "codec.png", code(WindowCode::Radio, RadioId::Codec));
    }
    for (int r = 0; r < RadioCount; ++r) {
        QTreeWidgetItem *port = addItem(radio, tr("Радио ") + QString::number(r + 1), "radio.png");
        // On the LT only the first radio interface has settings of its own.
        if (!lt || r == 0) {
            addWindowItem(port, tr("Параметры"), "radio_port.png", code(WindowCode::Radio, RadioId::Settings, r));
        }
        if (lt) {
            addWindowItem(port, tr("Вход микрофона"), "mic.png", code(WindowCode::Radio, RadioId::MicrophoneInput, r));
            addWindowItem(port, tr("Выход приемника"), "transmit.png",
                          code(WindowCode::Radio, RadioId::ReceiverOutput, r));
            addWindowItem(port, tr("Выход гарнитуры"), "cast.png", code(WindowCode::Radio, RadioId::HeadsetOutput, r));
        } else {
            addWindowItem(port, tr("Вход приемника"), "transmit.png",
                          code(WindowCode::Radio, RadioId::ReceiverInput, r));
            addWindowItem(port, tr("Выход микрофона"), "mic.png",
                          code(WindowCode::Radio, RadioId::MicrophoneOutput, r));
        }
        addWindowItem(port, tr("Аудио кодер"), "encoder.png", code(WindowCode::Radio, RadioId::Encoder, r));
    }
    // The first letter is a Latin A: the window names of the decoders begin with it.
    QTreeWidgetItem *decoders = addItem(radio, tr("Aудио декодеры"), "decoder.png");
    for (int c = 0; c < ChannelCount; ++c) {
        addWindowItem(decoders, tr("Канал ") + QString::number(c + 1), "decoder_ch.png",
                      code(WindowCode::Radio, RadioId::Decoder, c));
    }
}

void CDevTree::addMonitoring(quint8 level)
{
    QTreeWidgetItem *stats = addItem(nullptr, tr("Статистика"), "report.png");
    addWindowItem(stats, tr("Общая"), "report.png", code(WindowCode::Report, ReportId::Controller));
    for (int r = 0; r < RadioCount; ++r) {
        addWindowItem(stats, tr("Радио ") + QString::number(r + 1), "report.png",
                      code(WindowCode::Report, ReportId::Radio, r));
    }
    for (int c = 0; c < ChannelCount; ++c) {
        addWindowItem(stats, tr("IP Канал ") + QString::number(c + 1), "report.png",
                      code(WindowCode::Report, ReportId::Channel, c));
    }

    QTreeWidgetItem *monitor = addItem(nullptr, tr("Монитор"), "monitor.png");
    // The monitor channels are numbered from 0, as on the controller.
    for (int i = 0; i < MonitorInputs; ++i) {
        addWindowItem(monitor, tr("Сигнал вход ") + QString::number(i), "channel.png",
                      code(WindowCode::Monitor, MonitorId::Input, i));
    }
    for (int i = 0; i < MonitorInputs; ++i) {
        addWindowItem(monitor, tr("Сигнал выход ") + QString::number(i), "channel.png",
                      code(WindowCode::Monitor, MonitorId::Output, i));
    }
    if (AccessLevel::may(level, AccessLevel::Trace)) {
        addWindowItem(monitor, tr("Трассировка"), "trace.png", code(WindowCode::Monitor, MonitorId::Trace));
    }
}
