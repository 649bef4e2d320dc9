/*
 * Builds the house style on top of the framework's components. Each factory makes a widget, styles
 * it, registers the listener when one is given, adds it as the topmost visible child through
 * addOnTop and hands ownership to the caller. For help, a map from help id to a rectangle in the
 * main component's coordinates is made on first use; addHelpPage fills it and createHelpComponent
 * hands it to the new help component. The free functions supply the row arithmetic, the walk up to
 * the main component, slot colours, the arrow buttons and the two box painters other widgets
 * share.
 */
#include "Gui/TWComponent.h"

#include "Application/TarnwickInterface.h"
#include "Gui/CloseButton.h"
#include "Gui/HelpComponent.h"
#include "Gui/MainComponentBase.h"
#include "Gui/ScalableSVG.h"
#include "Gui/TWButton.h"
#include "Gui/TWHeaderComponent.h"
#include "Gui/TWMeterSlider.h"
#include "Gui/TWPluginList.h"
#include "Gui/TWPluginListPopulatorHelp.h"
#include "Gui/TWPluginListPopulatorPlugin.h"
#include "Gui/TWProgramList.h"
#include "Gui/TWSlider.h"

namespace corvane
{
namespace
{
const juce::Colour labelTextColour (0xffaaaaaa);
const juce::Colour knobFillColour (0xff707070);
const juce::Colour thumbGrey (0xff808080);

/** What every text button of the house style shares. */
void styleTextButton (juce::TextButton& button, juce::Colour colour, const juce::String& text,
                      const juce::String& tooltip)
{
    // The caller picks the fill: TWButton passes its normal colour, toggle buttons the highlight
    // colour; the text is always white.
    button.setColour (juce::TextButton::buttonColourId, colour);
    button.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    // No repaint on hover or press, and clicks never take keyboard focus from whatever holds it.
    button.setRepaintsOnMouseActivity (false);
    button.setButtonText (text);
    button.setTooltip (tooltip);
    button.setWantsKeyboardFocus (false);
}

template <typename Widget, typename Listener>
void listenOnce (Widget& widget, Listener* listener)
{
    // The framework's listener lists ignore a second registration; a panel
    // without a handler passes null.
    if (listener != nullptr)
        widget.addListener (listener);
}

/** Bounds of a component in top-level (desktop) coordinates, or in those of `main`. */
juce::Rectangle<int> areaIn (juce::Component* main, juce::Component& component)
{
    const auto local = component.getLocalBounds();
    // getLocalArea maps the component's own bounds into main's space; with no main above, the
    // bounds go to screen coordinates instead.
    return main != nullptr ? main->getLocalArea (&component, local) : component.localAreaToGlobal (local);
}
} // namespace

TWComponent::TWComponent (UIResources* r)
    : resources (r)
{
}

TWComponent::~TWComponent() = default;

void TWComponent::paint (juce::Graphics& g)
{
    if (! drawBackground)
        return;
    g.setColour (juce::Colour (0xff3c3c3c));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 10.0f);
}

juce::Font TWComponent::getFont (float height, bool bold) const
{
    return bold ? resources->titleFont.withHeight (height * 1.2f) : resources->bodyFont.withHeight (height);
}

void TWComponent::addOnTop (juce::Component& child)
{
    child.setVisible (true);
    // addChildComponent leaves visibility untouched, so the child is made visible first; index -1
    // puts it last in the child order, which is drawn on top.
    addChildComponent (child, -1);
}

std::unique_ptr<juce::Label> TWComponent::addLabel (const juce::String& text, const juce::String& tooltip,
                                                    const juce::String& typefaceName)
{
    // The typeface is taken at a fixed height of 30 before the tooltip is set.
    auto label = addLabelWithFont (text, juce::Font (typefaceName, 30.0f, juce::Font::plain));
    label->setTooltip (tooltip);
    return label;
}

std::unique_ptr<juce::Label> TWComponent::addLabelWithFont (const juce::String& text, const juce::Font& font)
{
    auto label = std::make_unique<juce::Label> (juce::String(), text);
    label->setFont (font);
    label->setColour (juce::Label::textColourId, labelTextColour);
    label->setJustificationType (juce::Justification::verticallyCentred);
    // The label itself ignores clicks, so they reach the widget below, while its children may
    // still take them.
    label->setInterceptsMouseClicks (false, true);
    addOnTop (*label);
    return label;
}

