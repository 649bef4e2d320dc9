#pragma once

#include "Gui/TWComponent.h"

#include <memory>

namespace corvane
{
class SelectionSearchEditor;
class SelectorComponent;
class TWSelectionSlider;

/** Hears the pick of a picker. Message thread. */
class TWSelectionSliderListener
{
public:
    virtual ~TWSelectionSliderListener() = default;

    /** `index` is a position in the picker's full item list. The picker may
        be deleted by this call. */
    virtual void selectionChanged (TWSelectionSlider* picker, int index) = 0;
};

/** The picker a list opens in an overlay: a grid of names that scrolls
    sideways, browsed with mouse, wheel and keys, with an optional search
    line on top that filters the names as the user types.

    Message thread only.
*/
class TWSelectionSlider : public TWComponent,
                          public juce::TextEditor::Listener
{
public:
    TWSelectionSlider (TWSelectionSliderListener* listener, UIResources* resources, bool withSearch,
                       juce::Colour selectionColour);
    ~TWSelectionSlider() override;

    /** Items are added before any search. */
    void addItem (const juce::String& name);
    /** Highlights a full-list position, without notifying. */
    void setSelectedIndex (int index);
    void scrollToSelection();

    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

    SelectorComponent& getSelector() const noexcept { return *selector; }
    /** Null without a search line. */
    SelectionSearchEditor* getSearchEditor() const noexcept { return searchEditor.get(); }
    TWSelectionSliderListener* getListener() const noexcept { return listener; }

private:
    TWSelectionSliderListener* const listener;
    std::unique_ptr<SelectorComponent> selector;
    std::unique_ptr<SelectionSearchEditor> searchEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TWSelectionSlider)
};
} // namespace corvane
