/*
 * Wraps the mdaEPiano engine as a programmed instrument, giving the shared base its names, value
 * text, units and panel layout.
 */
#include "Instruments/EPianoSynth.h"

namespace corvane
{
namespace
{
    const char* ePianoUnit (int index)
    {
        switch (index)
        {
            case 5: return "Hz";
            case 8: return "voices";
            case 9: case 10: return "cents";
            default: return "%";
        }
    }

    // The row count is ignored: the layout is the same at any size.
    void ePianoLayout (int, std::vector<int>& out)
    {
        out.insert (out.end(), { 0, 1, -1, 6, 7, -2, 2, 3, -1, 4, 5, -2, 9, 10, -1, 11, -1, 8 });
    }
} // namespace

const ProgrammedSynth::Tables EPianoSynth::tables { "MDA E-Piano", "E-Piano/Rhodes", mdaEPiano::parameterName, mdaEPiano::parameterDisplay, ePianoUnit, ePianoLayout };

// table is declared before engine, so the programs are built before the engine that is given them.
EPianoSynth::EPianoSynth()
    : ProgrammedSynth (tables, table, engine),
      table (mdaEPiano::makePrograms()),
      engine (table)
{
}
} // namespace corvane
