#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace corvane
{
/** Names, programs and normalised parameters of a reference-counted module.

    The first layer of every processor (and of the engine and the player). The
    message thread calls everything here, also while the audio thread processes
    the same module: each module makes its own parameter reads and writes safe
    for that (a plain atomic store per value is enough for the built-in ones).

    Parameters are normalised to 0..1 unless a module reports another range
    through getParameterRange (script modules do).
*/
class Parameterized : public juce::ReferenceCountedObject
{
public:
    /** In a parameter layout, the start of a new row. */
    static constexpr int layoutNewRow = -2;
    /** In a parameter layout, an empty cell. */
    static constexpr int layoutFreeCell = -1;

    ~Parameterized() override = default;

    virtual juce::String getName() = 0;
    virtual juce::String getDescriptiveName();

    virtual int getNumPrograms() = 0;
    virtual juce::String getProgramName (int index) = 0;
    /** "Default" unless the module keeps program names. */
    virtual juce::String getCurrentProgramName();
    virtual void setCurrentProgram (int index) = 0;
    /** Appends the name of every program, in index order. */
    virtual void getProgramNames (juce::StringArray& out);

    virtual int getNumParameters() = 0;
    virtual juce::String getParameterName (int index) = 0;
    virtual float getParameter (int index) = 0;
    virtual void setParameter (int index, float value) = 0;

    /** How the generic editor arranges the parameters in a grid with room for
        `cells` rows: parameter indices, layoutNewRow between rows, layoutFreeCell
        for a gap. The default puts every parameter on a row of its own and pads
        with one layoutNewRow per unused row. Appends to out. */
    virtual void getParameterLayout (int cells, std::vector<int>& out);

    /** Text and file parameters of script modules; ignored by default. */
    virtual void setParameterText (int index, const juce::String& text);
    /** Appends every parameter name, "Unnamed" for an empty one. */
    virtual void getParameterNames (juce::StringArray& out);

    enum ParameterKind : int { slider = 0, textField = 1, fileChooser = 2 };
    virtual int getParameterKind (int index);

    /** The knob range of a parameter: 0, 1, step 0.01 and stepped false by
        default. `stepped` tells an editor that the value moves in whole steps. */
    virtual void getParameterRange (int index, double& minimum, double& maximum, double& step, bool& stepped);
    /** The value as decimal text by default. */
    virtual juce::String getParameterText (int index);
    virtual juce::String getParameterLabel (int index);

    using Ptr = juce::ReferenceCountedObjectPtr<Parameterized>;
};
} // namespace corvane
