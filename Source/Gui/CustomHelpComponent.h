#pragma once

#include "Gui/TWComponent.h"

namespace corvane
{
/** The text box of a help page that stands by itself (introduction, about,
    set-up): title, empty line and text as one word-wrapped rich text,
    optionally with a picture centred under it. Like `HelpTextComponent`, a
    click anywhere on the box opens the maker's address when the text holds
    one. Sized at construction; the help component centres it.

    Message thread only.
*/
class CustomHelpComponent : public TWComponent
{
public:
    /** `pictureName`: an archive picture ("" or a missing one: none);
        `margin` in pixels; `width` the box's least width. */
    CustomHelpComponent (UIResources* resources, const juce::String& pictureName, int margin,
                         const juce::String& title, const juce::String& text, int width,
                         const juce::String& linkDomain);
    ~CustomHelpComponent() override;

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;

    const juce::TextLayout& getLayout() const noexcept { return layout; }
    const juce::String& getLink() const noexcept { return link; }
    /** The page as shown: title, empty line and text. */
    const juce::AttributedString& getText() const noexcept { return shown; }
    juce::Drawable* getPicture() const noexcept { return picture.get(); }

private:
    std::unique_ptr<juce::Drawable> picture;
    juce::AttributedString shown;
    juce::TextLayout layout;
    const int margin;
    juce::String link;
};
} // namespace corvane
