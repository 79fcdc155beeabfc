/*
 * Amplifier editor with a gain dial and its dB readout, bound to word 0, and two modulation radio
 * buttons, bound to word 1. The frame loads and stores through load and store. In test mode,
 * liveWrite sends only the settings whose change ids are in the pending mask.
 */
#include "wamp.h"

#include "blockwords.h"
#include "operations.h"
#include "settingdefaults.h"
#include "tthread.h"
#include "ui_wamp.h"

#include <array>

namespace {
constexpr int GainChanged = 1;
constexpr int ModulationChanged = 2;
constexpr int MaxGain = 63;

// The amplifier's gain in dB for each code.
constexpr std::array<double, MaxGain + 1> GainDb = {
    -141.5, -72.8, -70.3, -66.8, -64.3, -60.8, -58.3, -54.7, -52.2, -48.7, -46.2, -42.7, -40.2, -36.7, -34.2, -30.6,
    -28.1,  -25.6, -23.7, -22.1, -19.6, -17.6, -16,   -13.4, -11.5, -9.8,  -7.2,  -5.2,  -3.5,  -1.6,  0.3,   2.5,
    3.6,    4.6,   5.6,   6.9,   8,     9.1,   10.1,  11.1,  12.9,  14,    15,    16.6,  18.1,  19.5,  20.5,  21.2,
    21.6,   22,    22.4,  22.9,  23.4,  23.9,  24.4,  24.9,  25.4,  25.9,  26.5,  27,    27.6,  28.2,  28.8,  29.5,
};
} // namespace

WAmp::WAmp(TThread *thread, quint8 *block, quint8 level, bool connected, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::AmpClass>()), frame(this, *this, BlockView::Amp, thread, level),
      block(block)
{
    ui->setupUi(this);
    frame.attach(connected);
    connect(&frame, &EditorFrame::reqClose, this, &WAmp::reqClose);
    connect(ui->dialGain, &QDial::valueChanged, this, &WAmp::setGain);
    frame.watch(ui->dialGain, &QDial::valueChanged, GainChanged);
    frame.watch(ui->radioFLM, &QRadioButton::toggled, ModulationChanged);
    // Both radios share one id: switching modulation toggles both, and the mask ORs the same bit.
    frame.watch(ui->radioPWM, &QRadioButton::toggled, ModulationChanged);
    frame.start();
}

WAmp::~WAmp() = default;

QString WAmp::gainText(int code)
{
    // Codes outside 0..63 take the nearest end; code 30 shows 0.3 and code 40 shows 12.9.
    return QString::number(GainDb[qBound(0, code, MaxGain)], 'g', 6);
}

void WAmp::setGain(int code)
{
    ui->lineGain->setText(gainText(code));
}

void WAmp::load()
{
    BlockWords words(block);
    ui->dialGain->setValue(words.high(0) & MaxGain);
    // The modulation comes from the high byte of word 1: 0xD5 is pulse-width and 0xD6 is
    // sigma-delta.
    switch (words.high(1)) {
    case PulseWidth >> 8:
        ui->radioPWM->setChecked(true);
        break;
    case SigmaDelta >> 8:
        ui->radioFLM->setChecked(true);
        break;
    default:
        // An amplifier mode the controller does not know: sigma-delta, in the block as well.
        words.setWord(1, SigmaDelta);
        ui->radioFLM->setChecked(true);
        break;
    }
}

bool WAmp::store()
{
    BlockWords words(block);
    // The gain code goes into the high byte and the low byte is zero, so code 40 stores 0x2800.
    words.setWord(0, quint16((ui->dialGain->value() & MaxGain) << 8));
    if (ui->radioFLM->isChecked())
        words.setWord(1, SigmaDelta);
    else if (ui->radioPWM->isChecked())
        words.setWord(1, PulseWidth);
    // If neither radio is checked, word 1 keeps its value; store never fails.
    return true;
}

void WAmp::defaults()
{
    BlockWords(block).setImageWords(SettingDefaults::amplifier(), BlockView::blockOffset(BlockView::Amp, 0));
}

void WAmp::liveWrite(TThread &thread, quint32 pending)
{
    // One byte each: the high byte of the word, which the worker sends first.
    const BlockWords words(block);
    // The gain id is bit 0 and the modulation id bit 1, so a mask of 3 sends both, gain first.
    if (pending & GainChanged)
        thread.testCodec(LiveWrites::Set, LiveWrites::CodecAmplifier, words.at(0), 1);
    if (pending & ModulationChanged)
        thread.testCodec(LiveWrites::Set, LiveWrites::CodecAmplifier, words.at(1), 1);
}
