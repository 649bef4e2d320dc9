/*
 * Builds the keyboard column around a single vertical keyboard child. The constructor asks the
 * keyboard to start at the lowest note of player 0's tuning. resized then lays the keyboard out in
 * one of two ways, depending on whether the column is tall enough for a title band.
 */
#include "Gui/Editors/KeyboardVisualization.h"

#include "Application/TarnwickInterface.h"
#include "Engine/Music/Tuning.h"
#include "Engine/Player/VorlanEngine.h"
#include "Engine/Player/VorlanPlayer.h"

namespace corvane
{
KeyboardVisualization::KeyboardVisualization (MainComponentBase& context, TarnwickInterface& c)
    : Visualization (context, c, "Keyboard"),
      keyboard (std::make_unique<TWMidiKeyboardComponent> (c, TWMidiKeyboardComponent::verticalFacingRight))
{
    addAndMakeVisible (*keyboard);
    // The engine is tested before it is used: with no engine, null goes in and the request is 255.
    keyboard->setLowestVisibleKeyFloat ((float) lowestKeyRequest (engine != nullptr ? engine->getPlayer (0) : nullptr));
}

KeyboardVisualization::~KeyboardVisualization() { keyboard.reset(); }

int KeyboardVisualization::lowestKeyRequest (const VorlanPlayer* player)
{
    return player != nullptr ? (int) player->getTuning().lowestNote() : 255;
}

// The height is ignored: a row height of 20 always gives a column 60 wide.
int KeyboardVisualization::getPreferredWidth (int) { return 3 * getRowHeight(); }

void KeyboardVisualization::resized()
{
    // The ancestor lays out its own parts before the keyboard's bounds are set.
    ProcessorEditor::resized();
    const int r = getRowHeight(), w = getWidth(), h = getHeight();
    // Tall enough for the column's title band: the keyboard fills what is below it.
    if ((double) h > 2.5 * r)
    {
        keyboard->setKeyWidth (0.6f * (float) r);
        // With r = 30 and h = 100 (more than 75), keys are 18 wide and top is 42, so the keyboard
        // starts at x 2 and is w - 5 wide and 100 - 5 - 42 = 53 high.
        const int top = (int) (1.4 * r);
        keyboard->setBounds (r / 12, top, w - r / 6, h - r / 6 - top);
    }
    else
    {
        // Integer division here: r = 30 gives keys 10 wide, in the middle 60% of the width
        // starting a quarter of the way in.
        keyboard->setKeyWidth ((float) (r / 3));
        keyboard->setBounds (w / 4, 0, (int) (0.6 * w), h);
    }
}
} // namespace corvane
