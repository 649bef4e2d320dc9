#pragma once

#include "Instruments/ProgrammedSynth.h"
#include "Instruments/mdaPiano.h"

namespace corvane
{
/** "MDA Piano": the piano model as an instrument module (12 parameters,
    8 programs, a 76-byte state block). Threads as ProgrammedSynth. */
class PianoSynth final : public ProgrammedSynth
{
public:
    PianoSynth();

    static const Tables tables;

private:
    ProgramTable table;
    mdaPiano engine;
};
} // namespace corvane
