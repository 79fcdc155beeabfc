#include "winput.h"

#include "blockwords.h"
#include "codecregisters.h"
#include "controllermodel.h"
#include "operations.h"
#include "settingdefaults.h"
#include "tthread.h"
#include "ui_winput.h"

#include <array>
#include <cmath>

namespace {

// AGC target level by code, and the spin box step that reaches the next code from there.
constexpr std::array<double, 8> AgcLevels = {-5.5, -8, -10, -12, -14, -17, -20, -24};
constexpr std::array<double, 8> AgcSteps = {2.5, 2, 2, 2, 2, 3, 3, 4};

// The block's words, one codec register each (its number in the high byte, its value in the low byte).
enum Word { Line1Word, Line2Word, GainWord, AgcGainWord, GateWord, AttackWord, DecayWord, DetectionWord, AgcWord };

// The frame's change id of a word: one bit per word, the word the live write sends.
constexpr quint32 changeOf(Word word)
{
    return 1u << word;
}

// Line registers: a 4-bit attenuation code, 15 for a line that is not connected. The additional line's code
// lies in bits 3..6 beside its routing bit; the main lines of both inputs share one register, a nibble each.
constexpr int LineOff = 15;
constexpr int MaxLineCode = 8;
constexpr int LineCodeMask = 15;
constexpr int Line1Shift = 3;
constexpr quint8 Line1Routed = 0x04;
constexpr quint8 Line1Off = quint8(Line1Routed | LineOff << Line1Shift);
constexpr quint8 BothLinesOff = 0xFF;
// Gain registers: a 7-bit code in 0.5 dB steps, the PGA's with a mute bit, the AGC's maximum shifted by one.
constexpr int GainMask = 127;
constexpr quint8 GainMuted = 0x80;
constexpr int AgcGainShift = 1;
// Noise gate register: bit 0 soft clipping, bits 1..5 the level, bits 6..7 the hysteresis.
constexpr quint8 GateClip = 0x01;
constexpr int GateLevelShift = 1;
constexpr int GateLevelMask = 31;
constexpr int GateHysteresisShift = 6;
// Attack and decay registers: bit 7 set, a 3-bit time code in bits 2..4.
constexpr quint8 TimeRegister = 0x80;
constexpr int TimeShift = 2;
constexpr int TimeMask = 7;
// Detection register: the signal delay in bits 0..2, the noise delay in bits 3..7.
constexpr int SignalDetMask = 7;
constexpr int NoiseDetShift = 3;
constexpr int NoiseDetMask = 31;
// AGC register: bit 7 on, the target level code in bits 4..6.
constexpr quint8 AgcOn = 0x80;
constexpr int AgcLevelShift = 4;
constexpr int AgcLevelMask = 7;

constexpr double LineStepDb = 1.5;
constexpr double GainStepDb = 0.5;
constexpr int MaxDecayMs = 4000;

// The level of a line code in dB, 0 down to -12 (0, not -0, for code 0).
double lineDb(int code)
{
    return 0.0 - LineStepDb * code;
}

// Detection delays below half a millisecond are shown as 0.
double detectionMs(int code)
{
    const double ms = 0.25 * std::ldexp(1.0, code);
    return ms < 0.5 ? 0 : ms;
}

// The noise gate's hysteresis choices, by their code.
std::array<QRadioButton *, 4> hysteresisButtons(const Ui::InputClass &ui)
{
    return {ui.radioNoiseGate_0, ui.radioNoiseGate_1, ui.radioNoiseGate_2, ui.radioNoiseGate_3};
}

// Attenuation code of a line from a stored nibble: none for a line that is not connected.
int lineCode(int nibble)
{
    return nibble == LineOff ? -1 : qMin(nibble, MaxLineCode);
}
} // namespace