std::unique_ptr<TWButton> TWComponent::addButton (juce::Button::Listener* listener, const juce::String& text,
                                                  const juce::String& tooltip)
{
    auto button = std::make_unique<TWButton> (resources);
    // Passing the normal colour keeps the fill equal to the currentColour the TWButton constructor
    // recorded, so a later flash starts from the normal set.
    styleTextButton (*button, button->getNormalColour(), text, tooltip);
    listenOnce (*button, listener);
    addOnTop (*button);
    return button;
}

std::unique_ptr<juce::TextButton> TWComponent::addTextButton (juce::Button::Listener* listener,
                                                              const juce::String& text, int radioGroupId,
                                                              const juce::String& tooltip)
{
    auto button = std::make_unique<juce::TextButton> (juce::String());
    styleTextButton (*button, resources->highlightColour, text, tooltip);
    // Each click toggles the state; with a non-zero radio group id, turning one button on turns
    // the others of that group off.
    button->setClickingTogglesState (true);
    button->setRadioGroupId (radioGroupId);
    listenOnce (*button, listener);
    addOnTop (*button);
    return button;
}

std::unique_ptr<TWComponent::CloseButton> TWComponent::addCloseButton (juce::Button::Listener* listener)
{
    auto button = std::make_unique<CloseButton> (resources->highlightColour);
    addOnTop (*button);
    listenOnce (*button, listener);
    return button;
}

std::unique_ptr<juce::HyperlinkButton> TWComponent::addHyperlinkButton (juce::Button::Listener* listener,
                                                                        const juce::String& text,
                                                                        const juce::String& tooltip)
{
    // The URL is empty, so clicks are left to the registered listener.
    auto button = std::make_unique<juce::HyperlinkButton> (text, juce::URL());
    button->setTooltip (tooltip);
    button->setColour (juce::HyperlinkButton::textColourId, juce::Colour (0xffd3d3d3));
    // The text is 0.6 of a row: a row height of 30 gives an 18-pixel font.
    button->setFont (resources->bodyFont.withHeight (static_cast<float> (resources->rowHeight) * 0.6f), false,
                     juce::Justification::left);
    listenOnce (*button, listener);
    addOnTop (*button);
    return button;
}

std::unique_ptr<juce::Slider> TWComponent::addKnob (juce::Slider::Listener* listener, const juce::String& tooltip)
{
    auto knob = std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob->setRange (0.0, 100.0, 1.0);
    // The arc runs clockwise from 1.2 pi to 2.8 pi, a sweep of 1.6 pi (288 degrees) with the
    // 72-degree gap at the bottom, and the drag stops at either end.
    knob->setRotaryParameters (juce::MathConstants<float>::pi * 1.2f, juce::MathConstants<float>::pi * 2.8f, true);
    // Wheel turning is off, so scrolling over a panel never changes a knob.
    knob->setScrollWheelEnabled (false);
    knob->setColour (juce::Slider::rotarySliderFillColourId, knobFillColour);
    knob->setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xff505050).withAlpha (juce::uint8 (0x7f)));
    knob->setColour (juce::Slider::thumbColourId, thumbGrey);
    knob->setTooltip (tooltip);
    listenOnce (*knob, listener);
    addOnTop (*knob);
    return knob;
}

std::unique_ptr<TWSlider> TWComponent::addArrowSlider (juce::Slider::Listener* listener, double minimum,
                                                       double maximum, double interval, const juce::String& tooltip)
{
    auto arrowSlider = std::make_unique<TWSlider> (resources, minimum, maximum, interval, false);
    // The listener and the tooltip go on the inner slider, which takes the mouse, not on the
    // wrapper.
    auto& inner = *arrowSlider->slider;
    listenOnce (inner, listener);
    inner.setTooltip (tooltip);
    inner.setColour (juce::Slider::backgroundColourId, juce::Colour (0xff242424));
    inner.setColour (juce::Slider::thumbColourId, thumbGrey);
    inner.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    addOnTop (*arrowSlider);
    return arrowSlider;
}

