/*
 * Hosts a PolyTunerComponent below the two-row title band and forwards each player frame to it. It
 * listens to its own visibility, restarting the tuner fresh when shown and stopping the tuner's
 * timer when hidden.
 */
#include "Gui/Editors/PolyTuneVisualization.h"

#include "Application/TarnwickInterface.h"

namespace corvane
{
PolyTuneVisualization::PolyTuneVisualization (MainComponentBase& context, TarnwickInterface& c)
    : Visualization (context, c, "Poly Tuner"), tuner (std::make_unique<PolyTunerComponent> (c.getResources()))
{
    addAndMakeVisible (*tuner);
    addComponentListener (this);
}

PolyTuneVisualization::~PolyTuneVisualization()
{
    removeComponentListener (this);
    tuner.reset();
}

void PolyTuneVisualization::playerFrame (VorlanPlayer& player, const VorlanFrame&)
{
    tuner->receiveNoteList (player);
}

void PolyTuneVisualization::componentVisibilityChanged (juce::Component&)
{
    if (isVisible())
    {
        // Resetting before start keeps the first tick from gliding away from pitches left over
        // from the last showing.
        tuner->reset();
        tuner->start();
    }
    else
    {
        tuner->stop();
        repaint();
    }
}

void PolyTuneVisualization::resized()
{
    ProcessorEditor::resized();
    const int r = getRowHeight();
    tuner->setBounds (0, 2 * r, getWidth(), getHeight() - 2 * r);
}
} // namespace corvane
