/*
 * Builds two screenshot screens out of the program's widgets: a gallery of list boxes and a picker
 * overlay of thirty names. ListsScreen creates its captions and lists in the constructor through
 * keep, which holds every widget in owned and hands back a plain pointer. resized then walks the
 * captions in creation order, placing each group below the last. PickerScreen puts a selection
 * slider inside a message box and, on each resize, moves the selection, scrolls to it and ticks
 * the selector's timer so the image shows a settled scroll. Both screens write modernStyle and the
 * row height into the resources they are given.
 */
#include "ListScreens.h"

#include "Application/ModuleFactory.h"
#include "Engine/Processors/PluginManager.h"
#include "Gui/MessageBoxComponent.h"
#include "Gui/SelectorComponent.h"
#include "Gui/TWList.h"
#include "Gui/TWProgramList.h"
#include "Gui/TWSelectionSlider.h"
#include "ScreenController.h"

#include <vector>

namespace corvane::screenshots
{
namespace
{
constexpr int margin = 16;

class ListsScreen : public TWComponent
{
public:
    ListsScreen (UIResources& r, bool modern) : TWComponent (&r), main (&r)
    {
        // r is a reference, so these two settings stay on the shared resources after this screen
        // is gone and reach every widget created below.
        r.modernStyle = modern;
        r.setRowHeight (26);

        caption ("Plain");
        plain = &list ("Bass Pedal (2)", false);
        plain->setSelectedIndex (0, false);

        caption ("In the slot colours");
        const std::pair<const char*, unsigned int> slots[] = {
            { "Arpeggiator", 0 }, { "Grand Piano", 5 }, { "Tube Amp", 8 }, { "Hall Reverb", 13 } };
        // Four lists, each tinted with its slot's colour dimmed by dimAmount; resized lays them
        // out from colouredLists in this order.
        for (const auto& [name, slot] : slots)
        {
            auto& coloured = list (name, false);
            coloured.setBoxColour (getSlotColour (r, slot).darker (r.dimAmount));
            coloured.setSelectedIndex (0, false);
            colouredLists.push_back (&coloured);
        }

        caption ("With arrows");
        arrows = &list ("Interface A", true);
        // The arrows list holds two entries, and the first stays selected.
        arrows->addItem ("Interface B", 2);
        arrows->setSelectedIndex (0, false);

        caption ("Upright");
        upright = &list ("Rhythm", false);
        upright->setBoxColour (getSlotColour (r, 0).darker (r.dimAmount));
        upright->setSelectedIndex (0, false);

        caption ("Program list");
        // The program list is created over this slot, so the slot gets a built-in module before
        // addProgramList runs.
        slot.setProcessor (createBuiltInModule ("Tube Amp"), 2);
        programs = keep (addProgramList (main, slot, {}));
    }

    // The owned widgets, the program list made over slot among them, are removed first and the
    // slot is cleared afterwards, both while the base component still exists.
    ~ListsScreen() override
    {
        owned.clear();
        slot.clear();
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff202020)); }

    void resized() override
    {
        // Each group takes a caption row, a widget row and a gap of half a row: with a row height
        // of 26, line is 26 + 13 = 39.
        const int r = getRowHeight(), line = r + r / 2;
        int y = margin;
        auto place = [&] (juce::Component& component, int x, int width, int height) {
            component.setBounds (x, y, width, height);
        };
        // index counts up across calls, so the five calls below must match the five caption calls
        // in the constructor, in the same order; a sixth call would read past the end of captions.
        auto nextCaption = [&, index = 0] () mutable {
            captions[(size_t) index++]->setBounds (margin, y, 400, r);
            y += r;
        };

        nextCaption();
        place (*plain, margin, 240, r);
        y += line;
        nextCaption();
        // The lists are placed 240 apart with a width of 225, leaving 15 between them: the fourth
        // starts at 16 + 3 × 240 = 736.
        for (size_t i = 0; i < colouredLists.size(); ++i)
            place (*colouredLists[i], margin + (int) i * 240, 225, r);
        y += line;
        nextCaption();
        place (*arrows, margin, 360, r);
        y += line;
        nextCaption();
        // The upright list is one row wide and six rows tall, 26 by 156 at a row height of 26, so
        // y then moves on by six and a half rows rather than by line.
        place (*upright, margin, r, 6 * r);
        y += 6 * r + r / 2;
        nextCaption();
        place (*programs, margin, 240, r);
    }

private:
    template <typename Widget>
    Widget* keep (std::unique_ptr<Widget> widget)
    {
        auto* kept = widget.get();
        owned.push_back (std::move (widget));
        return kept;
    }