WInput::WInput(TThread *thread, const quint8 *model, quint8 *block, quint8 index, quint8 level, bool connected,
               QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::InputClass>()), frame(this, *this, BlockView::Input, thread, level),
      block(block), index(index), lt(ControllerModel::isLT(qFromLittleEndian<quint16>(model)))
{
    ui->setupUi(this);
    frame.attach(connected);
    ui->tabs->setCurrentIndex(0);
    ui->tabs->setTabEnabled(ui->tabs->indexOf(ui->tabAgc), false);
    ui->boxLines->setTitle(lt ? tr("Вход микрофона") : tr("Вход приемника"));
    // The microphone input of the LT has no additional line.
    ui->boxL1->setEnabled(!lt);

    connect(&frame, &EditorFrame::reqClose, this, &WInput::reqClose);
    connect(ui->dialLine1, &QDial::valueChanged, this, &WInput::DialL1);
    connect(ui->dialLine2, &QDial::valueChanged, this, &WInput::DialL2);
    connect(ui->dialGain, &QDial::valueChanged, this, &WInput::DialGain);
    connect(ui->dialAgcLvl, &QDial::valueChanged, this, &WInput::DialAgcLvl);
    connect(ui->dialAgcGain, &QDial::valueChanged, this, &WInput::DialAgcGain);
    connect(ui->dialAttack, &QDial::valueChanged, this, &WInput::DialAttack);
    connect(ui->dialDecay, &QDial::valueChanged, this, &WInput::DialDecay);
    connect(ui->dialNoiseLvl, &QDial::valueChanged, this, &WInput::DialNoiseLvl);
    connect(ui->dialDetSignal, &QDial::valueChanged, this, &WInput::DialSignalDet);
    connect(ui->dialDetNoise, &QDial::valueChanged, this, &WInput::DialNoiseDet);
    connect(ui->spinLine1, &QDoubleSpinBox::valueChanged, this, &WInput::SpinL1);
    connect(ui->spinLine2, &QDoubleSpinBox::valueChanged, this, &WInput::SpinL2);
    connect(ui->spinGain, &QDoubleSpinBox::valueChanged, this, &WInput::SpinGain);
    connect(ui->spinAgcLvl, &QDoubleSpinBox::valueChanged, this, &WInput::SpinAgcLvl);
    connect(ui->spinAgcGain, &QDoubleSpinBox::valueChanged, this, &WInput::SpinAgcGain);
    connect(ui->boxAmp, &QGroupBox::toggled, this, &WInput::ChkAmp);
    connect(ui->radioPga, &QRadioButton::toggled, this, &WInput::ChkPga);
    connect(ui->radioAgc, &QRadioButton::toggled, this, &WInput::ChkAgc);

    // One bit per block word. A spin box reaches the mapper through its dial; the unregistered
    // radio buttons report through the partner they uncheck.
    frame.watch(ui->dialLine1, &QDial::valueChanged, changeOf(Line1Word));
    frame.watch(ui->boxL1, &QGroupBox::toggled, changeOf(Line1Word));
    frame.watch(ui->dialLine2, &QDial::valueChanged, changeOf(Line2Word));
    frame.watch(ui->boxL2, &QGroupBox::toggled, changeOf(Line2Word));
    frame.watch(ui->dialGain, &QDial::valueChanged, changeOf(GainWord));
    frame.watch(ui->boxAmp, &QGroupBox::toggled, changeOf(GainWord));
    frame.watch(ui->dialAgcGain, &QDial::valueChanged, changeOf(AgcGainWord));
    frame.watch(ui->dialNoiseLvl, &QDial::valueChanged, changeOf(GateWord));
    frame.watch(ui->checkClip, &QCheckBox::toggled, changeOf(GateWord));
    frame.watch(ui->radioNoiseGate_1, &QRadioButton::toggled, changeOf(GateWord));
    frame.watch(ui->radioNoiseGate_2, &QRadioButton::toggled, changeOf(GateWord));
    frame.watch(ui->radioNoiseGate_3, &QRadioButton::toggled, changeOf(GateWord));
    frame.watch(ui->dialAttack, &QDial::valueChanged, changeOf(AttackWord));
    frame.watch(ui->dialDecay, &QDial::valueChanged, changeOf(DecayWord));
    frame.watch(ui->dialDetSignal, &QDial::valueChanged, changeOf(DetectionWord));
    frame.watch(ui->dialDetNoise, &QDial::valueChanged, changeOf(DetectionWord));
    frame.watch(ui->dialAgcLvl, &QDial::valueChanged, changeOf(AgcWord));
    frame.watch(ui->radioAgc, &QRadioButton::toggled, changeOf(AgcWord));

    BlockWords words(block);
    const QList<quint8> regs = registers(index);
    for (int i = 0; i < regs.size(); ++i)
        words.setHigh(i, regs[i]);
    frame.start();
}

