#include "woutput.h"

#include "blockwords.h"
#include "controllermodel.h"
#include "operations.h"
#include "tthread.h"
#include "ui_woutput.h"

namespace {
using Lows = std::array<quint8, SignalSelector::Words>;

// Default low bytes by output index; the words not named are 0.
constexpr std::array<Lows, 6> LtDefaults = {{
    {0x80, 0, 0, 0, 9},
    {0, 0, 0x80, 0, 9},
    {0x80, 0, 0, 0, 13},
    {0, 0, 0, 0, 5},
    {0x80, 0x80, 0x80, 0x80, 13},
    {0, 0, 0, 0, 6},
}};
constexpr std::array<Lows, 6> NtDefaults = {{
    {0, 150, 0, 17, 9},
    {0, 22, 0, 145, 9},
    {0, 0, 0, 0, 6},
    {0, 0, 0, 0, 5},
    {0x80, 0x80, 0x80, 0x80, 13},
    {0, 0, 0, 0, 6},
}};
} // namespace

WOutput::WOutput(TThread *thread, const quint8 *model, quint8 *block, quint8 index, quint8 level, bool connected,
                 QWidget *parent)
    : QWidget(parent), ui(EditorFrame::setUpForm<Ui::OutputClass>(this)),
      frame(this, *this, BlockView::Output, thread, level), selector(this), block(block), index(index),
      lt(ControllerModel::isLT(qFromLittleEndian<quint16>(model)))
{
    frame.attach(connected);
    connect(&frame, &EditorFrame::reqClose, this, &WOutput::reqClose);
    connect(ui->dial1, &QDial::valueChanged, this, &WOutput::Dial1);
    connect(ui->dial2, &QDial::valueChanged, this, &WOutput::Dial2);
    connect(ui->dial3, &QDial::valueChanged, this, &WOutput::Dial3);
    connect(ui->dial4, &QDial::valueChanged, this, &WOutput::Dial4);
    connect(ui->dialAmp, &QDial::valueChanged, this, &WOutput::DialAmp);
    connect(ui->spinAmp, &QSpinBox::valueChanged, this, &WOutput::SpinAmp);
    // One bit per block word.
    selector.watch(frame, {1 << 0, 1 << 1, 1 << 2, 1 << 3}, 1 << SignalSelector::AmpWord);

    BlockWords words(block);
    SignalSelector::setRegisters(words, index, lt);
    frame.start();
}

WOutput::~WOutput() = default;

void WOutput::load()
{
    selector.load(BlockWords(block));
}

bool WOutput::store()
{
    BlockWords words(block);
    selector.store(words);
    return true;
}

void WOutput::defaults()
{
    if (index >= LtDefaults.size())
        return;
    BlockWords words(block);
    const Lows &lows = lt ? LtDefaults[index] : NtDefaults[index];
    for (int i = 0; i < SignalSelector::Words; ++i)
        words.setLow(i, lows[i]);
}

void WOutput::liveWrite(TThread &thread, quint32 pending)
{
    const BlockWords words(block);
    for (int i = 0; i < SignalSelector::Words; ++i) {
        if (pending & (1u << i))
            thread.testCodec(LiveWrites::Set, LiveWrites::CodecRegister, words.at(i), 2);
    }
}
