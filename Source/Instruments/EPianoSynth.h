#pragma once

#include "Instruments/ProgrammedSynth.h"
#include "Instruments/mdaEPiano.h"

namespace corvane
{
/** "MDA E-Piano": the electric-piano model as an instrument module
    (12 parameters, 5 programs, a 76-byte state block). Threads as
    ProgrammedSynth. */
class EPianoSynth final : public ProgrammedSynth
{
public:
    EPianoSynth();

    static const Tables tables;

private:
    ProgramTable table;
    mdaEPiano engine;
};
} // namespace corvane
