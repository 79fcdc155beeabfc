#include "read.h"

#include "closerequest.h"
#include "controllermodel.h"
#include "tthread.h"
#include "ui_read.h"

#include <cstring>

namespace {
QString cancelText()
{
    return Read::tr("Отменить");
}
} // namespace

Read::Read(TThread *thread, TDev *dest, quint8, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::ReadClass>()), thread(thread), dest(dest), closeTimer(new QTimer(this)),
      // Once it asks or is closed, the shell may free the destination before this window is deleted: the
      // worker's signals are let go of then, not when the window ends.
      closing(CloseRequest::cancelling(
          this, [this] { detach(); }, [this] { return keepsImage(); }))
{
    setAttribute(Qt::WA_DeleteOnClose);
    ui->setupUi(this);
    closeTimer->setObjectName("closeTimer");
    // One outcome, one request to close.
    closeTimer->setSingleShot(true);

    connect(closing, &CloseRequest::asks, this, &Read::reqClose);
    connect(ui->bClose, &QPushButton::clicked, this, &Read::Quit);
    connect(closeTimer, &QTimer::timeout, this, &Read::Quit);
    connect(thread, &TThread::readStt, this, &Read::Start);
    connect(thread, &TThread::readStp, this, &Read::Stop);
    connect(thread, &TThread::readErr, this, &Read::Error);
    connect(thread, &TThread::readCnt, this, &Read::Progress);

    ui->progressBar->setRange(0, 1022);
    ui->progressBar->setValue(0);
    ui->bClose->setText(cancelText());
    ui->label->setText(tr("Запрос идентификатора устройства"));
    thread->readDev();
}

Read::~Read() = default;

void Read::detach()
{
    closeTimer->stop();
    disconnect(thread, nullptr, this, nullptr);
}

void Read::Quit()
{
    closing->request();
}

bool Read::keepsImage() const
{
    // Read whole: "Отменить" has become "Закрыть" without an error.
    return ui->bClose->text() != cancelText() && !finished;
}

void Read::Start(quint16 type)
{
    if (finished) {
        return;
    }
    if (ControllerModel::isKnown(type)) {
        model = ControllerModel::isNT(type) ? tr("Т-530NT") : tr("Т-530LT");
    } else {
        ui->label->setText(tr("Ошибка (") + QString::number(type) + tr("), чтение остановлено"));
        ui->bClose->setText(tr("Закрыть"));
        finished = true;
        closeTimer->start(ErrorCloseMs);
        return;
    }
    ui->label->setText(tr("Контроллер ") + model + tr(", чтение конфигурации."));
}

void Read::Progress(quint32 num)
{
    if (finished) {
        return;
    }
    ui->progressBar->setValue(int(num));
}

void Read::Stop(TDev *dev)
{
    if (finished) {
        // Not wanted any more, but delivered to this window: it is ours to free.
        delete dev;
        return;
    }
    std::memcpy(dest->bytes, dev->bytes, TDev::Size);
    delete dev;
    closeTimer->start(SuccessCloseMs);
    ui->label->setText(tr("Контроллер ") + model + tr(", конфигурации прочитана."));
    ui->bClose->setText(tr("Закрыть"));
}

void Read::Error()
{
    ui->label->setText(tr("Ошибка. Чтение конфигурации прервано."));
    ui->bClose->setText(tr("Закрыть"));
    finished = true;
    closeTimer->start(ErrorCloseMs);
}
