#pragma once

#include <QtGlobal>
#include <array>

// The codec register each word of the register-write blocks sets (the word's high byte): the codec
// block, the two audio inputs and the six output selectors, output selector 4 doubling as the
// recorder's level block. The editors, the defaults and the settings read them here.
class CodecRegisters
{
public:
    static constexpr int CodecWords = 20;
    static constexpr int InputWords = 9;
    static constexpr int OutputWords = 5;
    static constexpr int Inputs = 2;
    static constexpr int Outputs = 6;

    static const std::array<quint8, CodecWords> &codec();
    // Zeros for an input that does not exist.
    static std::array<quint8, InputWords> input(int index);
    // Zeros for an output that does not exist. On the LT each radio's receiver and microphone reach the
    // codec on swapped inputs.
    static std::array<quint8, OutputWords> output(bool lt, int index);
};