std::unique_ptr<TWMeterSlider> TWComponent::addMeterSlider (UIResources* meterResources, juce::Colour thumbColour,
                                                            juce::Slider::Listener* listener,
                                                            const juce::String& tooltip)
{
    // This factory hands the listener to the meter slider's constructor instead of registering it
    // with listenOnce.
    auto meterSlider = std::make_unique<TWMeterSlider> (meterResources, listener);
    auto& inner = *meterSlider->slider;
    inner.setTooltip (tooltip);
    inner.setColour (juce::Slider::thumbColourId, thumbColour);
    inner.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    addOnTop (*meterSlider);
    return meterSlider;
}

std::unique_ptr<juce::TextEditor> TWComponent::addTextEditor (const juce::String& text, int fontHeight,
                                                              const juce::String& tooltip, bool editable,
                                                              bool multiLine, juce::Colour background,
                                                              juce::Colour textColour)
{
    auto editor = std::make_unique<juce::TextEditor> (juce::String(), 0);
    editor->setFont (resources->bodyFont.withHeight (static_cast<float> (fontHeight)));
    editor->setColour (juce::TextEditor::backgroundColourId, background);
    editor->setColour (juce::TextEditor::textColourId, textColour);
    editor->setMultiLine (multiLine, true);
    editor->setEnabled (editable);
    editor->setReadOnly (! editable);
    editor->setText (text, true);
    editor->setTooltip (tooltip);
    addOnTop (*editor);
    return editor;
}

std::unique_ptr<juce::ImageComponent> TWComponent::addImage (const juce::Image& image, const juce::String& tooltip)
{
    auto component = std::make_unique<juce::ImageComponent>();
    component->setImage (image, juce::RectanglePlacement::centred);
    component->setTooltip (tooltip);
    addOnTop (*component);
    return component;
}

std::unique_ptr<TWHeaderComponent> TWComponent::addHeader (const juce::String& title)
{
    auto header = std::make_unique<TWHeaderComponent> (resources, title);
    addOnTop (*header);
    return header;
}

std::unique_ptr<ScalableSVG> TWComponent::addScalableImage (const juce::String& name)
{
    auto picture = resources->getDrawable (name);
    // Nothing is added then, so the caller must check for null.
    if (picture == nullptr)
        return nullptr;
    auto component = std::make_unique<ScalableSVG> (std::move (picture));
    // The picture takes no clicks, neither itself nor its children, so they fall through to what
    // lies beneath.
    component->setInterceptsMouseClicks (false, false);
    addOnTop (*component);
    return component;
}

namespace
{
/** What every list of the factories shares. */
template <typename List>
std::unique_ptr<List> styleList (std::unique_ptr<List> list, const juce::String& tooltip)
{
    list->setRepaintsOnMouseActivity (false);
    list->setTooltip (tooltip);
    return list;
}
} // namespace

std::unique_ptr<TWList> TWComponent::addList (MainComponentBase& main, TWListListener* listener,
                                              const juce::String& title, bool withArrows, bool withSearch,
                                              const juce::String& tooltip)
{
    auto list = styleList (std::make_unique<TWList> (main, title, withArrows, withSearch), tooltip);
    if (listener != nullptr)
        list->addListener (listener);
    addOnTop (*list);
    return list;
}

std::unique_ptr<TWPluginList> TWComponent::addSlotPluginList (MainComponentBase& main, TarnwickInterface& controller,
                                                              const juce::String& title, int slotIndex,
                                                              juce::Button* editButton, TWProgramList* programList,
                                                              bool withHelp, bool withArrows,
                                                              const juce::String& tooltip)
{
    // The list reaches the slot's manager through the controller; addPluginList instead passes
    // slot -1 and no manager.
    auto list = styleList (std::make_unique<TWPluginList> (main, title, slotIndex, &controller.getSlot (slotIndex),
                                                           withArrows),
                           tooltip);
    // Populators are added in order, so the help item comes ahead of the slot's modules.
    if (withHelp)
        list->addPopulator (std::make_unique<TWPluginListPopulatorHelp> (main, slotIndex));
    list->addPopulator (
        std::make_unique<TWPluginListPopulatorPlugin> (main, controller, slotIndex, editButton, programList));
    addOnTop (*list);
    // The list was just put on top, so the edit button is raised again to stay above it; false
    // keeps focus where it is.
    if (editButton != nullptr)
        editButton->toFront (false);
    return list;
}

