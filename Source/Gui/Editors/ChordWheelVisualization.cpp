/*
 * Builds the chord wheel column around a ChordWheelComponent bound to the tool slot's module,
 * passes it every engine frame, and turns the Major and Minor toggles into the mode stored in that
 * module. The constructor resets the wheel before it reads the mode, so the buttons start from the
 * stored key rather than from the wheel's defaults.
 */
#include "Gui/Editors/ChordWheelVisualization.h"

#include "Application/TarnwickInterface.h"

namespace corvane
{
ChordWheelVisualization::ChordWheelVisualization (MainComponentBase& context, TarnwickInterface& c)
    : Visualization (context, c, "Chord Wheel"),
      // The tool slot's own module, whatever slot asked for this column: a
      // patch may put the wheel's module in another slot.
      wheel (std::make_unique<ChordWheelComponent> (c.getResources(), c.getSlotProcessor (toolSlot)))
{
    setTooltip ("Interactive Circle-of-Fifths. Drag the wheel around to change key.");
    addAndMakeVisible (*wheel);
    wheel->reset();
    majorButton = addTextButton (this, "Major", 1, {});
    minorButton = addTextButton (this, "Minor", 1, {});
    majorButton->setToggleState (true, juce::dontSendNotification);
    (wheel->isMinor() ? minorButton : majorButton)->setToggleState (true, juce::dontSendNotification);
}

ChordWheelVisualization::~ChordWheelVisualization()
{
    majorButton.reset();
    minorButton.reset();
    wheel.reset();
}

void ChordWheelVisualization::playerFrame (VorlanPlayer&, const VorlanFrame& frame)
{
    // analyse only records the lit notes and the root, so the explicit repaint is what makes each
    // frame visible.
    wheel->analyse (frame);
    wheel->repaint();
}

void ChordWheelVisualization::resized()
{
    ProcessorEditor::resized();
    const int r = getRowHeight(), w = getWidth(), h = getHeight();
    // The wheel fills everything below the two-row title band. The buttons sit over its lower left
    // corner, one row each, in the last two rows.
    wheel->setBounds (0, 2 * r, w, h - 2 * r);
    majorButton->setBounds (r / 6, h - 2 * r, 2 * r, r);
    minorButton->setBounds (r / 6, h - r, 2 * r, r);
}

void ChordWheelVisualization::buttonClicked (juce::Button* button)
{
    // Only the button that ends up switched on stores a mode. A click that leaves a button off
    // stores nothing.
    if (! button->getToggleState())
        return;
    // storeMode does nothing when the tool slot holds no chord wheel module. The whole column is
    // repainted so the wheel's labels follow the new mode.
    wheel->storeMode (button == minorButton.get());
    repaint();
}
} // namespace corvane
