#pragma once

#include "Application/TarnwickInterface.h"
#include "Gui/Editors/ProcessorEditor.h"

#include <initializer_list>
#include <memory>
#include <utility>

namespace corvane
{
/** What the editors of the pedal-driven MIDI machines share: a mode chooser
    without arrows, knobs with a name and a value text, and the habit of
    looking the slot's module up again in every handler, so that an editor
    whose slot changed under it (it is rebuilt with its column soon after)
    does nothing rather than write to a module that is no longer there.

    The editors read and write the module's settings directly, not through
    its parameters, so no change ends the notes that sound.

    Message thread only.
*/
class PedalEditor : public ProcessorEditor,
                    public juce::Slider::Listener
{
public:
    PedalEditor (MainComponentBase& mainComponent, TarnwickInterface& controller, int slot);
    ~PedalEditor() override;

    /** Reads the module's settings into the widgets. */
    virtual void refreshValues() = 0;

    /** The mode chooser writes the module; any other list is the program selector. */
    void listChanged (TWList* list) override;

    TWList& getModeList() const noexcept { return *modeList; }

protected:
    /** The module in the slot now, when it is of the class the editor edits. */
    template <typename Module>
    juce::ReferenceCountedObjectPtr<Module> findModule() const
    {
        return dynamic_cast<Module*> (controller.getSlotProcessor (slot).get());
    }

    /** Called with the chosen item's id. */
    virtual void modeChosen (int id) = 0;

    void addModeList (const juce::String& title, std::initializer_list<std::pair<juce::String, int>> items);
    std::unique_ptr<juce::Slider> addStepKnob (double minimum, double maximum, const juce::String& tooltip);
    std::unique_ptr<juce::Label> addNameLabel (const juce::String& text);
    std::unique_ptr<juce::Label> addValueLabel (const juce::String& text);

    /** Selects the item of `id` without notifying; without one, shows the
        number with no item selected. */
    void showMode (int id);

    std::unique_ptr<TWList> modeList;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PedalEditor)
};
} // namespace corvane
