/*
 * Drives the shared progress window of a load from the worker's record signals. prepare sets the
 * starting state; start, check and stop relabel it; progress moves the bar; error ends it with the
 * reason. Once error has run, failed makes start, check, stop and progress do nothing. The
 * button's text tells a running load from an ended one, and the close box is refused while it
 * reads the cancel text. stop and error each start the single-shot timer, whose timeout closes the
 * window as the button does.
 */
#include "loaddialog.h"

#include "closerequest.h"
#include "controllermodel.h"
#include "ui_read.h"

#include <QLayout>

namespace {
// The constructor's close checks compare the button against this text, so prepare and those checks
// must both take it from here.
QString cancelText()
{
    return LoadDialog::tr("Отменить");
}
} // namespace

LoadDialog::LoadDialog(TThread *thread, const Texts &texts, QWidget *parent)
    : QWidget(parent), thread(thread), texts(texts), ui(std::make_unique<Ui::ReadClass>())
{
    setAttribute(Qt::WA_DeleteOnClose);
    ui->setupUi(this);
    closeTimer = new QTimer(this);
    closeTimer->setObjectName("closeTimer");
    // One result, one request to close.
    closeTimer->setSingleShot(true);
    // The close box and the window commands cannot end a load; after its end they close the window as its
    // button does, keeping what a load that went well wrote.
    closing = CloseRequest::refusedWhileRunning(
        this, [this] { return ui->bClose->text() == cancelText(); },
        [this] { return ui->bClose->text() != cancelText() && !failed; });
    connect(closing, &CloseRequest::asks, this, &LoadDialog::reqClose);
}

LoadDialog::~LoadDialog() = default;

int LoadDialog::progressMaximum() const
{
    return ui->progressBar->maximum();
}

QPushButton *LoadDialog::closeButton() const
{
    return ui->bClose;
}

LoadDialog::Texts LoadDialog::firmwareTexts()
{
    return {.first = tr("Запрос идентификатора устройства"),
            .started = tr(", загрузка ПО."),
            .checking = tr(", проверка ПО."),
            .finished = tr(", ПО загружено."),
            .failed = tr("Ошибка. Загрузка ПО прервана."),
            .knowsBootFirmware = true};
}

void LoadDialog::prepare(int maximum)
{
    ui->progressBar->setMinimum(0);
    ui->progressBar->setValue(0);
    ui->bClose->setText(cancelText());
    ui->label->setText(texts.first);
    ui->progressBar->setMaximum(maximum);
}

void LoadDialog::addOption(QWidget *option)
{
    ui->buttonLayout->insertWidget(0, option);
}

QString LoadDialog::stepLabel(const QString &step) const
{
    // Without namesModel, as in the boot stream, the step text is shown alone.
    return texts.namesModel ? tr("Контроллер ") + model + step : step;
}

void LoadDialog::quit()
{
    closeTimer->stop();
    closing->request();
}

void LoadDialog::start(quint16 type)
{
    if (failed)
        return;
    // A known model word picks one of two names by isNT. Word 0 names the boot firmware only for
    // firmware loads, and any other word shows the placeholder.
    if (ControllerModel::isKnown(type))
        model = ControllerModel::isNT(type) ? QStringLiteral("T-530NT") : QStringLiteral("T-530LT");
    else if (type == 0 && texts.knowsBootFirmware)
        model = tr("в режиме boot");
    else
        model = QStringLiteral("xxxxxxx");
    ui->label->setText(stepLabel(texts.started));
}

void LoadDialog::check()
{
    if (failed)
        return;
    ui->label->setText(stepLabel(texts.checking));
}

void LoadDialog::stop()
{
    if (failed)
        return;
    ui->label->setText(stepLabel(texts.finished));
    ui->bClose->setText(tr("Закрыть"));
    closeTimer->start(SuccessCloseMs);
}

void LoadDialog::error()
{
    // reason is shown only if Why arrived before Err. An empty reason leaves the failure text
    // alone.
    ui->label->setText(reason.isEmpty() ? texts.failed : texts.failed + QLatin1Char('\n') + reason);
    ui->bClose->setText(tr("Закрыть"));
    fitLabel();
    // From here on, late Stp, Chk or Cnt signals cannot cover the failure. The close box then
    // closes without keeping the result.
    failed = true;
    closeTimer->start(ErrorCloseMs);
}

void LoadDialog::fitLabel()
{
    // The window is made for two lines; a reason may need more, and then the window grows downwards.
    const int missing = ui->label->heightForWidth(ui->label->width()) - ui->label->height();
    if (missing > 0) {
        setFixedHeight(height() + missing);
        layout()->activate();
        if (parentWidget())
            parentWidget()->adjustSize();
    }
}

void LoadDialog::progress(quint32 num)
{
    if (failed)
        return;
    ui->progressBar->setValue(int(num));
}
