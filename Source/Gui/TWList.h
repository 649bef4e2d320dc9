#pragma once

#include "Gui/TWComponent.h"
#include "Gui/TWSelectionSlider.h"

#include <memory>

namespace corvane
{
class TWList;

/** Hears a list's changes. Message thread. */
class TWListListener
{
public:
    virtual ~TWListListener() = default;

    /** The selection changed. */
    virtual void listChanged (TWList* list) = 0;
    /** The box was clicked, before the picker opens. */
    virtual void listClicked (TWList* list) { juce::ignoreUnused (list); }
};

/** The one-line chooser of the interface: a rounded box with the selected
    item's name, optionally between a left and a right arrow that step
    through the items. A click opens the picker in an overlay of the main
    component; the pick becomes the selection. A transparent black box colour
    draws the plain style, any other colour a shaded box.

    Listeners are called from the last registered to the first.

    Message thread only.
*/
class TWList : public TWComponent,
               public TWSelectionSliderListener,
               public juce::Button::Listener,
               public juce::SettableTooltipClient
{
public:
    TWList (MainComponentBase& mainComponent, const juce::String& title, bool withArrows, bool withSearch);
    ~TWList() override;

    void addListener (TWListListener* listener);
    void removeListener (TWListListener* listener);

    void addItem (const juce::String& name, int id);
    /** Appends the names with the ids 1, 2, 3 ... */
    void addItems (const juce::StringArray& names);
    /** No items, no selection, no text. */
    void clear();

    int getNumItems() const noexcept { return items.size(); }
    /** Empty outside the items. */
    juce::String getItemName (int index) const;
    juce::String getSelectedItemName() const { return getItemName (selectedIndex); }
    /** -1 without a valid selection. */
    int getSelectedId() const;
    int getSelectedIndex() const noexcept { return selectedIndex; }

    /** A valid index also shows the item's name; a change notifies when asked. */
    void setSelectedIndex (int index, bool notify);
    /** Selects the first item with `id`; with `notify` the listeners hear once
        more, whether or not anything changed. */
    void setSelectedId (int id, bool notify);
    /** Selects the item of exactly that name without notifying; without one,
        shows the text with no item selected and returns false. */
    bool selectItemByName (const juce::String& text);

    /** Shows the display name of `text`, or `text` itself with whole names. */
    void setText (const juce::String& text);
    const juce::String& getText() const noexcept { return shownText; }

    /** The name without a trailing " (...)" made only of digits and "_"
        (the number of a generated module or a copy). */
    static juce::String displayName (const juce::String& text);
    /** Box and picker show the names whole, for lists whose numbers in
        parentheses are part of the choice (a note and its MIDI number). */
    void setShowsWholeNames (bool whole) noexcept { wholeNames = whole; }
    bool showsWholeNames() const noexcept { return wholeNames; }

    /** Tells the listeners, then opens the picker when there are items. */
    void openPicker();

    void setBoxColour (juce::Colour newColour) { colour = newColour; }
    juce::Colour getBoxColour() const noexcept { return colour; }
    void setWithSearch (bool search) noexcept { withSearch = search; }
    bool hasSearch() const noexcept { return withSearch; }
    const juce::String& getTitle() const noexcept { return title; }
    juce::DrawableButton* getLeftButton() const noexcept { return leftButton.get(); }
    juce::DrawableButton* getRightButton() const noexcept { return rightButton.get(); }
    MainComponentBase& getMainComponent() const noexcept { return mainComponent; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void buttonClicked (juce::Button* button) override;
    void selectionChanged (TWSelectionSlider* picker, int index) override;

protected:
    void notifyChanged();

private:
    struct Item
    {
        juce::String name;
        int id;
    };

    int arrowButtonWidth() const;
    juce::Colour textColour (float dimLimit) const;
    void paintBox (juce::Graphics& g, int corner) const;

    juce::Array<TWListListener*> listeners;
    MainComponentBase& mainComponent;
    const juce::String title;
    std::unique_ptr<juce::DrawableButton> leftButton, rightButton;
    juce::String shownText;
    juce::Colour colour { 0x00000000 };
    bool withSearch;
    bool wholeNames = false;
    std::vector<Item> items;
    int selectedIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TWList)
};
} // namespace corvane
