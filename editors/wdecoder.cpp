#include "wdecoder.h"

#include "blockwords.h"
#include "operations.h"
#include "tthread.h"
#include "ui_wdecoder.h"

namespace {
constexpr int BlockSize = 6;
constexpr int StepMs = 20;
constexpr int MaxCode = 8;
constexpr int Adaptive = 1;

// The nearest multiple of the box's step inside its range.
int snapped(const QSpinBox *box, int ms)
{
    const int step = box->singleStep();
    return (qBound(box->minimum(), ms, box->maximum()) + step / 2) / step * step;
}
} // namespace

WDecoder::WDecoder(TThread *thread, quint8 *block, quint8 index, quint8 level, bool connected, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::DecoderClass>()), frame(this, *this, BlockView::Decoder, thread, level),
      block(block), index(index)
{
    ui->setupUi(this);
    ui->Mode->addItem(tr("Фиксированный"));
    ui->Mode->addItem(tr("Адаптивный"));

    frame.attach(connected);
    connect(&frame, &EditorFrame::reqClose, this, &WDecoder::reqClose);
    connect(ui->Mode, &QComboBox::currentIndexChanged, this, &WDecoder::ModeSet);
    connect(ui->fixTime, &QSpinBox::valueChanged, this, &WDecoder::FixTime);
    connect(ui->adjTime, &QSpinBox::valueChanged, this, &WDecoder::AdjTime);

    frame.watch(ui->Mode, &QComboBox::currentIndexChanged, 1);
    frame.watch(ui->fixTime, &QSpinBox::valueChanged, 2);
    frame.watch(ui->adjTime, &QSpinBox::valueChanged, 4);
    frame.start();
}

WDecoder::~WDecoder() = default;

void WDecoder::ModeSet(int mode)
{
    ui->fixTime->setEnabled(mode != Adaptive);
    ui->adjTime->setEnabled(mode == Adaptive);
}

void WDecoder::FixTime(int ms)
{
    ui->fixTime->setValue(snapped(ui->fixTime, ms));
}

void WDecoder::AdjTime(int ms)
{
    ui->adjTime->setValue(snapped(ui->adjTime, ms));
}

void WDecoder::load()
{
    BlockWords words(block);
    if (words.word(1) > MaxCode)
        words.setWord(1, MaxCode);
    const int length = (words.word(1) + 1) * StepMs;
    if (words.word(0) & Adaptive) {
        ui->Mode->setCurrentIndex(Adaptive);
        ui->fixTime->setValue(20);
        ui->adjTime->setValue(length);
    } else {
        ui->Mode->setCurrentIndex(0);
        ui->adjTime->setValue(160);
        ui->fixTime->setValue(length);
    }
    ModeSet(ui->Mode->currentIndex());
}

bool WDecoder::store()
{
    BlockWords words(block);
    const bool adaptive = ui->Mode->currentIndex() == Adaptive;
    const int length = adaptive ? ui->adjTime->value() : ui->fixTime->value();
    words.setWord(0, adaptive ? 1 : 0);
    words.setWord(1, quint16(length / StepMs - 1));
    return true;
}

void WDecoder::defaults()
{
    BlockWords words(block);
    words.setWord(0, 0);
    words.setWord(1, 2);
    words.setWord(2, 0);
}

void WDecoder::liveWrite(TThread &thread, quint32)
{
    thread.testDecoder(LiveWrites::Set, index, block, BlockSize);
}
