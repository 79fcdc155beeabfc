/*
 * Holds the register numbers of the codec, input and output register-write blocks as fixed tables
 * and hands them out, giving all-zero arrays for an index out of range. Only the output registers
 * depend on the model: the LT's are made from the NT row by two swaps rather than kept as a table
 * of their own.
 */
#include "codecregisters.h"

#include <utility>

namespace {
constexpr std::array<quint8, CodecRegisters::CodecWords> CodecTable = {0x00, 0x01, 0x02, 0x65, 0x66, 0x04, 0x05,
                                                                       0x06, 0x0B, 0x03, 0x07, 0x08, 0x09, 0x0C,
                                                                       0x25, 0x26, 0x28, 0x2A, 0x2B, 0x2C};
constexpr std::array<std::array<quint8, CodecRegisters::InputWords>, CodecRegisters::Inputs> InputTable = {{
    {22, 18, 16, 30, 31, 105, 106, 35, 29},
    {19, 17, 15, 27, 28, 103, 104, 34, 26},
}};
// The T-530NT's; the LT exchanges words 0 and 1 and words 2 and 3.
constexpr std::array<std::array<quint8, CodecRegisters::OutputWords>, CodecRegisters::Outputs> NtOutputTable = {{
    {0x5B, 0x5C, 0x58, 0x59, 0x5D},
    {0x54, 0x55, 0x51, 0x52, 0x56},
    {0x3F, 0x40, 0x3C, 0x3D, 0x41},
    {0x46, 0x47, 0x43, 0x44, 0x48},
    {0x31, 0x32, 0x2E, 0x2F, 0x33},
    {0x38, 0x39, 0x35, 0x36, 0x3A},
}};
} // namespace

const std::array<quint8, CodecRegisters::CodecWords> &CodecRegisters::codec()
{
    // Returned by reference, as the codec block has no index to check.
    return CodecTable;
}

std::array<quint8, CodecRegisters::InputWords> CodecRegisters::input(int index)
{
    if (index < 0 || index >= Inputs)
        return {};
    return InputTable[index];
}

std::array<quint8, CodecRegisters::OutputWords> CodecRegisters::output(bool lt, int index)
{
    if (index < 0 || index >= Outputs)
        return {};
    // A copy, so the swaps below leave the shared table untouched.
    std::array<quint8, OutputWords> regs = NtOutputTable[index];
    if (lt) {
        // For output 0 on the LT this gives {0x5C, 0x5B, 0x59, 0x58, 0x5D}; the fifth word keeps
        // its register.
        std::swap(regs[0], regs[1]);
        std::swap(regs[2], regs[3]);
    }
    return regs;
}
