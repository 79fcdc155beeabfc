#include "wencoder.h"

#include "accesslevel.h"
#include "blockwords.h"
#include "settingdefaults.h"
#include "ui_wencoder.h"

namespace {
enum Flag : quint16 { PttControlled = 1, Vad = 2, Vbr = 4, NoiseSuppressor = 8 };
enum VadItem { VadOff = 0, VadOn = 1, VbrOn = 2 };

constexpr int PacketStepMs = 20;
constexpr quint16 MaxPacketCode = 8;
constexpr quint16 MaxRate = 9;
constexpr int GainShift = 7;

// Gains are dial values 0..255 kept seven bits up in a 15-bit word.
int gain(quint16 word)
{
    return (word >> GainShift) & 255;
}
quint16 gainWord(int value)
{
    return quint16((value << GainShift) & 0x7FFF);
}
} // namespace

WEncoder::WEncoder(TThread *thread, quint8 *block, quint8 level, bool connected, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::EncoderClass>()), frame(this, *this, BlockView::Encoder, thread, level),
      block(block)
{
    ui->setupUi(this);
    ui->Run->addItems({tr("Постоянный"), tr("Управление по РТТ")});
    ui->Vad->addItems({tr("Отключено"), tr("Режим VAD"), tr("Режим VBR")});
    ui->Anc->addItems({tr("Отключен"), tr("Включен")});
    // The leading blanks line the rates up.
    ui->Rate->addItems({tr("Отключено."), tr(" 6.0 кбит/с"), tr(" 6.1 кбит/с"), tr(" 7.2 кбит/с"), tr(" 8.0 кбит/с"),
                        tr("11.0 кбит/с"), tr("11.8 кбит/с"), tr("15.0 кбит/с"), tr("17.6 кбит/с"), tr("18.2 кбит/с")});
    frame.attach(connected);
    connect(&frame, &EditorFrame::reqClose, this, &WEncoder::reqClose);

    // The gains and the noise suppressor are for the service levels that tune the vocoder.
    const bool tuning = AccessLevel::may(level, AccessLevel::TuneEncoder);
    ui->boxVad->setVisible(tuning);
    ui->boxAnc->setVisible(tuning);
    ui->Anc->setEnabled(tuning);
    frame.start();
}

WEncoder::~WEncoder() = default;

void WEncoder::load()
{
    BlockWords words(block);
    const quint16 flags = words.word(0);
    ui->Run->setCurrentIndex(flags & PttControlled ? 1 : 0);
    // A word with both voice flags is a VBR encoder.
    ui->Vad->setCurrentIndex(flags & Vbr ? VbrOn : flags & Vad ? VadOn : VadOff);
    ui->Anc->setCurrentIndex(flags & NoiseSuppressor ? 1 : 0);

    if (words.word(1) > MaxRate)
        words.setWord(1, MaxRate);
    EditorFrame::setClampedIndex(ui->Rate, words.word(1));

    if (words.word(2) > MaxPacketCode)
        words.setWord(2, MaxPacketCode);
    ui->Time->setValue(words.word(2) * PacketStepMs);

    ui->spinVad->setValue(gain(words.word(3)));
    ui->dialVad->setValue(gain(words.word(3)));
    ui->spinAnc->setValue(gain(words.word(4)));
    ui->dialAnc->setValue(gain(words.word(4)));
}

bool WEncoder::store()
{
    BlockWords words(block);
    quint16 flags = 0;
    if (ui->Run->currentIndex() == 1)
        flags |= PttControlled;
    if (ui->Vad->currentIndex() == VadOn)
        flags |= Vad;
    else if (ui->Vad->currentIndex() == VbrOn)
        flags |= Vbr;
    if (ui->Anc->currentIndex() == 1)
        flags |= NoiseSuppressor;
    words.setWord(0, flags);
    words.setWord(1, quint16(ui->Rate->currentIndex()));
    // A duration between the steps counts as the step below it.
    words.setWord(2, quint16(ui->Time->value() / PacketStepMs));
    words.setWord(3, gainWord(ui->dialVad->value()));
    words.setWord(4, gainWord(ui->dialAnc->value()));
    return true;
}

void WEncoder::defaults()
{
    // Both encoders have the same defaults, so the first one's serve whichever this window shows.
    BlockWords(block).setImageWords(SettingDefaults::encoder(0), BlockView::blockOffset(BlockView::Encoder, 0));
}
