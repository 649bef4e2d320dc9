/*
 * Default implementations of the optional Parameterized queries, built on the pure virtual counts
 * and names a subclass supplies, so a module that overrides only those still gets program lists,
 * parameter names and a grid layout.
 */
#include "Engine/Processors/Parameterized.h"

namespace corvane
{
juce::String Parameterized::getDescriptiveName() { return {}; }

juce::String Parameterized::getCurrentProgramName() { return "Default"; }

void Parameterized::getProgramNames (juce::StringArray& out)
{
    const int count = getNumPrograms();
    for (int i = 0; i < count; ++i)
        out.add (getProgramName (i));
}

// Example with three parameters and cells 5: appends 0, -2, 1, -2, 2, -2, -2; with as many
// parameters as cells or more, no padding follows.
void Parameterized::getParameterLayout (int cells, std::vector<int>& out)
{
    const int count = getNumParameters();
    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
            out.push_back (layoutNewRow);
        out.push_back (i);
    }
    for (int i = count; i < cells; ++i)
        out.push_back (layoutNewRow);
}

void Parameterized::setParameterText (int, const juce::String&) {}

void Parameterized::getParameterNames (juce::StringArray& out)
{
    const int count = getNumParameters();
    for (int i = 0; i < count; ++i)
    {
        auto name = getParameterName (i);
        // Keeps one entry per index, so the list stays aligned with parameter indices.
        out.add (name.isEmpty() ? juce::String ("Unnamed") : name);
    }
}

int Parameterized::getParameterKind (int) { return slider; }

void Parameterized::getParameterRange (int, double& minimum, double& maximum, double& step, bool& stepped)
{
    minimum = 0.0;
    maximum = 1.0;
    step = 0.01;
    stepped = false;
}

juce::String Parameterized::getParameterText (int index) { return juce::String (getParameter (index)); }

juce::String Parameterized::getParameterLabel (int) { return {}; }
} // namespace corvane
