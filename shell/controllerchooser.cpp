/*
 * Lists the controllers in a tree, one row each, greys out those that cannot be chosen and starts
 * the choice on a usable row. Set ends the dialog with the chosen row's index plus one, Quit with
 * 0 through reject. stateText and stateHint also word the warnings of ControllerConnector.
 */
#include "controllerchooser.h"

#include "ui_controllerchooser.h"

namespace {
// Sixth column: the state, whose tool tip carries the hint.
constexpr int StateColumn = 5;
} // namespace

ControllerChooser::ControllerChooser(const QList<ControllerInfo> &controllers, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::ControllerChooserClass>())
{
    ui->setupUi(this);
    // The dialog deletes itself once closed; nothing may use it after exec returns.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    QTreeWidgetItem *current = nullptr;
    // Rows Ready, Connected start on the second; rows Ready, Ready on the first; no choosable row
    // sets no current item.
    for (const ControllerInfo &info : controllers) {
        auto *row =
            new QTreeWidgetItem(ui->controllerList, {info.port, info.model(), info.version(), info.processorSerial(),
                                                     info.serialNumberText(), stateText(info.state)});
        row->setToolTip(StateColumn, stateHint(info.state));
        // Such a row can be neither clicked nor selected; Set checks the flag again for activation
        // by key.
        if (!info.choosable())
            row->setFlags(row->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
        // The one in use is where the choice starts; else the first that may be chosen.
        if (info.choosable() && (!current || info.state == ControllerInfo::State::Connected))
            current = row;
    }
    for (int column = 0; column < ui->controllerList->columnCount(); ++column)
        ui->controllerList->resizeColumnToContents(column);
    if (current)
        ui->controllerList->setCurrentItem(current);
    connect(ui->bClose, &QPushButton::clicked, this, &ControllerChooser::Quit);
    connect(ui->bConnect, &QPushButton::clicked, this, &ControllerChooser::Set);
    connect(ui->controllerList, &QTreeWidget::itemActivated, this, &ControllerChooser::Set);
}

ControllerChooser::~ControllerChooser() = default;

QString ControllerChooser::stateText(ControllerInfo::State state)
{
    switch (state) {
    case ControllerInfo::State::Ready:
        return tr("свободен");
    case ControllerInfo::State::Connected:
        return tr("подключен");
    case ControllerInfo::State::Busy:
        return tr("занят другой программой");
    case ControllerInfo::State::NoAccess:
        return tr("нет доступа");
    case ControllerInfo::State::Silent:
        return tr("не отвечает");
    case ControllerInfo::State::Unasked:
        return tr("не опрошен");
    }
    // A value outside the enum gets an empty text.
    return {};
}

QString ControllerChooser::stateHint(ControllerInfo::State state)
{
    switch (state) {
    case ControllerInfo::State::NoAccess:
        return tr("Установите правило udev 60-t530-terminal.rules из пакета программы и переподключите контроллер");
    case ControllerInfo::State::Unasked:
        return tr("Пока подключен другой контроллер, этот не опрашивается");
    default:
        // The other states explain themselves and get no tool tip.
        return {};
    }
}

void ControllerChooser::Quit()
{
    reject();
}

void ControllerChooser::Set()
{
    QTreeWidgetItem *row = ui->controllerList->currentItem();
    // Nothing current, or a disabled row activated, keeps the dialog open.
    if (!row || !(row->flags() & Qt::ItemIsEnabled))
        return;
    // Row 0 gives 1, so 0 stays free for cancel.
    done(ui->controllerList->indexOfTopLevelItem(row) + 1);
}