    void caption (const juce::String& text)
    {
        // Caption text is 0.7 of a row high, 18.2 at a row height of 26.
        auto* label = keep (addLabelWithFont (text, resources->bodyFont.withHeight (0.7f * (float) getRowHeight())));
        captions.push_back (label);
    }

    TWList& list (const juce::String& item, bool withArrows)
    {
        // Every list starts with a single item of ID 1, and callers select index 0 so that name
        // shows.
        auto* created = keep (addList (main, nullptr, "Choose", withArrows, false, {}));
        created->addItem (item, 1);
        return *created;
    }

    SilentMainComponent main;
    PluginManager slot;
    std::vector<std::unique_ptr<juce::Component>> owned;
    std::vector<juce::Label*> captions;
    std::vector<TWList*> colouredLists;
    TWList* plain = nullptr;
    TWList* arrows = nullptr;
    TWList* upright = nullptr;
    TWProgramList* programs = nullptr;
};

const char* const pickerNames[] = {
    "Acoustic Bass", "Analog Brass", "Bell Pad", "Bright Piano", "Choir Aahs", "Clavinet", "Deep Strings",
    "Drawbar Organ", "Electric Grand", "Fat Synth Bass", "Fretless (2)", "Glass Harp", "Grand Piano", "Hammond Rock",
    "Harpsichord", "Jazz Guitar", "Marimba", "Mellow Pad", "Muted Trumpet", "Nylon Guitar", "Orchestra Hit",
    "Pizzicato", "Rhodes Mk I", "Saw Lead", "Slap Bass", "Soft Strings", "Square Lead", "Tine Piano", "Vibraphone",
    "Warm Pad",
};

class PickerScreen : public juce::Component
{
public:
    PickerScreen (UIResources& r, bool modern, PickerState state) : main (&r)
    {
        r.modernStyle = modern;
        r.setRowHeight (26);
        // The third argument is false only for the secondPage state.
        auto created = std::make_unique<TWSelectionSlider> (nullptr, &r, state != PickerState::secondPage,
                                                            getSlotColour (r, 5));
        picker = created.get();
        for (const auto* name : pickerNames)
            picker->addItem (name);
        // Ownership of the slider passes to the message box; picker keeps a plain pointer to it.
        box = std::make_unique<MessageBoxComponent> (main, "Select Instrument", juce::String(), 0, nullptr,
                                                     std::move (created), "Close", juce::String(),
                                                     juce::Colour (0xff3c3c3c));
        addAndMakeVisible (*box);
        this->state = state;
    }

    void resized() override
    {
        box->setBounds (getLocalBounds());
        auto& grid = picker->getSelector();
        // Index 28 of pickerNames is "Vibraphone", near the end of the thirty; the hint state
        // falls to the last branch with index 3, "Bright Piano".
        if (state == PickerState::secondPage)
        {
            picker->setSelectedIndex (28);
        }
        else if (state == PickerState::search)
        {
            // Types "a" and then "n" as separate key presses, then presses the down arrow.
            for (const auto c : juce::String ("an"))
                picker->keyPressed (juce::KeyPress (c, {}, c));
            picker->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        }
        else
        {
            picker->setSelectedIndex (3);
        }
        picker->scrollToSelection();
        // Let the scroll animation settle, as it would after a moment on screen.
        for (int i = 0; i < 30; ++i)
            grid.timerCallback();
    }

private:
    SilentMainComponent main;
    TWSelectionSlider* picker = nullptr;
    std::unique_ptr<MessageBoxComponent> box;
    PickerState state = PickerState::secondPage;
};
} // namespace

std::unique_ptr<juce::Component> makeListsScreen (UIResources& resources, bool modern)
{
    return std::make_unique<ListsScreen> (resources, modern);
}

std::unique_ptr<juce::Component> makePickerScreen (UIResources& resources, bool modern, PickerState state)
{
    return std::make_unique<PickerScreen> (resources, modern, state);
}
} // namespace corvane::screenshots
