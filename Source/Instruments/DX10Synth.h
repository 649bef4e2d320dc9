#pragma once

#include "Instruments/DX10.h"
#include "Instruments/ProgrammedSynth.h"

namespace corvane
{
/** "DX10 FM Synth": the DX10 model as an instrument module (16 parameters,
    22 programs, a 92-byte state block). Threads as ProgrammedSynth. */
class DX10Synth final : public ProgrammedSynth
{
public:
    DX10Synth();

    static const Tables tables;

private:
    ProgramTable table;
    DX10 engine;
};
} // namespace corvane
