#pragma once

#include "Instruments/JX10.h"
#include "Instruments/ProgrammedSynth.h"

namespace corvane
{
/** "JX10 AM Synth": the JX10 model as an instrument module (24 parameters,
    45 programs, a 124-byte state block). Threads as ProgrammedSynth. */
class JX10Synth final : public ProgrammedSynth
{
public:
    JX10Synth();

    static const Tables tables;

private:
    ProgramTable table;
    JX10 engine;
};
} // namespace corvane
