#pragma once

#include "Effects/Convolution/ReverbWord.h"
#include "Gui/Editors/AudioProcessorEditorMode2.h"
#include "Gui/TWButton.h"

#include <memory>

namespace corvane
{
class MainComponent;
class ReverbEffect;

/** The editor of a convolution reverb: its parameters in the generic grid, a
    picture of its impulse under "Reverberation" and a "Generate" button.

    A generated reverb's impulse is fixed when it is built, so its knobs only
    edit the reverb's pending word. Once no mouse button is held, the editor
    builds a new reverb from that word and installs it in the slot; a drag
    therefore builds one reverb, from its final setting. "Generate" builds one
    with the same settings and a new random seed. The editor stays through
    every swap and follows the new reverb.

    Message thread only.
*/
class ReverbEditorComponent : public AudioProcessorEditorMode2,
                              public juce::Button::Listener,
                              private juce::Timer
{
public:
    static constexpr int timerMilliseconds = 50;

    ReverbEditorComponent (MainComponent& mainComponent, TarnwickInterface& controller, int slot);
    ~ReverbEditorComponent() override;

    /** Twelve times a row plus its gap, whatever the height. */
    int getPreferredWidth (int height) override;
    void resized() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;
    /** Rebuilds the reverb from its pending word when that changed and no
        mouse button is down. */
    void timerCallback() override;

    /** Installs a reverb made of the seed bits of `word` and the setting bytes
        of the slot's pending word, with the old reverb's mix; nothing when the
        slot holds no reverb any more. */
    void regenerate (ReverbWord word);
    /** Name, program, knobs and picture from the slot's reverb. */
    void refreshFromEffect();

    TWButton& getGenerateButton() const noexcept { return *generateButton; }
    const juce::Image& getPreviewImage() const noexcept { return previewImage; }
    /** Where the picture and its caption go, in the editor's pixels. */
    juce::Rectangle<int> getPictureBox() const;

private:
    /** The slot's module when it is still a reverb. */
    ReverbEffect* slotReverb (VSTHostProcessor::Ptr& holder) const;
    juce::Rectangle<int> viewportBounds() const;

    MainComponent& main;
    std::unique_ptr<TWButton> generateButton;
    juce::Image previewImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverbEditorComponent)
};
} // namespace corvane
