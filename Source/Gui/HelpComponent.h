#pragma once

#include "Gui/TWComponent.h"

#include <map>
#include <memory>

namespace corvane
{
class CustomHelpComponent;
class HelpTextComponent;

/** The interactive help: a guided tour over the live interface, one help
    table entry per page. A page either explains a part of the screen (the
    section registered its rectangle with `addHelpPage`): everything else is
    dimmed and the text is placed beside it; or it stands by itself: the whole
    screen is dimmed and the text sits in the middle. Next and Previous (or
    the right and left arrow keys) rebuild the page for the new index.

    It covers the whole main component, catching no clicks itself: the
    explained part stays usable, the dimmed parts swallow clicks. Escape is
    left to the main component, which owns and deletes it.

    Message thread only.
*/
class HelpComponent : public TWComponent, public juce::Button::Listener
{
public:
    enum class Side
    {
        above,
        below,
        left,
        right
    };

    /** `owner`: the section whose pages these are; `helpPages`: its help
        rectangles (main-component coordinates), kept by reference;
        `textWidth`: width of free-standing texts; `screenClass` 1 marks a
        small screen. Shows nothing until `showPage`. */
    HelpComponent (UIResources* resources, TWComponent& owner, const juce::String& title, int textWidth,
                   const HelpPageList& pages, const std::map<int, juce::Rectangle<int>>& helpPages,
                   int firstPageIndex, int screenClass);
    ~HelpComponent() override;

    /** Rebuilds overlay, buttons and text for the current index. */
    void showPage();

    void buttonClicked (juce::Button* button) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    /** Places the text beside `explained`: left, right, above or below,
        where there is most room. */
    void placePageText (const juce::String& title, const juce::String& text, juce::Rectangle<int> explained);

    /** Places the text on that side of `explained`; true for every side. */
    bool placePageTextAt (const juce::String& title, const juce::String& text, juce::Rectangle<int> explained,
                          Side side);

    int getCurrentPageIndex() const noexcept { return currentPage; }
    const juce::String& getTitle() const noexcept { return title; }
    juce::Label* getPageLabel() const noexcept { return pageLabel.get(); }
    juce::DrawableButton* getPreviousButton() const noexcept { return previousButton.get(); }
    juce::DrawableButton* getNextButton() const noexcept { return nextButton.get(); }
    juce::Component* getOverlay() const noexcept { return overlay.get(); }
    HelpTextComponent* getHelpText() const noexcept { return helpText.get(); }
    CustomHelpComponent* getCustomText() const noexcept { return customText.get(); }
    /** The width of free-standing page texts. */
    int getTextWidth() const noexcept { return textWidth; }

private:
    int getMargin() const noexcept { return screenClass == 1 ? 5 : 10; }
    juce::Component& getOwnerBounds() const;
    juce::String getLinkDomain() const;

    TWComponent& owner;
    std::unique_ptr<juce::Label> pageLabel;
    std::unique_ptr<juce::DrawableButton> previousButton, nextButton;
    std::unique_ptr<HelpTextComponent> helpText;
    std::unique_ptr<CustomHelpComponent> customText;
    const juce::String title;
    const HelpPageList pages;
    int currentPage;
    const std::map<int, juce::Rectangle<int>>& helpPages;
    const int textWidth;
    const int screenClass;
    std::unique_ptr<juce::Component> overlay;
    juce::String linkDomain;

    JUCE_DECLARE_NON_COPYABLE (HelpComponent)
};

/** A page button of `help`: stretched drawables (`normalImage` for normal
    and pressed, `overImage` under the mouse; a missing one leaves the button
    without it), the tooltip, `help` as listener; added visible. */
std::unique_ptr<juce::DrawableButton> createHelpButton (HelpComponent& help, const juce::String& normalImage,
                                                        const juce::String& overImage, const juce::String& tooltip);
} // namespace corvane
