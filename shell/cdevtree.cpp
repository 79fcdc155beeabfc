#include "cdevtree.h"

#include "tdev.h"
#include "windowcode.h"

namespace {
constexpr int ChannelCount = 8;
constexpr int RadioCount = 2;
constexpr int GpioCount = 2;
constexpr int MonitorInputs = 2;

bool offersFirmware(quint8 level)
{
    return level == 2 || level == 10;
}
bool offersIdentifiers(quint8 level)
{
    return level == 3 || level == 10;
}
bool offersTrace(quint8 level)
{
    return level == 5 || level == 10;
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
        addWindowItem(gpio, tr("Порт ") + QString::number(p + 1), "gpio.png", WindowCode::make(3, 0, p));
    }
    if (lt) {
        addWindowItem(nullptr, tr("Усилитель НЧ"), "sound.png", WindowCode::make(4, 0, 0));
    }
    addWindowItem(nullptr, tr("Регистратор"), "recorder_ctrl.png", WindowCode::make(5, 0, 0));

    addMonitoring(level);
    addWindowItem(nullptr, tr("Информация"), "info.png", WindowCode::make(8, 0, 0));
    table = nullptr;
}

void CDevTree::addTasks(quint8 level)
{
    QTreeWidgetItem *tasks = addItem(nullptr, tr("Задачи"), "db_task.png");
    addWindowItem(tasks, tr("Прочитать"), "db_read.png", WindowCode::make(0, 0, 0));
    addWindowItem(tasks, tr("Записать"), "db_save.png", WindowCode::make(0, 1, 0));
    if (offersFirmware(level)) {
        addWindowItem(tasks, tr("Загрузить DSP ПО"), "db_serv.png", WindowCode::make(0, 2, 0));
        addWindowItem(tasks, tr("Загрузить MCU ПО"), "db_serv.png", WindowCode::make(0, 3, 0));
    }
    if (offersIdentifiers(level)) {
        addWindowItem(tasks, tr("Загрузить ID"), "db_serv.png", WindowCode::make(0, 4, 0));
    }
}

void CDevTree::addNetwork(quint8 level)
{
    QTreeWidgetItem *net = addItem(nullptr, tr("Сеть"), "net.png");
    for (int c = 0; c < ChannelCount; ++c) {
        addWindowItem(net, tr("IP Канал ") + QString::number(c + 1), "net_channel.png", WindowCode::make(1, 0, c));
    }
    addWindowItem(net, tr("Коммутатор"), "mux.png", WindowCode::make(1, 1, 0));
    if (level == 10) {
        addWindowItem(net, tr("MAC"), "link.png", WindowCode::make(1, 2, 0));
    }
    addWindowItem(net, tr("Драйвер"), "phy.png", WindowCode::make(1, 3, 0));
}

void CDevTree::addRadio(bool lt, quint8 level)
{
    QTreeWidgetItem *radio = addItem(nullptr, tr("Радио"), "radio.png");
    if (level == 10) {
        addWindowItem(radio, tr("Кодек"), "codec.png", WindowCode::make(2, 0, 0));
    }
    for (int r = 0; r < RadioCount; ++r) {
        QTreeWidgetItem *port = addItem(radio, tr("Радио ") + QString::number(r + 1), "radio.png");
        // On the LT only the first radio interface has settings of its own.
        if (!lt || r == 0) {
            addWindowItem(port, tr("Параметры"), "radio_port.png", WindowCode::make(2, 1, r));
        }
        if (lt) {
            addWindowItem(port, tr("Вход микрофона"), "mic.png", WindowCode::make(2, 2, r));
            addWindowItem(port, tr("Выход приемника"), "transmit.png", WindowCode::make(2, 3, r));
            addWindowItem(port, tr("Выход гарнитуры"), "cast.png", WindowCode::make(2, 4, r));
        } else {
            addWindowItem(port, tr("Вход приемника"), "transmit.png", WindowCode::make(2, 5, r));
            addWindowItem(port, tr("Выход микрофона"), "mic.png", WindowCode::make(2, 6, r));
        }
        addWindowItem(port, tr("Аудио кодер"), "encoder.png", WindowCode::make(2, 7, r));
    }
    // The first letter is a Latin A: the window names of the decoders begin with it.
    QTreeWidgetItem *decoders = addItem(radio, tr("Aудио декодеры"), "decoder.png");
    for (int c = 0; c < ChannelCount; ++c) {
        addWindowItem(decoders, tr("Канал ") + QString::number(c + 1), "decoder_ch.png", WindowCode::make(2, 8, c));
    }
}

void CDevTree::addMonitoring(quint8 level)
{
    QTreeWidgetItem *stats = addItem(nullptr, tr("Статистика"), "report.png");
    addWindowItem(stats, tr("Общая"), "report.png", WindowCode::make(6, 0, 0));
    for (int r = 0; r < RadioCount; ++r) {
        addWindowItem(stats, tr("Радио ") + QString::number(r + 1), "report.png", WindowCode::make(6, 2, r));
    }
    for (int c = 0; c < ChannelCount; ++c) {
        addWindowItem(stats, tr("IP Канал ") + QString::number(c + 1), "report.png", WindowCode::make(6, 1, c));
    }

    QTreeWidgetItem *monitor = addItem(nullptr, tr("Монитор"), "monitor.png");
    // The monitor channels are numbered from 0, as on the controller.
    for (int i = 0; i < MonitorInputs; ++i) {
        addWindowItem(monitor, tr("Сигнал вход ") + QString::number(i), "channel.png", WindowCode::make(7, 0, i));
    }
    for (int i = 0; i < MonitorInputs; ++i) {
        addWindowItem(monitor, tr("Сигнал выход ") + QString::number(i), "channel.png", WindowCode::make(7, 1, i));
    }
    if (offersTrace(level)) {
        addWindowItem(monitor, tr("Трассировка"), "trace.png", WindowCode::make(7, 2, 0));
    }
}
