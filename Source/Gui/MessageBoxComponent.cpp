/*
 * Builds and draws the rounded box used for message boxes and overlay pages: an optional title, an
 * optional embedded component, word-wrapped body text, and either a round close button or one or
 * two text buttons. All sizes derive from the main component's row height and width. Text-only
 * boxes are two-thirds of the main width and as tall as their text layout needs, while a box with
 * a sized embedded component takes that component's width. Any button click reports the dialog id
 * to the listener and then asks the main component to close its top box.
 */
#include "Gui/MessageBoxComponent.h"

#include "Gui/MainComponentBase.h"

namespace corvane
{
namespace
{
// Judges by the brightest channel alone, so 0xff3c3c3c (60/255 ≈ 0.24) counts as dark while
// 0xff808080 (128/255 ≈ 0.50) does not.
bool isDark (juce::Colour colour)
{
    const auto brightest = juce::jmax (colour.getRed(), colour.getGreen(), colour.getBlue());
    return brightest / 255.0f < 0.5f;
}
} // namespace

MessageBoxComponent::CloseButton::CloseButton() : juce::Button ("CloseButton")
{
    setName ("Close");
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xff808080));
}

void MessageBoxComponent::CloseButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isDown)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setColour (isDown ? juce::Colour (0xffd3d3d3) : isMouseOver ? juce::Colours::white
                                                                  : findColour (juce::TextButton::buttonColourId));
    g.drawEllipse (3.0f, 3.0f, w - 6.0f, h - 6.0f, 1.0f);
    const float f = 0.25f * w;
    g.drawLine (f, f, w - f, h - f, w / 12.0f);
    g.drawLine (w - f, f, f, h - f, w / 12.0f);
}

juce::Colour MessageBoxComponent::textColourFor (juce::Colour background)
{
    // Light grey text on dark backgrounds, dark grey on light ones, using the same brightness test
    // as the top line in paint.
    return juce::Colour (isDark (background) ? 0xffd3d3d3 : 0xff555555);
}

MessageBoxComponent::MessageBoxComponent (MainComponentBase& mainComponent, const juce::String& title,
                                          const juce::String& text, int id, DialogListener2* dialogListener,
                                          std::unique_ptr<juce::Component> embeddedComponent,
                                          const juce::String& firstButtonText, const juce::String& secondButtonText,
                                          juce::Colour background)
    : main (mainComponent),
      dialogId (id),
      listener (dialogListener),
      embedded (std::move (embeddedComponent)),
      backgroundColour (background),
      textColour (textColourFor (background))
{
    auto& resources = *main.getResources();
    const int r = row();

    if (title.isNotEmpty())
    {
        titleLabel = std::make_unique<juce::Label> (juce::String(), title);
        titleLabel->setInterceptsMouseClicks (false, true);
        titleLabel->setFont (resources.getFont (1.5f * (float) r, resources.modernStyle));
        titleLabel->setColour (juce::Label::textColourId, textColour);
        titleLabel->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (*titleLabel);
    }

    if (embedded == nullptr)
    {
        // Gives the box its final width before the text is laid out, so that layout.getHeight() at
        // the later setSize reflects wrapping at that width; the height of 100 is only temporary.
        setSize ((2 * main.getWidth()) / 3, 100);
        setText (text);
    }

    bool textButtons = false;
    // The close button names itself "Close", which is what resized checks to pin it to the
    // top-right corner instead of the bottom row.
    if (firstButtonText == "Close")
    {
        firstButton = std::make_unique<CloseButton>();
        firstButton->setTooltip ("Click here or anywhere outside the window to close it.");
        firstButton->addListener (this);
        addAndMakeVisible (*firstButton);
    }
    else if (firstButtonText.isNotEmpty())
    {
        firstButton = makeTextButton (firstButtonText);
        textButtons = true;
    }
    if (secondButtonText.isNotEmpty())
    {
        secondButton = makeTextButton (secondButtonText);
        textButtons = true;
    }

    if (embedded != nullptr)
    {
        addAndMakeVisible (*embedded);
        if (firstButton != nullptr)
        {
            firstButton->toFront (false);
            firstButton->setWantsKeyboardFocus (true);
        }
        // An embedded component with no area leaves the size unchanged. Example with r = 20, a
        // 400x300 component, a title and text buttons: 300 + 50 + 10 + 40 gives a height of 400.
        if (embedded->getWidth() * embedded->getHeight() > 0)
            setSize (embedded->getWidth(),
                     (int) (embedded->getHeight() + (titleLabel != nullptr ? 2.5 * r : 0.0) + r / 2
                            + (textButtons ? 2 * r : 0)));
    }
    else
    {
        // The height is three rows of title and margin plus the text plus a button row. With r =
        // 20, 60 px of text and text buttons, that gives 60 + 60 + 40 = 160.
        setSize ((2 * main.getWidth()) / 3, (int) (3 * r + layout.getHeight() + (textButtons ? 2 * r : 0)));
    }
    // Lays the text out again at the final width, which may differ from the first layout when an
    // embedded component set the width.
    setText (text);
}

