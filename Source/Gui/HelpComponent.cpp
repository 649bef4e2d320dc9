/*
 * Runs the guided help tour as a layer over the main component. The constructor only stores the
 * page ids, the owner's rectangle map (held by reference, so the map must outlive this component)
 * and the start index. `showPage` then rebuilds the whole page for `currentPage`. If the page id
 * has a rectangle of non-zero area, a cut-out overlay is used and a `HelpTextComponent` is placed
 * beside that rectangle through `placePageText` and `placePageTextAt`. Otherwise the whole screen
 * is dimmed and a `CustomHelpComponent` is centred. `buttonClicked` and `keyPressed` change the
 * index and call `showPage` again, which replaces the overlay, the buttons and the text box each
 * time.
 */
#include "Gui/HelpComponent.h"

#include "Engine/Platform/ProductIdentity.h"
#include "Gui/ComponentOverlayComponent.h"
#include "Gui/CustomHelpComponent.h"
#include "Gui/HelpTable.h"
#include "Gui/HelpTextComponent.h"
#include "Gui/MainComponentBase.h"

namespace corvane
{
// `pages` is copied into a value member, but `helpPages` is only a reference. `showPage` reads
// `pages[currentPage]` directly, so `firstPageIndex` must name an existing page.
HelpComponent::HelpComponent (UIResources* r, TWComponent& helpOwner, const juce::String& tourTitle, int width,
                              const HelpPageList& pageList, const std::map<int, juce::Rectangle<int>>& rectangles,
                              int firstPageIndex, int screen)
    : TWComponent (r),
      owner (helpOwner),
      title (tourTitle),
      pages (pageList),
      currentPage (firstPageIndex),
      helpPages (rectangles),
      textWidth (width),
      screenClass (screen)
{
    setName ("Help");
    // Needed so the left and right arrow keys reach `keyPressed` while the tour is shown.
    setWantsKeyboardFocus (true);
}

HelpComponent::~HelpComponent() = default;

// Size source for the whole layer: the main component found from the owner, or the owner itself
// when there is none.
juce::Component& HelpComponent::getOwnerBounds() const
{
    if (auto* main = findMainComponent (&owner))
        return *main;
    return owner;
}

// The domain that `buildHelpPageText` searches for; the main component may override the built-in
// default.
juce::String HelpComponent::getLinkDomain() const
{
    if (auto* main = findMainComponent (&owner))
        return main->getHelpLinkDomain();
    return MainComponentBase::defaultHelpLinkDomain;
}

void HelpComponent::showPage()
{
    const int row = resources->rowHeight;
    const int id = pages[currentPage];
    const auto found = helpPages.find (id);
    // Only a rectangle with an area of at least one pixel counts as an explained part. The product
    // is taken in 64 bits so a huge rectangle cannot overflow. An empty rectangle such as 0x40
    // falls back to the free-standing layout.
    const bool explains = found != helpPages.end()
                          && (juce::int64) found->second.getWidth() * found->second.getHeight() >= 1;
    const auto explained = explains ? found->second : juce::Rectangle<int>();

    // The old overlay is taken out of the child list before the assignment below destroys it.
    if (overlay != nullptr)
        removeChildComponent (overlay.get());
    if (explains)
        overlay = std::make_unique<ComponentOverlayComponent> (explained, juce::Colour (OverlayComponent::dimmingColour));
    else
        overlay = std::make_unique<FullOverlayComponent> (juce::Colour (OverlayComponent::dimmingColour));
    addAndMakeVisible (*overlay);

    const auto& main = getOwnerBounds();
    const int W = main.getWidth(), H = main.getHeight();
    // The layer takes the main component's full size so that the overlay and the text coordinates
    // match the rectangles.
    setSize (W, H);
    overlay->setBounds (getLocalBounds());
    // The layer itself takes no clicks but lets its children take them; whether the explained part
    // or the dimmed parts take clicks is decided by the overlay child.
    setInterceptsMouseClicks (false, true);

    // The label is created and positioned only on the first `showPage`, so its bounds follow the
    // size at that time. With W = 1000 and row = 25 it sits at x 400, y H-50, 200 wide and 37
    // high.
    if (pageLabel == nullptr)
    {
        pageLabel = std::make_unique<juce::Label>();
        addAndMakeVisible (*pageLabel);
        pageLabel->setBounds ((int) (0.4 * W), H - 2 * row, (int) (0.2 * W), (int) (1.5 * row));
        pageLabel->setColour (juce::Label::textColourId, juce::Colours::white);
        pageLabel->setJustificationType (juce::Justification::centred);
    }
    // For example "Page 2 of 5"; a tour of a single page shows no label text.
    pageLabel->setText (pages.size() >= 2 ? "Page " + juce::String (currentPage + 1) + " of " + juce::String (pages.size())
                                          : juce::String(),
                        juce::dontSendNotification);

    // The old buttons may be the ones being clicked: their click handling notices the deletion and stops.
    const int B = (int) (1.5 * row);
    // With row = 25: B = 37 and buttonY = H - 12 - 37. Next sits just right of the label and
    // Previous just left of it. Assigning new buttons destroys the previous pair on every page.
    const int buttonY = H - row / 2 - B;
    nextButton = createHelpButton (*this, "helpright", "helpright_over",
                                   "Next  (you can also use the right arrow key on your keyboard)");
    nextButton->setBounds (pageLabel->getRight(), buttonY, B, B);
    previousButton = createHelpButton (*this, "helpleft", "helpleft_over",
                                       "Previous  (you can also use the left arrow key on your keyboard)");
    previousButton->setBounds (pageLabel->getX() - B, buttonY, B, B);

    // An id missing from the help table leaves the entry default-constructed, so the title and
    // text are empty.
    HelpEntry entry;
    if (const auto e = helpTable().find (id); e != helpTable().end())
        entry = e->second;
    const auto product = getProductName(), instrument = getInstrumentTypeName();
    const auto pageTitle = fillHelpPlaceholders (entry.title, product, instrument);
    const auto pageText = fillHelpPlaceholders (entry.text, product, instrument);
    linkDomain = getLinkDomain();

    // Free-standing page: ids 2 and 3 get a named picture, all others none. The box is centred in
    // the layer, and any beside-text box from the previous page is dropped.
    if (! explains)
    {
        helpText.reset();
        const auto picture = id == 2 ? juce::String ("setup") : id == 3 ? juce::String ("flow_standalone_daw") : juce::String();
        customText = std::make_unique<CustomHelpComponent> (resources, picture, row / 2, pageTitle, pageText, textWidth,
                                                            linkDomain);
        addAndMakeVisible (*customText);
        customText->setTopLeftPosition ((W - customText->getWidth()) / 2, (H - customText->getHeight()) / 2);
    }
    else
    {
        customText.reset();
        // Explained page: any free-standing box is dropped, and a fresh text box is laid out and
        // positioned by `placePageText`.
        helpText = std::make_unique<HelpTextComponent> (resources, row / 2, linkDomain);
        addAndMakeVisible (*helpText);
        placePageText (pageTitle, pageText, explained);
    }

    // The text box was added after the controls, so the controls are raised again to stay
    // clickable above it.
    previousButton->toFront (false);
    nextButton->toFront (false);
    pageLabel->toFront (false);
    // Focus is taken only when on screen, so the arrow keys work after each rebuild.
    if (isShowing())
        grabKeyboardFocus();
}

// Any other button is ignored without rebuilding. At either end of the tour the index stays put,
// but the same page is still rebuilt.
void HelpComponent::buttonClicked (juce::Button* button)
{
    if (button == previousButton.get())
    {
        if (currentPage > 0)
            --currentPage;
    }
    else if (button == nextButton.get())
    {
        if (currentPage < pages.size() - 1)
            ++currentPage;
    }
    else
    {
        return;
    }
    showPage();
}

bool HelpComponent::keyPressed (const juce::KeyPress& key)
{
    // The arrow keys go through `triggerClick` on the current buttons, so they follow the same
    // path as a mouse click into `buttonClicked`.
    auto* button = key.isKeyCode (juce::KeyPress::leftKey)    ? previousButton.get()
                   : key.isKeyCode (juce::KeyPress::rightKey) ? nextButton.get()
                                                              : nullptr;
    if (button == nullptr)
        return false;
    button->triggerClick();
    return true;
}

// Only the overlay follows the size; the label, buttons and text are positioned by `showPage`.
void HelpComponent::resized()
{
    if (overlay != nullptr)
        overlay->setBounds (getLocalBounds());
}

void HelpComponent::placePageText (const juce::String& pageTitle, const juce::String& text,
                                   juce::Rectangle<int> r)
{
    // Free space on each side of `r` within this layer. Example: a 1000x600 layer with r =
    // (600,100,300,200) gives left 600, right 100, above 100, below 300. Left wins because 600 ≥
    // 90, 600 ≥ 150 and 600 ≥ 450.
    const double left = r.getX(), right = getWidth() - r.getRight(), above = r.getY(),
                 below = getHeight() - r.getBottom();
    // Left is preferred even with slightly less room than the right, but only when it clearly
    // beats above and below. Right needs twice the room of both. When above and below are equal,
    // the text goes above.
    if (left >= 0.9 * right && left >= 1.5 * above && left >= 1.5 * below)
        placePageTextAt (pageTitle, text, r, Side::left);
    else if (right >= 2.0 * above && right >= 2.0 * below)
        placePageTextAt (pageTitle, text, r, Side::right);
    else if (above >= below)
        placePageTextAt (pageTitle, text, r, Side::above);
    else
        placePageTextAt (pageTitle, text, r, Side::below);
}

// Returns false only when there is no beside-text box, which is the case on a free-standing page.
// The margin is 5 px on small screens and 10 px otherwise. Limits use the owner's size.
bool HelpComponent::placePageTextAt (const juce::String& pageTitle, const juce::String& text,
                                     juce::Rectangle<int> r, Side side)
{
    if (helpText == nullptr)
        return false;
    auto& box = *helpText;
    const int m = getMargin();
    const int OW = owner.getWidth(), OH = owner.getHeight();
    // Beside: centred on the explained part vertically, kept on the owner's height.
    auto besideY = [&] {
        // The box is centred on `r` vertically, then pushed to the top at 0 and pulled up so its
        // bottom stays inside the owner's height.
        const int y = juce::jmax (0, r.getY() + (r.getHeight() - box.getHeight()) / 2);
        return y > OH - box.getHeight() ? OH - box.getHeight() : y;
    };
    // Over or under: centred horizontally, kept between a quarter and the owner's right edge.
    auto centredX = [&] {
        // The box is centred on `r` horizontally, kept at least a quarter of the owner's width
        // from the left, and then kept inside the right edge; the right-edge limit is applied
        // last.
        const int x = r.getX() + (r.getWidth() - box.getWidth()) / 2;
        if (x < OW / 4)
            return OW / 4;
        return x > OW - box.getWidth() ? OW - box.getWidth() : x;
    };

    switch (side)
    {
        case Side::left:
            // The width stops 3 margins before `r`, and the box starts at x = m, leaving a
            // 2-margin gap. With r.x = 600 and m = 10 the box is 570 wide, spanning 10..580.
            box.layoutText (pageTitle, text, r.getX() - 3 * m);
            box.setTopLeftPosition (m, besideY());
            break;
        case Side::right:
            // Half the owner's width, starting 2 margins right of `r`.
            box.layoutText (pageTitle, text, OW / 2);
            box.setTopLeftPosition (r.getRight() + 2 * m, besideY());
            break;
        case Side::above:
            // Two-thirds of the owner's width; the box ends 2 margins above `r` and is kept from
            // going above the top.
            box.layoutText (pageTitle, text, (2 * OW) / 3);
            box.setTopLeftPosition (centredX(), juce::jmax (0, r.getY() - 2 * m - box.getHeight()));
            break;
        case Side::below:
        {
            box.layoutText (pageTitle, text, (2 * OW) / 3);
            // The box starts 2 margins under `r` and is moved up if it would pass the owner's
            // bottom.
            const int y = r.getBottom() + 2 * m;
            box.setTopLeftPosition (centredX(), y > OH - box.getHeight() ? OH - box.getHeight() : y);
            break;
        }
    }
    return true;
}

std::unique_ptr<juce::DrawableButton> createHelpButton (HelpComponent& help, const juce::String& normalImage,
                                                        const juce::String& overImage, const juce::String& tooltip)
{
    // The normal drawable serves both the normal and the pressed state. JUCE's `setImages` copies
    // the drawables, so the locals may go out of scope. The help component becomes the listener
    // and the parent, and the caller owns the returned button.
    auto button = std::make_unique<juce::DrawableButton> ("helpbutton", juce::DrawableButton::ImageStretched);
    auto* resources = help.getResources();
    const auto normal = resources->getDrawable (normalImage);
    const auto over = resources->getDrawable (overImage);
    button->setImages (normal.get(), over.get(), normal.get());
    button->setTooltip (tooltip);
    button->addListener (&help);
    help.addAndMakeVisible (*button);
    return button;
}
} // namespace corvane
