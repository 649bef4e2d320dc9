#pragma once

#include "Gui/Editors/CabinetComponent.h"
#include "Gui/Editors/ProcessorEditor.h"
#include "Gui/TWButton.h"

#include <cstdint>
#include <memory>

namespace corvane
{
class ConvolverEffect;
class MainComponent;

/** The editor of a speaker cabinet ("Impulse Response"): pictures of the
    current cabinet and of a reference one, "Random" for a cabinet of a new
    random seed, "Similar" for the closest of the random cabinets tried within
    the search time to the reference, and "Set Reference" to take the current
    cabinet as reference.

    A cabinet is fixed when it is built, so each one the editor makes is a new
    "Custom Cabinet" installed in the slot; the editor stays and follows it.
    The reference (a seed in decimal digits or an impulse file's path, with its
    picture) lives only in the editor, starting as the cabinet it was built
    for. "Similar" searches on the message thread, so the interface waits for
    the search time (the setting "cabinetSearchTime", in seconds).

    The views and buttons exist only when the slot held a module when the
    editor was built. Message thread only.
*/
class ImpulseEditorComponent : public ProcessorEditor,
                               public juce::Button::Listener
{
public:
    ImpulseEditorComponent (MainComponent& mainComponent, TarnwickInterface& controller, int slot);
    ~ImpulseEditorComponent() override;

    /** Six rows whatever the height. */
    int getPreferredWidth (int height) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** The slot's cabinet as a reference: its seed in unsigned decimal digits
        when it has one, else its file's path, else (also for any other
        module) empty. */
    juce::String getCabinetIdentifier() const;

    /** Installs a "Custom Cabinet" of `seed`, or for 0 the one closest to the
        reference (nothing without a reference); nothing when the slot holds
        no cabinet any more. */
    void generateCabinet (std::uint64_t seed);
    /** Name and current picture from the slot's cabinet. */
    void refreshFromCabinet();

    /** The search time in seconds that "cabinetSearchTime" asks for: values
        below 1 (a non-number reads 0) would try no seed at all and install
        the bare seed-0 cabinet, so they read as the default, 1. */
    static int readSearchSeconds (const juce::PropertySet& settings);

    const juce::String& getReferenceCabinet() const noexcept { return referenceCabinet; }
    CabinetComponent* getCurrentView() const noexcept { return currentView.get(); }
    CabinetComponent* getReferenceView() const noexcept { return referenceView.get(); }
    TWButton* getRandomButton() const noexcept { return randomButton.get(); }
    TWButton* getSimilarButton() const noexcept { return similarButton.get(); }
    TWButton* getSetReferenceButton() const noexcept { return setReferenceButton.get(); }

private:
    /** The slot's module when it is still a cabinet. */
    ConvolverEffect* slotCabinet (VSTHostProcessor::Ptr& holder) const;

    MainComponent& main;
    juce::String referenceCabinet;
    std::unique_ptr<CabinetComponent> currentView, referenceView;
    std::unique_ptr<TWButton> randomButton, similarButton, setReferenceButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImpulseEditorComponent)
};
} // namespace corvane