MessageBoxComponent::~MessageBoxComponent() = default;

int MessageBoxComponent::row() const { return main.getRowHeight(); }

std::unique_ptr<juce::TextButton> MessageBoxComponent::makeTextButton (const juce::String& text)
{
    auto button = std::make_unique<juce::TextButton> (text);
    button->setColour (juce::TextButton::buttonColourId, main.getResources()->baseColour.darker (0.4f));
    button->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    button->addListener (this);
    addAndMakeVisible (*button);
    return button;
}

void MessageBoxComponent::setText (const juce::String& text)
{
    attributedText = juce::AttributedString();
    attributedText.append (text, main.getResources()->bodyFont, textColour);
    attributedText.setWordWrap (juce::AttributedString::byWord);
    attributedText.setJustification (juce::Justification::topLeft);
    // The wrap width leaves a margin of 4 × (r / 6), so 12 px when r = 20; jmax keeps it at least
    // 1 for a box with no width yet.
    layout.createLayout (attributedText, (float) juce::jmax (1, getWidth() - 4 * (row() / 6)));
    repaint();
}

void MessageBoxComponent::resized()
{
    const int r = row(), w = getWidth(), h = getHeight();
    if (titleLabel != nullptr)
        titleLabel->setBounds (0, (int) (0.25 * r), w, (int) (1.5 * r));

    if (firstButton != nullptr)
    {
        if (firstButton->getName() == "Close")
        {
            const int c = (int) (1.5 * r);
            firstButton->setBounds (w - c - (int) (0.25 * r), (int) (0.25 * r), c, c);
        }
        else
        {
            // A pair of buttons is centred as a pair, not by its first button.
            const int buttonsWidth = secondButton != nullptr ? 2 * 100 + 5 : 100;
            // Example with w = 400 and two buttons: the pair spans 205 px, so the first button
            // sits at x = 97 and the second at x = 202, both with their top 1.5 rows above the
            // bottom edge.
            firstButton->setBounds ((w - buttonsWidth) / 2, h - r / 2 - r, 100, r);
        }
        if (secondButton != nullptr)
            secondButton->setBounds (firstButton->getRight() + 5, firstButton->getY(), firstButton->getWidth(),
                                     firstButton->getHeight());
    }

    if (embedded != nullptr)
    {
        const int y = titleLabel != nullptr ? 2 * r : 0;
        // The embedded component fills the space below the two-row title band down to half a row
        // above the bottom edge.
        embedded->setBounds (0, y, w, h - r / 2 - y);
    }
}

void MessageBoxComponent::paint (juce::Graphics& g)
{
    const int r = row(), w = getWidth();
    g.setColour (backgroundColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), (float) (r / 2));
    // Dark boxes get a one-pixel highlight along the top edge, inset by the corner radius, but
    // only when the box is wider than one row.
    if (isDark (backgroundColour) && w - r / 2 > r / 2)
    {
        g.setColour (juce::Colour (0xff505050));
        g.fillRect (r / 2, 0, w - r, 1);
    }
    layout.draw (g, { (float) (2 * (r / 6)), 2.5f * (float) r, layout.getWidth(), layout.getHeight() });
}

void MessageBoxComponent::mouseDown (const juce::MouseEvent&)
{
    // A click on the box background takes keyboard focus away from whatever held it, such as a
    // text field in the embedded component.
    if (juce::Component::getCurrentlyFocusedComponent() != nullptr)
        juce::Component::unfocusAllComponents();
}

void MessageBoxComponent::buttonClicked (juce::Button* button)
{
    // Closing deletes this box (and the button): keep what is needed in locals.
    auto& mainComponent = main;
    auto* const dialogListener = listener;
    const int id = dialogId;
    // The close button and the first text button both report false; only the second button reports
    // true.
    const bool otherButton = button != firstButton.get();
    juce::Component::SafePointer<MessageBoxComponent> self (this);

    if (dialogListener != nullptr)
        dialogListener->dialogFinished (id, otherButton);
    // The listener's callback may already have deleted this box, so closeOverlays runs only while
    // the box still exists.
    if (self != nullptr)
        mainComponent.closeOverlays();
}
} // namespace corvane
