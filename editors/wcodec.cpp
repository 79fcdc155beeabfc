/*
 * Codec start-up editor. Each word of the block pairs a codec register number in its high byte
 * with a value in its low byte. Words 2 onward appear as two-digit hexadecimal line edits, in the
 * order fields() returns. There is no thread, so the editor only loads, stores and writes
 * defaults.
 */
#include "wcodec.h"

#include "blockwords.h"
#include "codecregisters.h"
#include "settingdefaults.h"
#include "ui_wcodec.h"

WCodec::WCodec(quint8 *block, quint8 level, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::CodecClass>()), frame(this, *this, BlockView::Codec, nullptr, level),
      block(block)
{
    ui->setupUi(this);
    frame.attach(false);
    connect(&frame, &EditorFrame::reqClose, this, &WCodec::reqClose);

    // The register numbers are written on every construction, defaults mode included, before
    // start() loads or writes defaults.
    BlockWords words(block);
    const auto &regs = registers();
    for (int i = 0; i < Words; ++i)
        words.setHigh(i, regs[i]);
    frame.start();
}

WCodec::~WCodec() = default;

const std::array<quint8, WCodec::Words> &WCodec::registers()
{
    return CodecRegisters::codec();
}

std::array<quint8, WCodec::Words> WCodec::defaultValues()
{
    std::array<quint8, Words> values{};
    const SettingDefaults::Words words = SettingDefaults::codec();
    for (int i = 0; i < Words; ++i)
        values[i] = quint8(words.at(i).second);
    return values;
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
    BlockWords(block).setImageWords(SettingDefaults::codec(), BlockView::blockOffset(BlockView::Codec, 0));
}