WInput::~WInput() = default;

QList<quint8> WInput::registers(int index)
{
    if (!BlockView::isValid(BlockView::Input, index))
        return {};
    const std::array<quint8, Words> regs = CodecRegisters::input(index);
    return {regs.begin(), regs.end()};
}

void WInput::DialL1(int code)
{
    ui->spinLine1->setValue(lineDb(code));
}

void WInput::DialL2(int code)
{
    ui->spinLine2->setValue(lineDb(code));
}

void WInput::SpinL1(double db)
{
    ui->dialLine1->setValue(int(-db / LineStepDb));
}

void WInput::SpinL2(double db)
{
    ui->dialLine2->setValue(int(-db / LineStepDb));
}

void WInput::ChkAmp(bool)
{
    applyAmpRules();
}

void WInput::ChkPga(bool on)
{
    if (on)
        applyAmpRules();
}

void WInput::ChkAgc(bool on)
{
    if (on)
        applyAmpRules();
}

void WInput::applyAmpRules()
{
    // With the amplifier off nothing inside it is live; otherwise the gain mode decides.
    const bool amp = ui->boxAmp->isChecked();
    const bool agc = amp && ui->radioAgc->isChecked();
    ui->boxGain->setEnabled(amp && !agc);
    if (amp)
        ui->checkClip->setEnabled(agc);
    ui->boxAgcLvl->setEnabled(agc);
    ui->boxAgcGain->setEnabled(agc);
    ui->tabs->setTabEnabled(ui->tabs->indexOf(ui->tabAgc), agc);
}

void WInput::DialGain(int code)
{
    ui->spinGain->setValue(GainStepDb * code);
}

void WInput::SpinGain(double db)
{
    ui->dialGain->setValue(int(db / GainStepDb));
}

void WInput::DialAgcLvl(int code)
{
    ui->spinAgcLvl->setSingleStep(AgcSteps[code]);
    ui->spinAgcLvl->setValue(AgcLevels[code]);
}

void WInput::SpinAgcLvl(double db)
{
    // The level just below or at db, except that anything from -6 up is the top level.
    int code = 0;
    if (db < -6) {
        code = 1;
        while (code < 7 && db < AgcLevels[code])
            ++code;
    }
    ui->spinAgcLvl->setSingleStep(AgcSteps[code]);
    ui->spinAgcLvl->setValue(AgcLevels[code]);
    ui->dialAgcLvl->setValue(code);
}

void WInput::DialAgcGain(int code)
{
    ui->spinAgcGain->setValue(GainStepDb * code);
}

void WInput::SpinAgcGain(double db)
{
    ui->dialAgcGain->setValue(int(db / GainStepDb));
}

void WInput::DialAttack(int code)
{
    ui->lineAttack->setText(QString::number(7 << code));
}

void WInput::DialDecay(int code)
{
    ui->lineDecay->setText(QString::number(qMin(50 << code, MaxDecayMs)));
}

void WInput::DialNoiseLvl(int code)
{
    const int db = -2 * (14 + code);
    ui->lineNoiseLvl->setText(db < -28 ? QString::number(db) : tr("Откл."));
}

void WInput::DialSignalDet(int code)
{
    ui->lineDetSignal->setText(QString::number(detectionMs(code)));
}

void WInput::DialNoiseDet(int code)
{
    // Past 32 ms the noise detection delay grows in steps of 64 ms.
    const double ms = code < 8 ? detectionMs(code) : 64.0 * (code - 7);
    ui->lineDetNoise->setText(QString::number(ms));
}