std::unique_ptr<TWProgramList> TWComponent::addProgramList (MainComponentBase& main, PluginManager& slot,
                                                            const juce::String& tooltip)
{
    auto list = styleList (std::make_unique<TWProgramList> (main, slot), tooltip);
    // A program list shows itself only when its module has programs to choose.
    const bool shown = list->isVisible();
    // addOnTop forces visibility on, so the state the list chose for itself is saved beforehand
    // and restored afterwards.
    addOnTop (*list);
    list->setVisible (shown);
    return list;
}

std::unique_ptr<TWPluginList> TWComponent::addPluginList (MainComponentBase& main, const juce::String& title,
                                                          const juce::String& tooltip)
{
    auto list = styleList (std::make_unique<TWPluginList> (main, title, -1, nullptr, false), tooltip);
    addOnTop (*list);
    return list;
}

void TWComponent::addHelpPage (int helpId, HelpPageList& pages, juce::Component* target, juce::Component* area,
                               juce::Component* second)
{
    if (target == nullptr)
        return;
    // The map is made on the first registration, which is why getHelpRectangles can return null.
    if (helpRectangles == nullptr)
        helpRectangles = std::make_unique<std::map<int, juce::Rectangle<int>>>();

    auto* main = findMainComponent (this);
    // Each null extra component falls back to the target, so the union is at least the target's
    // area; with target at (10,10,40,20) and area at (10,30,40,20) the page covers (10,10,40,40).
    const auto rectangle = areaIn (main, *target)
                               .getUnion (areaIn (main, area != nullptr ? *area : *target))
                               .getUnion (areaIn (main, second != nullptr ? *second : *target));
    (*helpRectangles)[helpId] = rectangle;
    pages.add (helpId);
}

HelpComponent* TWComponent::createHelpComponent (const juce::String& title, int pageWidth, const HelpPageList& pages,
                                                 int firstPageIndex, int screenClass)
{
    // Made here too, so the help component always gets a map to refer to even when no page was
    // ever registered.
    if (helpRectangles == nullptr)
        helpRectangles = std::make_unique<std::map<int, juce::Rectangle<int>>>();
    auto help = std::make_unique<HelpComponent> (resources, *this, title, pageWidth, pages, *helpRectangles,
                                                 firstPageIndex, screenClass);
    // The first page is shown before ownership passes to the caller through release.
    help->showPage();
    return help.release();
}

int TWComponent::setBoundsInRows (int x, int y, int width, int extraSixths)
{
    // The row count comes from the virtual getNumRows, so a subclass that leaves it at 0 gets only
    // the gaps and the extra.
    const auto height = heightInRows (resources->rowHeight, getNumRows(), extraSixths);
    setBounds (x, y, width, height);
    return height;
}

int heightInRows (int rowHeight, int numRows, int extraSixths)
{
    const auto gap = rowHeight / 6;
    // Negative extras count as none.
    const auto sixths = juce::jmax (0, extraSixths);
    const auto q = sixths / 6;
    const auto s = sixths % 6;
    // Whole rows count as two half rows, so odd row heights round the same way as the half steps.
    const auto extra = q * 2 * (rowHeight / 2) + (s >= 3 ? rowHeight / 2 : 0) + (s % 3) * (rowHeight / 6);
    // One gap above each row plus one below the last: rowHeight 31, 2 rows, 10 sixths gives gap 5,
    // extra 30 + 15 + 5 = 50, height 2 * 36 + 5 + 50 = 127.
    return numRows * (rowHeight + gap) + gap + extra;
}

MainComponentBase* findMainComponent (juce::Component* component)
{
    // The search starts at the component itself, and a null start returns null at once.
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (auto* main = dynamic_cast<MainComponentBase*> (c))
            return main;
    return nullptr;
}

