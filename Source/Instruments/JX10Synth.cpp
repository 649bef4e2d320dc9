/*
 * Binds the JX10 engine to the generic programmed-synth shell. A static Tables record supplies the
 * module names and the callbacks for names, displays, units and layout. The constructor gives the
 * shell references to this object's program table and engine. The table is declared before the
 * engine, so it is built first and the engine can read its current program when constructed.
 */
#include "Instruments/JX10Synth.h"

namespace corvane
{
namespace
{
    juce::String jx10ParameterName (int index)
    {
        // JX10 names only parameters 0..22, so index 23 is labelled here.
        return index > 22 ? juce::String ("Tuning  ") : JX10::parameterName (index);
    }

    const char* jx10Unit (int index)
    {
        switch (index)
        {
            case 1: case 5: return "semi ";
            case 2: case 23: return "cent ";
            case 3: case 22: return " ";
            case 19: return "Hz ";
            default: return "% ";
        }
    }

    void jx10Layout (int rows, std::vector<int>& out)
    {
        // Row counts 3 or 4 and 5 get different groupings of all 24 parameters; any other row
        // count adds nothing.
        if (rows == 3 || rows == 4)
            out.insert (out.end(), { 0, 1, 2, -1, 6, 7, 8, 9, 10, -2, 15, 16, 17, 18, -1, 11, 12, 13, 14, -2, 3, 4, 5, -1, 19, 20, 21, 22, 23 });
        else if (rows == 5)
            out.insert (out.end(), { 0, 1, 2, -1, 3, 4, 5, -2, 6, 7, 8, 9, 10, -2, 11, 12, 13, 14, -2, 15, 16, 17, 18, -2, 19, 20, 21, 22, 23 });
    }
} // namespace

const ProgrammedSynth::Tables JX10Synth::tables { "JX10 AM Synth", "JX10 AM Synth", jx10ParameterName, JX10::parameterDisplay, jx10Unit, jx10Layout };

JX10Synth::JX10Synth()
    : ProgrammedSynth (tables, table, engine),
      table (JX10::makePrograms()),
      engine (table)
{
}
} // namespace corvane
