#pragma once

#include "codecregisters.h"

#include <QCoreApplication>
#include <QString>
#include <array>

class BlockWords;
class EditorFrame;
class QDial;
class QGroupBox;
class QLineEdit;
class QSpinBox;
class QWidget;

// The level block that the output and recorder editors share: five codec register writes, four
// signals mixed into an output (on, attenuation step) and the output amplifier (on, gain). It works
// on the signal widgets of the editor's form, found by their object names.
class SignalSelector
{
    Q_DECLARE_TR_FUNCTIONS(SignalSelector)

public:
    static constexpr int Words = CodecRegisters::OutputWords;
    static constexpr int Signals = 4;
    static constexpr int AmpWord = 4;

    explicit SignalSelector(QWidget *form);

    // The codec registers of an output's five words (zeros for an output that does not exist). On the
    // LT each radio's receiver and microphone reach the codec on swapped inputs.
    static std::array<quint8, Words> registers(int index, bool lt);
    // The attenuation of a step as the signal groups show it, "Откл." for the last step.
    static QString attenuation(int step);

    // Register numbers into the high bytes, the values kept; an output that does not exist keeps its bytes.
    static void setRegisters(BlockWords &words, int index, bool lt);
    void load(const BlockWords &words);
    void store(BlockWords &words) const;

    // Registers every level widget with the change mapper: signal i under signalId(i), the amplifier
    // under ampId.
    void watch(EditorFrame &frame, const std::array<int, Signals> &signalIds, int ampId);

    // The slots Dial1..Dial4(int), DialAmp(int) and SpinAmp(int) forward here.
    void showAttenuation(int signal, int step);
    void dialAmp(int gain);
    void spinAmp(int gain);

    QDial *dial(int signal) const { return dials[signal]; }
    QDial *ampDial() const { return ampGain; }
    QSpinBox *ampSpin() const { return ampSpinBox; }

private:
    std::array<QGroupBox *, Signals> boxes;
    std::array<QDial *, Signals> dials;
    std::array<QLineEdit *, Signals> lines;
    QGroupBox *ampBox;
    QDial *ampGain;
    QSpinBox *ampSpinBox;
};
