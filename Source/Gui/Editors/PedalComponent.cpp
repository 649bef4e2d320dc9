/*
 * Draws and clicks a foot pedal whose state lives in a module in one slot. Each paint, poll and
 * click calls lookUp, which fetches the slot's module and asks readPedal. Each subclass's
 * readPedal casts to one module class and returns nothing for any other. paint records the state
 * it drew in drawnDown. The timer compares the module with that state and repaints only on a
 * change. Clicks send a controller message through the controller's queue and never touch the
 * module.
 */
#include "Gui/Editors/PedalComponent.h"

#include "Application/TarnwickInterface.h"
#include "MidiProcessors/BasslineMidiProcessor.h"
#include "MidiProcessors/SustainMidiProcessor.h"
#include "MidiProcessors/TransposeMidiProcessor.h"

namespace corvane
{
PedalPicture::PedalPicture (UIResources* r, TarnwickInterface& c, int s) : TWComponent (r), controller (c), slot (s)
{
    startTimer (pollMilliseconds);
}

PedalPicture::~PedalPicture() { stopTimer(); }

std::optional<PedalPicture::Pedal> PedalPicture::lookUp() const
{
    const auto module = controller.getSlotProcessor (slot);
    // An empty slot gives no pedal, the same as a module of the wrong class.
    return module != nullptr ? readPedal (*module) : std::nullopt;
}

void PedalPicture::paint (juce::Graphics& g)
{
    const auto pedal = lookUp();
    // The layout unit b is a quarter row: with r = 40, b is 10, and the pressed block spans x 30
    // to w - 30 and is 120 high.
    const int r = getRowHeight(), b = r / 4;
    const auto w = (float) getWidth(), bottom = 3.0f * (float) r, top = 0.1f * (float) r;
    // Set during paint, so the timer's test compares against what is on screen.
    drawnDown = pedal.has_value() && pedal->down;
    if (drawnDown)
    {
        g.setColour (juce::Colour (downColour));
        g.fillRect (juce::Rectangle<float> (3.0f * (float) b, 0.0f, w - 6.0f * (float) b, bottom));
        return;
    }
    // Released: a trapezoid whose top edge reaches half a unit further out on each side than its
    // bottom edge, shaded from the lighter top colour down to the pressed colour.
    juce::Path shape;
    shape.startNewSubPath (2.5f * (float) b, top);
    shape.lineTo (w - 2.5f * (float) b, top);
    shape.lineTo (w - 3.0f * (float) b, bottom);
    shape.lineTo (3.0f * (float) b, bottom);
    shape.closeSubPath();
    g.setGradientFill (juce::ColourGradient (juce::Colour (upTopColour), w / 2.0f, top, juce::Colour (downColour),
                                             w / 2.0f, bottom, false));
    g.fillPath (shape);
}

void PedalPicture::mouseUp (const juce::MouseEvent&)
{
    if (const auto pedal = lookUp())
        controller.queueMidiMessage (juce::MidiMessage::controllerEvent (1, pedal->controller, pedal->down ? 0 : 127));
}

void PedalPicture::timerCallback()
{
    const auto pedal = lookUp();
    // A missing pedal counts as up, matching the released pedal that paint draws.
    if ((pedal.has_value() && pedal->down) != drawnDown)
        repaint();
}

//==============================================================================
std::optional<PedalPicture::Pedal> PedalComponent::readPedal (VSTHostProcessor& module) const
{
    // The sustain module reports its pedal through isPedalDown and getSustainController.
    if (auto* sustain = dynamic_cast<SustainMidiProcessor*> (&module))
        return Pedal { sustain->isPedalDown(), sustain->getSustainController() };
    return std::nullopt;
}

std::optional<PedalPicture::Pedal> TransposePedalComponent::readPedal (VSTHostProcessor& module) const
{
    // The transposer reports its pedal through isControllerDown and getController.
    if (auto* transposer = dynamic_cast<TransposeMidiProcessor*> (&module))
        return Pedal { transposer->isControllerDown(), transposer->getController() };
    return std::nullopt;
}

std::optional<PedalPicture::Pedal> BasslinePedalComponent::readPedal (VSTHostProcessor& module) const
{
    // The bassline reports its pedal through isPedalDown and getPedalController.
    if (auto* bassline = dynamic_cast<BasslineMidiProcessor*> (&module))
        return Pedal { bassline->isPedalDown(), bassline->getPedalController() };
    return std::nullopt;
}
} // namespace corvane
