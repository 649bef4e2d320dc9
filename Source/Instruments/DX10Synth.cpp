/*
 * Wraps the DX10 engine as a programmed instrument by giving the shared base its names, value
 * text, units and panel layout.
 */
#include "Instruments/DX10Synth.h"

namespace corvane
{
namespace
{
    const char* dx10Unit (int index)
    {
        switch (index)
        {
            case 3: case 4: return "ratio";
            case 11: return "";
            case 12: return "cents";
            case 15: return "Hz";
            default: return "%";
        }
    }

    void dx10Layout (int rows, std::vector<int>& out)
    {
        // Both layouts list the same parameter order; only the -1 and -2 markers differ at four
        // places.
        if (rows == 3)
            out.insert (out.end(), { 0, 1, 2, -1, 3, 4, -2, 5, 6, 7, 8, 9, -1, 14, -2, 13, 10, 15, -1, 11, 12 });
        else
            out.insert (out.end(), { 0, 1, 2, -1, 3, 4, -2, 5, 6, 7, 8, 9, -2, 14, -1, 13, 10, 15, -2, 11, 12 });
    }
} // namespace

const ProgrammedSynth::Tables DX10Synth::tables { "DX10 FM Synth", "DX10 FM Synth", DX10::parameterName, DX10::parameterDisplay, dx10Unit, dx10Layout };

// table is declared before engine, so the programs exist before the engine's constructor copies
// current values from them.
DX10Synth::DX10Synth()
    : ProgrammedSynth (tables, table, engine),
      table (DX10::makePrograms()),
      engine (table)
{
}
} // namespace corvane
