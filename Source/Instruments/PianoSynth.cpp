/*
 * Binds the piano model to ProgrammedSynth. It supplies the naming, unit and layout callbacks and
 * the model's program table.
 */
#include "Instruments/PianoSynth.h"

namespace corvane
{
namespace
{
    juce::String pianoParameterName (int index)
    {
        // Every index above 10 shows as "Stretch Tuning"; the model names the rest.
        return index > 10 ? juce::String ("Stretch Tuning") : mdaPiano::parameterName (index);
    }

    const char* pianoUnit (int index)
    {
        switch (index)
        {
            case 8: return "voices";
            case 9: case 10: case 11: return "cents";
            default: return "%";
        }
    }

    void pianoLayout (int, std::vector<int>& out)
    {
        out.insert (out.end(), { 0, 1, -1, 2, 3, -2, 4, 5, -1, 6, 7, -2, 8, -1, 9, 10, 11 });
    }
} // namespace

const ProgrammedSynth::Tables PianoSynth::tables { "MDA Piano", "Piano", pianoParameterName, mdaPiano::parameterDisplay, pianoUnit, pianoLayout };

// The base receives references to table and engine before they are constructed, so it may only
// store them. table is built before engine, which reads it.
PianoSynth::PianoSynth()
    : ProgrammedSynth (tables, table, engine),
      table (mdaPiano::makePrograms()),
      engine (table)
{
}
} // namespace corvane
