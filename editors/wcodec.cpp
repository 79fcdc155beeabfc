#include "wcodec.h"

#include "blockwords.h"
#include "ui_wcodec.h"

namespace {
constexpr std::array<quint8, WCodec::Words> Registers = {0x00, 0x01, 0x02, 0x65, 0x66, 0x04, 0x05, 0x06, 0x0B, 0x03,
                                                         0x07, 0x08, 0x09, 0x0C, 0x25, 0x26, 0x28, 0x2A, 0x2B, 0x2C};
constexpr std::array<quint8, WCodec::Words> Defaults = {0x00, 0x80, 0x00, 0x00, 0x00, 0x20, 0x1E, 0x00, 0x01, 0x91,
                                                        0x0A, 0xC0, 0x40, 0xD0, 0xC0, 0x16, 0x80, 0x4A, 0x00, 0x00};
} // namespace

WCodec::WCodec(quint8 *block, quint8 level, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::CodecClass>()), frame(this, *this, BlockView::Codec, nullptr, level),
      block(block)
{
    ui->setupUi(this);
    frame.attach(false);
    connect(&frame, &EditorFrame::reqClose, this, &WCodec::reqClose);

    BlockWords words(block);
    for (int i = 0; i < Words; ++i)
        words.setWord(i, quint16(Registers[i] << 8 | words.low(i)));
    frame.start();
}

WCodec::~WCodec() = default;

std::array<quint8, WCodec::Words> WCodec::registers()
{
    return Registers;
}

std::array<quint8, WCodec::Words> WCodec::defaultValues()
{
    return Defaults;
}

std::array<QLineEdit *, WCodec::Words - WCodec::FirstShown> WCodec::fields() const
{
    return {ui->Rate, ui->Clk,  ui->Div, ui->Pll_J, ui->Pll_HD, ui->Pll_LD, ui->Pll_R, ui->Pll,  ui->Path,
            ui->SrlA, ui->SrlB, ui->Flt, ui->Pwr1,  ui->Pwr2,   ui->Pwr3,   ui->Pwr4,  ui->DacL, ui->DacR};
}

void WCodec::load()
{
    const BlockWords words(block);
    const auto edits = fields();
    for (int i = 0; i < int(edits.size()); ++i)
        edits[i]->setText(QString::number(words.low(FirstShown + i), 16).toUpper().rightJustified(2, '0'));
}

bool WCodec::store()
{
    // Words 0 and 1 keep their values: the window does not show them, so a save must not change them.
    BlockWords words(block);
    const auto edits = fields();
    for (int i = 0; i < int(edits.size()); ++i)
        words.setLow(FirstShown + i, quint8(edits[i]->text().trimmed().toUInt(nullptr, 16)));
    return true;
}

void WCodec::defaults()
{
    BlockWords words(block);
    for (int i = 0; i < Words; ++i)
        words.setLow(i, Defaults[i]);
}
