/*
 * Decoder buffer editor. Word 0 holds the mode, fixed or adaptive, and word 1 a length code in 20
 * ms steps, edited through a mode combo box and one spin box per mode. The spin box of the mode
 * not chosen is disabled and shows an idle value. In test mode any change sends the whole six-byte
 * block, whatever the pending mask holds.
 */
#include "wdecoder.h"

#include "blockwords.h"
#include "operations.h"
#include "settingdefaults.h"
#include "tthread.h"
#include "ui_wdecoder.h"

namespace {
constexpr int BlockSize = 6;
constexpr int StepMs = 20;
constexpr int MaxCode = 8;
// Word 0 holds the mode, in the order of Mode's items.
enum BufferMode { Fixed = 0, Adaptive = 1 };
// Change ids of the live widgets.
enum Change { ModeChanged = 1, FixedChanged = 2, AdaptiveChanged = 4 };
// What the box of the mode not chosen shows: the shortest fixed buffer, an adaptive limit of 160 ms.
constexpr int IdleFixedMs = StepMs;
constexpr int IdleAdaptiveMs = 160;

// The nearest multiple of the box's step inside its range.
int snapped(const QSpinBox *box, int ms)
{
    const int step = box->singleStep();
    // With step 20, 45 ms snaps to 40 and 50 ms snaps to 60. setValue emits only on a change, so
    // snapping an already snapped value stops there.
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

    frame.watch(ui->Mode, &QComboBox::currentIndexChanged, ModeChanged);
    frame.watch(ui->fixTime, &QSpinBox::valueChanged, FixedChanged);
    frame.watch(ui->adjTime, &QSpinBox::valueChanged, AdaptiveChanged);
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
    // Codes above 8 are cut to 8 in the block itself.
    if (words.word(1) > MaxCode)
        words.setWord(1, MaxCode);
    // Code 3 gives (3 + 1) * 20 = 80 ms, and code 8 gives 180 ms.
    const int length = (words.word(1) + 1) * StepMs;
    if (words.word(0) & Adaptive) {
        ui->Mode->setCurrentIndex(Adaptive);
        ui->fixTime->setValue(IdleFixedMs);
        ui->adjTime->setValue(length);
    } else {
        ui->Mode->setCurrentIndex(Fixed);
        ui->adjTime->setValue(IdleAdaptiveMs);
        ui->fixTime->setValue(length);
    }
    // Called directly because setCurrentIndex emits nothing when the index is already current, as
    // index 0 is once the items are added.
    ModeSet(ui->Mode->currentIndex());
}

bool WDecoder::store()
{
    BlockWords words(block);
    const bool adaptive = ui->Mode->currentIndex() == Adaptive;
    const int length = adaptive ? ui->adjTime->value() : ui->fixTime->value();
    words.setWord(0, adaptive ? Adaptive : Fixed);
    // A length of 80 ms stores code 80 / 20 - 1 = 3.
    words.setWord(1, quint16(length / StepMs - 1));
    return true;
}

void WDecoder::defaults()
{
    BlockWords(block).setImageWords(SettingDefaults::decoder(index), BlockView::blockOffset(BlockView::Decoder, index));
}

void WDecoder::liveWrite(TThread &thread, quint32)
{
    thread.testDecoder(LiveWrites::Set, index, block, BlockSize);
}