void WInput::load()
{
    const BlockWords words(block);

    const int line1 = lineCode((words.low(Line1Word) >> Line1Shift) & LineCodeMask);
    ui->boxL1->setChecked(line1 >= 0);
    ui->dialLine1->setValue(line1 >= 0 ? line1 : MaxLineCode);

    const quint8 lines = words.low(Line2Word);
    const int line2 = lineCode(index == 1 ? lines >> 4 : lines & LineCodeMask);
    ui->boxL2->setChecked(line2 >= 0);
    ui->dialLine2->setValue(line2 >= 0 ? line2 : MaxLineCode);

    ui->boxAmp->setChecked((words.low(GainWord) & GainMuted) == 0);
    ui->dialGain->setValue(words.low(GainWord) & GainMask);
    ui->dialAgcGain->setValue(words.low(AgcGainWord) >> AgcGainShift);

    const quint8 gate = words.low(GateWord);
    ui->dialNoiseLvl->setValue((gate >> GateLevelShift) & GateLevelMask);
    hysteresisButtons(*ui)[gate >> GateHysteresisShift]->setChecked(true);
    ui->checkClip->setChecked(gate & GateClip);

    ui->dialAttack->setValue((words.low(AttackWord) >> TimeShift) & TimeMask);
    ui->dialDecay->setValue((words.low(DecayWord) >> TimeShift) & TimeMask);
    ui->dialDetNoise->setValue(words.low(DetectionWord) >> NoiseDetShift);
    ui->dialDetSignal->setValue(words.low(DetectionWord) & SignalDetMask);

    if (words.low(AgcWord) & AgcOn) {
        ui->radioAgc->setChecked(true);
        ChkAgc(true);
    } else {
        ui->radioPga->setChecked(true);
        ChkPga(true);
    }
    ui->dialAgcLvl->setValue((words.low(AgcWord) >> AgcLevelShift) & AgcLevelMask);
}

bool WInput::store()
{
    // Each word's value is rebuilt whole; the register numbers stay.
    BlockWords words(block);
    words.setLow(Line1Word, ui->boxL1->isChecked()
                                ? quint8(Line1Routed | (ui->dialLine1->value() & LineCodeMask) << Line1Shift)
                                : Line1Off);
    // An input that does not exist has no main line register to fill.
    if (index <= 1) {
        const int code = ui->dialLine2->value() & LineCodeMask;
        // The other input's nibble stays 15: that line is not connected here.
        if (!ui->boxL2->isChecked())
            words.setLow(Line2Word, BothLinesOff);
        else
            words.setLow(Line2Word, index == 0 ? quint8(0xF0 | code) : quint8(0x0F | code << 4));
    }
    words.setLow(GainWord, quint8((ui->dialGain->value() & GainMask) | (ui->boxAmp->isChecked() ? 0 : GainMuted)));
    words.setLow(AgcGainWord, quint8((ui->dialAgcGain->value() & GainMask) << AgcGainShift));

    quint8 gate = quint8((ui->dialNoiseLvl->value() & GateLevelMask) << GateLevelShift);
    if (ui->checkClip->isChecked())
        gate |= GateClip;
    const auto hysteresis = hysteresisButtons(*ui);
    for (int steps = 1; steps < int(hysteresis.size()); ++steps) {
        if (hysteresis[steps]->isChecked()) {
            gate |= quint8(steps << GateHysteresisShift);
            break;
        }
    }
    words.setLow(GateWord, gate);

    words.setLow(AttackWord, quint8(TimeRegister | (ui->dialAttack->value() & TimeMask) << TimeShift));
    words.setLow(DecayWord, quint8(TimeRegister | (ui->dialDecay->value() & TimeMask) << TimeShift));
    words.setLow(DetectionWord, quint8((ui->dialDetSignal->value() & SignalDetMask) |
                                       (ui->dialDetNoise->value() & NoiseDetMask) << NoiseDetShift));
    words.setLow(AgcWord, quint8((ui->radioAgc->isChecked() ? AgcOn : 0) | (ui->dialAgcLvl->value() & AgcLevelMask)
                                                                               << AgcLevelShift));
    return true;
}

void WInput::defaults()
{
    BlockWords(block).setImageWords(SettingDefaults::input(lt, index), BlockView::blockOffset(BlockView::Input, index));
}

void WInput::liveWrite(TThread &thread, quint32 pending)
{
    const BlockWords words(block);
    for (int i = 0; i < Words; ++i) {
        if (pending & (1u << i))
            thread.testCodec(LiveWrites::Set, LiveWrites::CodecRegister, words.at(i), 2);
    }
}
