#pragma once

#include "Instruments/Nimbrel2Synth.h"

namespace corvane::test
{
/** The pad bank, generated once per test executable (it takes a while). */
inline PadSampleBank::Ptr sharedPadBank()
{
    static const PadSampleBank::Ptr bank = Nimbrel2Synth::generatePadBank();
    return bank;
}
} // namespace corvane::test
