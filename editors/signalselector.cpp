/*
 * Maps the output and recorder level block onto form widgets found by name: four signal groups,
 * each with a dial and a text line, and an amplifier group with a dial and a spin box. load and
 * store convert between the block's low bytes and the widgets, and setRegisters fills the high
 * bytes with register numbers.
 */
#include "signalselector.h"

#include "blockwords.h"
#include "codecregisters.h"
#include "editorframe.h"

#include <QDial>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QWidget>

namespace {
// Step 118 and above is shown as off, and load never sets a dial higher.
constexpr int MaxStep = 118;
constexpr int MaxGain = 9;
constexpr quint8 SignalOn = 0x80;
// Bits 0 and 3 both switch the output amplifier on.
constexpr quint8 AmpOn = 0x09;

// The codec's attenuation steps 104..117 leave the half-decibel scale.
constexpr std::array<float, 14> LowSteps = {-52.2f, -52.7f, -53.7f, -54.2f, -55.3f, -56.7f, -58.3f,
                                            -60.2f, -62.7f, -64.3f, -66.2f, -68.7f, -72.2f, -78.3f};

template <class T> T *child(QWidget *form, const QString &name)
{
    return form->findChild<T *>(name);
}
} // namespace

SignalSelector::SignalSelector(QWidget *form)
    : ampBox(child<QGroupBox>(form, "boxAmp")), ampGain(child<QDial>(form, "dialAmp")),
      ampSpinBox(child<QSpinBox>(form, "spinAmp"))
{
    for (int i = 0; i < Signals; ++i) {
        const QString n = QString::number(i + 1);
        boxes[i] = child<QGroupBox>(form, "box" + n);
        dials[i] = child<QDial>(form, "dial" + n);
        lines[i] = child<QLineEdit>(form, "line" + n);
    }
}

std::array<quint8, SignalSelector::Words> SignalSelector::registers(int index, bool lt)
{
    return CodecRegisters::output(lt, index);
}

QString SignalSelector::attenuation(int step)
{
    if (step >= MaxStep)
        return tr("Откл.");
    float db;
    if (step >= MaxStep - int(LowSteps.size())) {
        db = LowSteps[step - (MaxStep - int(LowSteps.size()))];
    } else {
        // Steps below 104 are 0.5 dB each plus a small correction: step 40 gives -(20 + 0.1) =
        // -20.1 and step 100 gives -50.3. Step 104 reads LowSteps[0], which is -52.2.
        const float correction = step < 38 ? 0.0f : step < 72 ? 0.1f : step < 99 ? 0.2f : 0.3f;
        db = 0.0f - (step * 0.5f + correction);
    }
    return QString::number(db, 'g', 6);
}

void SignalSelector::setRegisters(BlockWords &words, int index, bool lt)
{
    if (index < 0 || index >= CodecRegisters::Outputs)
        return;
    const std::array<quint8, Words> regs = registers(index, lt);
    for (int i = 0; i < Words; ++i)
        words.setHigh(i, regs[i]);
}

void SignalSelector::load(const BlockWords &words)
{
    for (int i = 0; i < Signals; ++i) {
        // Bit 7 of a signal's low byte means on and bits 0..6 hold its step, so 0x95 loads as on
        // with step 21.
        boxes[i]->setChecked(words.low(i) & SignalOn);
        dials[i]->setValue(qMin(words.low(i) & 0x7F, MaxStep));
    }
    ampBox->setChecked(words.low(AmpWord) & AmpOn);
    // The amplifier gain sits in the high nibble, clamped to 9, so 0x39 loads as on with gain 3.
    ampGain->setValue(qMin(words.low(AmpWord) >> 4, MaxGain));
}

void SignalSelector::store(BlockWords &words) const
{
    for (int i = 0; i < Signals; ++i)
        words.setLow(i, quint8(dials[i]->value() | (boxes[i]->isChecked() ? SignalOn : 0)));
    // Both amplifier bits are written when it is on, so gain 3 with the amplifier on stores 0x39.
    words.setLow(AmpWord, quint8(ampGain->value() * 16 + (ampBox->isChecked() ? AmpOn : 0)));
}

void SignalSelector::watch(EditorFrame &frame, const std::array<int, Signals> &signalIds, int ampId)
{
    for (int i = 0; i < Signals; ++i) {
        frame.watch(dials[i], &QDial::valueChanged, signalIds[i]);
        frame.watch(boxes[i], &QGroupBox::toggled, signalIds[i]);
    }
    // The spin box reaches the mapper through the dial.
    frame.watch(ampGain, &QDial::valueChanged, ampId);
    frame.watch(ampBox, &QGroupBox::toggled, ampId);
}

void SignalSelector::showAttenuation(int signal, int step)
{
    lines[signal]->setText(attenuation(step));
}

void SignalSelector::dialAmp(int gain)
{
    // setValue emits only when the value changes, so the dial and spin box echo each other once
    // and stop.
    ampSpinBox->setValue(gain);
}

void SignalSelector::spinAmp(int gain)
{
    ampGain->setValue(gain);
}