juce::Colour getSlotColour (const UIResources& resources, unsigned int kind)
{
    // The kind is unsigned, so a negative value converted to it is huge and falls through to the
    // base colour.
    if (kind <= 3)
        return resources.midiColour;
    if (kind <= 6)
        return resources.instrumentColour;
    if (kind <= 10)
        return resources.ampColour;
    if (kind <= 13)
        return resources.masterColour;
    if (kind == 14)
        return resources.highlightColour;
    return resources.baseColour;
}

void drawShadedBox (juce::Graphics& g, int x, int y, int w, int h, int cornerSize, juce::Colour colour,
                    bool strongShade)
{
    const auto corner = static_cast<float> (cornerSize);
    g.setColour (juce::Colour (0xff141414));
    // A dark one-pixel outline is drawn first; the fill below goes over it.
    g.drawRoundedRectangle (juce::Rectangle<int> (x, y, w, h).toFloat(), corner, 1.0f);

    const auto midX = static_cast<float> (x + w / 2);
    // Very dark colours get a lighter outline shifted one pixel down and a flat fill, with no
    // gradient.
    if (colour.getBrightness() < 0.2f)
    {
        g.setColour (juce::Colour (0xff505050));
        g.drawRoundedRectangle (juce::Rectangle<int> (x, y + 1, w, h - 1).toFloat(), corner, 1.0f);
        g.setColour (colour);
    }
    else if (w > h)
    {
        // Wide boxes get a linear gradient from the vertical middle to a point a full box height
        // below the bottom, so the bottom edge reaches only a third of the 0.2 darkening.
        g.setGradientFill (juce::ColourGradient (colour, midX, static_cast<float> (y + h / 2), colour.darker (0.2f),
                                                 midX, static_cast<float> (y + 2 * h), false));
    }
    else
    {
        // Tall boxes get a radial gradient centred an eighth of the way down and reaching the
        // bottom; strongShade darkens its rim by 0.9 instead of 0.4.
        g.setGradientFill (juce::ColourGradient (colour, midX, static_cast<float> (y + h / 8),
                                                 colour.darker (strongShade ? 0.9f : 0.4f), midX,
                                                 static_cast<float> (y + h), true));
    }

    const auto fx = static_cast<float> (x);
    const auto fy = static_cast<float> (y);
    const auto fw = static_cast<float> (w);
    const auto fh = static_cast<float> (h);
    if (w > h)
        g.fillRoundedRectangle (fx + 0.3f, fy, fw - 0.6f, fh, corner);
    else
        g.fillRoundedRectangle (fx, fy + 0.3f, fw, fh - 1.3f, corner);
}

std::unique_ptr<juce::DrawableButton> makeArrowButton (UIResources& resources, const juce::String& name,
                                                       const juce::String& picture, juce::Button::Listener* listener)
{
    auto button = std::make_unique<juce::DrawableButton> (name, juce::DrawableButton::ImageOnButtonBackgroundOriginalSize);
    const auto normal = resources.getDrawable (picture + "_normal");
    const auto down = resources.getDrawable (picture + "_down");
    // The normal picture serves for both the normal and the hover state; without it no images are
    // set and the button shows only its background.
    if (normal != nullptr)
        button->setImages (normal.get(), normal.get(), down.get());
    button->addListener (listener);
    return button;
}

void drawInsetBox (juce::Graphics& g, int x, int y, int w, int h, int cornerSize, bool enabled)
{
    g.setColour (juce::Colour (enabled ? 0xff242424 : 0xff343434));
    g.fillRoundedRectangle (juce::Rectangle<int> (x, y, w, h).toFloat(), static_cast<float> (cornerSize));
    // The same as w > 2 * cornerSize: the edge lines are drawn only when a straight part is left
    // between the corners.
    if (x + w - cornerSize > x + cornerSize)
    {
        // Width 40 with corner 5 gives a 30-pixel line from x + 5; dark along the top and light
        // along the bottom, which makes the box look sunken.
        const auto length = w - 2 * cornerSize;
        g.setColour (juce::Colour (0xff141414));
        g.fillRect (x + cornerSize, y, length, 1);
        g.setColour (juce::Colour (0xff505050));
        g.fillRect (x + cornerSize, y + h - 1, length, 1);
    }
}
} // namespace corvane
