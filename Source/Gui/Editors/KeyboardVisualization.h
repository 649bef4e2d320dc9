#pragma once

#include "Gui/Editors/Visualization.h"
#include "Gui/Panels/TWMidiKeyboardComponent.h"

namespace corvane
{
class VorlanPlayer;

/** The keyboard tool's column: a narrow strip holding a vertical on-screen
    keyboard (keys facing right) whose keys light up for the notes of each
    player frame, starting at the lowest open string of the player's tuning.

    Message thread only.
*/
class KeyboardVisualization : public Visualization
{
public:
    KeyboardVisualization (MainComponentBase& context, TarnwickInterface& controller);
    ~KeyboardVisualization() override;

    /** Three rows wide at any height. */
    int getPreferredWidth (int height) override;
    void resized() override;

    /** What the keyboard is asked to start at for player 0 (null: none): the
        lowest sounding open string as an unsigned byte, 255 without strings
        or player; the keyboard clamps it. */
    static int lowestKeyRequest (const VorlanPlayer* player);

    TWMidiKeyboardComponent& getKeyboard() noexcept { return *keyboard; }

private:
    std::unique_ptr<TWMidiKeyboardComponent> keyboard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardVisualization)
};
} // namespace corvane
