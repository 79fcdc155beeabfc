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

constexpr int LineOff = 15;
constexpr int MaxLineCode = 8;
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
    frame.watch(ui->dialLine1, &QDial::valueChanged, 1 << 0);
    frame.watch(ui->boxL1, &QGroupBox::toggled, 1 << 0);
    frame.watch(ui->dialLine2, &QDial::valueChanged, 1 << 1);
    frame.watch(ui->boxL2, &QGroupBox::toggled, 1 << 1);
    frame.watch(ui->dialGain, &QDial::valueChanged, 1 << 2);
    frame.watch(ui->boxAmp, &QGroupBox::toggled, 1 << 2);
    frame.watch(ui->dialAgcGain, &QDial::valueChanged, 1 << 3);
    frame.watch(ui->dialNoiseLvl, &QDial::valueChanged, 1 << 4);
    frame.watch(ui->checkClip, &QCheckBox::toggled, 1 << 4);
    frame.watch(ui->radioNoiseGate_1, &QRadioButton::toggled, 1 << 4);
    frame.watch(ui->radioNoiseGate_2, &QRadioButton::toggled, 1 << 4);
    frame.watch(ui->radioNoiseGate_3, &QRadioButton::toggled, 1 << 4);
    frame.watch(ui->dialAttack, &QDial::valueChanged, 1 << 5);
    frame.watch(ui->dialDecay, &QDial::valueChanged, 1 << 6);
    frame.watch(ui->dialDetSignal, &QDial::valueChanged, 1 << 7);
    frame.watch(ui->dialDetNoise, &QDial::valueChanged, 1 << 7);
    frame.watch(ui->dialAgcLvl, &QDial::valueChanged, 1 << 8);
    frame.watch(ui->radioAgc, &QRadioButton::toggled, 1 << 8);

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

    const int line1 = lineCode((words.low(0) >> 3) & 15);
    ui->boxL1->setChecked(line1 >= 0);
    ui->dialLine1->setValue(line1 >= 0 ? line1 : MaxLineCode);

    const int line2 = lineCode(index == 1 ? words.low(1) >> 4 : words.low(1) & 15);
    ui->boxL2->setChecked(line2 >= 0);
    ui->dialLine2->setValue(line2 >= 0 ? line2 : MaxLineCode);

    ui->boxAmp->setChecked((words.low(2) & 0x80) == 0);
    ui->dialGain->setValue(words.low(2) & 127);
    ui->dialAgcGain->setValue(words.low(3) >> 1);

    const quint8 gate = words.low(4);
    ui->dialNoiseLvl->setValue((gate >> 1) & 31);
    const std::array<QRadioButton *, 4> hysteresis = {ui->radioNoiseGate_0, ui->radioNoiseGate_1, ui->radioNoiseGate_2,
                                                      ui->radioNoiseGate_3};
    hysteresis[gate >> 6]->setChecked(true);
    ui->checkClip->setChecked(gate & 1);

    ui->dialAttack->setValue((words.low(5) >> 2) & 7);
    ui->dialDecay->setValue((words.low(6) >> 2) & 7);
    ui->dialDetNoise->setValue(words.low(7) >> 3);
    ui->dialDetSignal->setValue(words.low(7) & 7);

    if (words.low(8) & 0x80) {
        ui->radioAgc->setChecked(true);
        ChkAgc(true);
    } else {
        ui->radioPga->setChecked(true);
        ChkPga(true);
    }
    ui->dialAgcLvl->setValue((words.low(8) >> 4) & 7);
}

bool WInput::store()
{
    // Each word's value is rebuilt whole; the register numbers stay.
    BlockWords words(block);
    words.setLow(0, ui->boxL1->isChecked() ? quint8(4 | (ui->dialLine1->value() & 15) << 3) : 0x7C);
    // An input that does not exist has no main line register to fill.
    if (index <= 1) {
        const int code = ui->dialLine2->value() & 15;
        // The other input's nibble stays 15: that line is not connected here.
        if (!ui->boxL2->isChecked())
            words.setLow(1, 0xFF);
        else
            words.setLow(1, index == 0 ? quint8(0xF0 | code) : quint8(0x0F | code << 4));
    }
    words.setLow(2, quint8((ui->dialGain->value() & 127) | (ui->boxAmp->isChecked() ? 0 : 0x80)));
    words.setLow(3, quint8((ui->dialAgcGain->value() & 127) << 1));

    quint8 gate = quint8((ui->dialNoiseLvl->value() & 31) << 1);
    if (ui->checkClip->isChecked())
        gate |= 1;
    if (ui->radioNoiseGate_1->isChecked())
        gate |= 0x40;
    else if (ui->radioNoiseGate_2->isChecked())
        gate |= 0x80;
    else if (ui->radioNoiseGate_3->isChecked())
        gate |= 0xC0;
    words.setLow(4, gate);

    words.setLow(5, quint8(0x80 | (ui->dialAttack->value() & 7) << 2));
    words.setLow(6, quint8(0x80 | (ui->dialDecay->value() & 7) << 2));
    words.setLow(7, quint8((ui->dialDetSignal->value() & 7) | (ui->dialDetNoise->value() & 31) << 3));
    words.setLow(8, quint8((ui->radioAgc->isChecked() ? 0x80 : 0) | (ui->dialAgcLvl->value() & 7) << 4));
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
