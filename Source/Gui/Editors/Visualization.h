#pragma once

#include "Engine/Player/TrackTraverser.h"
#include "Engine/Player/VorlanEngineObserver.h"
#include "Gui/Editors/ProcessorEditor.h"

namespace corvane
{
/** Base of the tool slot's displays (tuner, keyboard, chord wheel, ...): an
    editor always bound to the tool slot that observes the engine, so that it
    receives every player frame on the message thread, and walks a song track
    when one is set.

    Audio-side data reaches a visualization only through the frame that the
    engine's dispatch hands to `playerFrame`, or through a copy of the
    player's note list taken with `VorlanPlayer::tryCopyNoteList`, which
    skips the copy while the audio thread holds the player's lock: nothing
    here ever waits for the audio thread.

    Message thread only.
*/
class Visualization : public ProcessorEditor,
                      public VorlanEngineObserver,
                      public TrackTraverser
{
public:
    /** The slot every visualization shows. */
    static constexpr int toolSlot = 4;

    /** Registers with the controller's engine; title becomes the component name. */
    Visualization (MainComponentBase& context, TarnwickInterface& controller, const juce::String& title);
    /** Leaves the engine's observers before the editor base goes. */
    ~Visualization() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Visualization)
};
} // namespace corvane
