#pragma once

#include "Gui/TWComponent.h"

namespace corvane
{
/** The search line of a picker: typed characters build the text that
    filters the names; it shows a hint while empty. The picker hands it the
    keys. Message thread only. */
class SelectionSearchEditor : public TWComponent
{
public:
    static constexpr const char* hint = "Type keyboard to search, or arrow-keys to browse";

    explicit SelectionSearchEditor (UIResources* resources) : TWComponent (resources) {}

    /** Printable characters are appended, Backspace removes the last one. */
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;

    const juce::String& getText() const noexcept { return searchText; }

private:
    juce::String searchText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SelectionSearchEditor)
};
} // namespace corvane
