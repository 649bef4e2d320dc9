#pragma once

#include "Gui/TWComponent.h"

namespace corvane
{
/** The text box of a help page that explains a part of the screen: a title
    (left out when empty) and the text as one word-wrapped rich text, sized to
    it. When the text holds the maker's address, a click anywhere on the box
    opens it in the browser. The help component places it.

    Message thread only.
*/
class HelpTextComponent : public TWComponent
{
public:
    /** `margin` in pixels on every side; `linkDomain` is searched for in the text. */
    HelpTextComponent (UIResources* resources, int margin, const juce::String& linkDomain);

    /** Lays the page out for `width` minus the margins; the box becomes at
        least `width` wide and as high as the text plus the margins. Keeps
        its position. */
    void layoutText (const juce::String& title, const juce::String& text, int width);

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;

    const juce::TextLayout& getLayout() const noexcept { return layout; }
    const juce::String& getLink() const noexcept { return link; }
    /** The page as shown: title, empty line and text. */
    const juce::AttributedString& getText() const noexcept { return shown; }

private:
    juce::AttributedString shown;
    juce::TextLayout layout;
    const int margin;
    const juce::String linkDomain;
    juce::String link;
};
} // namespace corvane
