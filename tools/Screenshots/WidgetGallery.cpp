/*
 * Lays out a gallery of the house widgets, each in a fixed state, in three columns on a
 * 1000-pixel-wide canvas for a single still. The constructor works out the column positions and
 * calls five add methods. Each places widgets on rows through rowY and hands them to keep, whose
 * returned reference is used to set state and bounds. Widgets made directly with make_unique also
 * need addOnTop to become visible children. paint fills the background and draws a row of slot
 * colour boxes below the widgets, and two local components draw a popup menu and a tooltip through
 * the look and feel without opening windows.
 */
#include "WidgetGallery.h"

#include "Gui/CloseButton.h"
#include "Gui/KRProgressBar.h"
#include "Gui/ScalableSVG.h"
#include "Gui/TWButton.h"
#include "Gui/TWHeaderComponent.h"
#include "Gui/TWMeterSlider.h"
#include "Gui/TWSlider.h"

namespace corvane::screenshots
{
namespace
{
// Space around and between the three columns.
constexpr int margin = 16;
// Slot colours 0 to 14, drawn by paint.
constexpr int numSlots = 15;

/** A popup menu's items drawn as the menu draws them, without opening a window. */
class PopupMenuSample : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        auto& lf = getLookAndFeel();
        // Each item is drawn at its ideal height for a standard height of 20, stacked from y = 4;
        // the separator has no text and the last item is inactive.
        lf.drawPopupMenuBackground (g, getWidth(), getHeight());
        const struct
        {
            const char* text;
            bool separator, highlighted, ticked, active;
        } items[] = {
            { "Rhodes", false, false, true, true },
            { "Warm Pad", false, true, false, true },
            { "", true, false, false, true },
            { "Fretless (missing)", false, false, false, false },
        };
        int y = 4;
        for (const auto& item : items)
        {
            int w = 0, h = 0;
            // Only the height is used; each row spans the whole component width.
            lf.getIdealPopupMenuItemSize (item.text, item.separator, 20, w, h);
            lf.drawPopupMenuItem (g, { 0, y, getWidth(), h }, item.separator, item.active, item.highlighted,
                                  item.ticked, false, item.text, {}, nullptr, nullptr);
            y += h;
        }
    }
};

/** A tooltip drawn in place, without its desktop window. */
class TooltipSample : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        getLookAndFeel().drawTooltip (g, "Sets the input gain", getWidth(), getHeight());
    }
};
} // namespace

WidgetGallery::WidgetGallery (UIResources* r)
    : TWComponent (r)
{
    // (1000 − 4·16)/3 = 312, so columns start at x = 16, 344 and 672, and the right one ends at
    // 984, leaving a 16-pixel margin. The middle and right columns each take two add calls on
    // different rows.
    const auto columnWidth = (1000 - 4 * margin) / 3;
    addButtons (margin, columnWidth);
    addSliders (2 * margin + columnWidth, columnWidth);
    addMetersAndProgress (2 * margin + columnWidth, columnWidth);
    addFrameworkWidgets (3 * margin + 2 * columnWidth, columnWidth);
    addMenusAndAlerts (3 * margin + 2 * columnWidth, columnWidth);
}

WidgetGallery::~WidgetGallery() = default;

int WidgetGallery::rowY (int row) const
{
    // Rows start 8 pixels down and step by row height plus gap; with height h and gap g, row 3 is
    // at 8 + 3(h + g).
    return 8 + row * (getRowHeight() + getGap());
}

void WidgetGallery::caption (int x, int row, int width, const juce::String& text)
{
    // Captions are one row high, in the theme font and the highlight colour.
    auto& label = keep (addLabelWithFont (text, getThemeFont (resources->modernStyle)));
    label.setColour (juce::Label::textColourId, resources->highlightColour);
    label.setBounds (x, rowY (row), width, getRowHeight());
}

void WidgetGallery::addButtons (int x, int width)
{
    const auto r = getRowHeight();
    const auto half = (width - getGap()) / 2;
    // Right-hand buttons end flush with the column edge; with width 312 and a gap of 4, half is
    // 154 and the right button starts at x + 158.
    const auto right = x + width - half;

    caption (x, 0, width, "Buttons");
    keep (addButton (nullptr, "Normal", {})).setBounds (x, rowY (1), half, r);
    auto& flashing = keep (addButton (nullptr, "Flashing", {}));
    flashing.setFlashing (true);
    // One manual tick advances the flash, so the still shows it without the timer running.
    flashing.timerCallback();
    flashing.setBounds (right, rowY (1), half, r);

    auto& on = keep (addTextButton (nullptr, "On", 0, {}));
    on.setToggleState (true, juce::dontSendNotification);
    on.setBounds (x, rowY (2), half, r);
    keep (addTextButton (nullptr, "Off", 0, {})).setBounds (right, rowY (2), half, r);

    auto& pressed = keep (addButton (nullptr, "Pressed", {}));
    // Setting the state draws the pressed look without a click.
    pressed.setState (juce::Button::buttonDown);
    pressed.setBounds (x, rowY (3), half, r);
    auto& disabled = keep (addButton (nullptr, "Disabled", {}));
    disabled.setEnabled (false);
    disabled.setBounds (right, rowY (3), half, r);

    caption (x, 4, width, "Close buttons and tick boxes");
    const juce::Button::ButtonState closeStates[] = { juce::Button::buttonNormal, juce::Button::buttonOver,
                                                      juce::Button::buttonDown };
    for (int i = 0; i < 3; ++i)
    {
        auto& close = keep (addCloseButton (nullptr));
        close.setState (closeStates[i]);
        // Close buttons are square, r wide, and spaced by r plus the gap.
        close.setBounds (x + i * (r + getGap()), rowY (5), r, r);
    }

    const struct
    {
        const char* text;
        bool ticked, enabled;
    } ticks[] = { { "Ticked", true, true }, { "Unticked", false, true }, { "Disabled", false, false } };
    const auto tickWidth = width / 3;
    for (int i = 0; i < 3; ++i)
    {
        // Framework toggles are made here rather than by a helper, so they get light text and are
        // added explicitly; each gets a third of the column.
        auto& tick = keep (std::make_unique<juce::ToggleButton> (ticks[i].text));
        tick.setToggleState (ticks[i].ticked, juce::dontSendNotification);
        tick.setEnabled (ticks[i].enabled);
        tick.setColour (juce::ToggleButton::textColourId, juce::Colour (0xffd3d3d3));
        addOnTop (tick);
        tick.setBounds (x + i * tickWidth, rowY (6), tickWidth, r);
    }

    caption (x, 7, width, "Labels and link");
    keep (addLabel ("Body text in Optima", {}, defaultTypefaceName)).setBounds (x, rowY (8), width, r);
    keep (addLabel ("Title text in Bebas", {}, "bebas")).setBounds (x, rowY (9), width, r);
    keep (addHyperlinkButton (nullptr, "Open the user guide", {})).setBounds (x, rowY (10), width, r);

    caption (x, 11, width, "Header");
    keep (addHeader ("Instrument")).setBounds (x, rowY (12), width, r);

    caption (x, 13, width, "Pictures");
    // A missing warning image is skipped, but the arrows still start after its 64-pixel place.
    if (auto warning = addImage (resources->getImage ("Warning"), {}))
        keep (std::move (warning)).setBounds (x, rowY (14), 64, 64);
    int arrowX = x + 64 + getGap();
    for (const auto* name : { "leftarrow_normal", "leftarrow_down", "rightarrow_normal", "rightarrow_down",
                              "slider_thumb_normal", "slider_thumb_disabled" })
    {
        if (auto picture = addScalableImage (name))
        {
            auto& svg = keep (std::move (picture));
            svg.setTopLeftPosition (arrowX, rowY (14));
            // Each picture grows to 1.5 times its width, and the next one starts after it.
            svg.scaleToWidth (svg.getWidth() * 1.5f);
            arrowX += svg.getWidth() + getGap();
        }
    }
}

void WidgetGallery::addSliders (int x, int width)
{
    const auto r = getRowHeight();
    caption (x, 0, width, "Knobs 0, 50, 100 and a three-step knob");
    // Knobs span two rows plus a gap and are spaced two gaps apart.
    const auto knobSize = 2 * r + getGap();
    const double values[] = { 0.0, 50.0, 100.0 };
    int knobX = x;
    for (const auto value : values)
    {
        auto& knob = keep (addKnob (nullptr, {}));
        knob.setValue (value, juce::dontSendNotification);
        knob.setBounds (knobX, rowY (1), knobSize, knobSize);
        knobX += knobSize + 2 * getGap();
    }
    auto& coarse = keep (addKnob (nullptr, {}));
    // A step of 0.5 on 0 to 1 gives three positions, and the knob sits in the middle one.
    coarse.setRange (0.0, 1.0, 0.5);
    coarse.setValue (0.5, juce::dontSendNotification);
    coarse.setBounds (knobX, rowY (1), knobSize, knobSize);

    caption (x, 3, width, "Sliders");
    auto& withArrows = keep (std::make_unique<TWSlider> (resources, 0.0, 100.0, 1.0, true));
    withArrows.slider->setColour (juce::Slider::backgroundColourId, juce::Colour (0xff242424));
    withArrows.slider->setColour (juce::Slider::thumbColourId, juce::Colour (0xff808080));
    withArrows.slider->setValue (30.0, juce::dontSendNotification);
    // The right arrow is held down to show its pressed state.
    withArrows.rightButton->setState (juce::Button::buttonDown);
    addOnTop (withArrows);
    withArrows.setBounds (x, rowY (4), width, r);

    auto& plain = keep (addArrowSlider (nullptr, 0.0, 127.0, 1.0, {}));
    plain.slider->setValue (100.0, juce::dontSendNotification);
    // These two sliders stop 2r short, leaving the right edge to the vertical slider.
    plain.setBounds (x, rowY (5), width - 2 * r, r);

    auto& off = keep (addArrowSlider (nullptr, 0.0, 100.0, 1.0, {}));
    off.slider->setValue (64.0, juce::dontSendNotification);
    off.setEnabled (false);
    off.setBounds (x, rowY (6), width - 2 * r, r);

    auto& vertical = keep (addArrowSlider (nullptr, 0.0, 10.0, 1.0, {}));
    vertical.slider->setSliderStyle (juce::Slider::LinearVertical);
    vertical.slider->setValue (7.0, juce::dontSendNotification);
    // It is 4r tall from row 5, so it can reach into row 8; the meter caption there is narrowed
    // for that reason.
    vertical.setBounds (x + width - r, rowY (5), r, 4 * r);
}

void WidgetGallery::addMetersAndProgress (int x, int width)
{
    const auto r = getRowHeight();
    caption (x, 8, width - 2 * r, "Meters: level, overload");
    auto& level = keep (addMeterSlider (resources, juce::Colour (0xff808080), nullptr, {}));
    // The level meter, at 0.6, uses the MIDI colour dimmed; the overload meter, at 1.0, uses the
    // overload colour.
    level.meter->colour = resources->midiColour.darker (resources->dimAmount);
    level.meter->level = 0.6f;
    level.slider->setValue (40.0, juce::dontSendNotification);
    level.setBounds (x, rowY (9), width, r);

    auto& overload = keep (addMeterSlider (resources, juce::Colour (0xff808080), nullptr, {}));
    overload.meter->colour = resources->overloadColour;
    overload.meter->level = 1.0f;
    overload.slider->setValue (100.0, juce::dontSendNotification);
    overload.setBounds (x, rowY (10), width, r);

    caption (x, 11, width, "Progress 0, 0.5, 1");
    const float progress[] = { 0.0f, 0.5f, 1.0f };
    for (int i = 0; i < 3; ++i)
    {
        auto& bar = keep (std::make_unique<KRProgressBar>());
        bar.progress = progress[i];
        addOnTop (bar);
        // Bars are half a row high and offset by a quarter row, which centres them in the row.
        bar.setBounds (x, rowY (12 + i) + r / 4, width, r / 2);
    }
}

void WidgetGallery::addFrameworkWidgets (int x, int width)
{
    const auto r = getRowHeight();
    caption (x, 0, width, "Combo box and text editor");
    auto& combo = keep (std::make_unique<juce::ComboBox>());
    combo.addItemList ({ "Rhodes", "Warm Pad", "Fretless" }, 1);
    // Items are numbered from 1, so Rhodes is shown.
    combo.setSelectedId (1, juce::dontSendNotification);
    addOnTop (combo);
    combo.setBounds (x, rowY (1), width, r);

    // Text height is 0.6 of a row.
    keep (addTextEditor ("A patch name", static_cast<int> (0.6 * r), {}, true, false, juce::Colour (0xff333333),
                         juce::Colours::white))
        .setBounds (x, rowY (2), width, r);

    caption (x, 3, width, "Table header and tooltip");
    auto& table = keep (std::make_unique<juce::TableHeaderComponent>());
    table.addColumn ("Module", 1, width / 2);
    table.addColumn ("Format", 2, width / 4);
    // The last column takes the remainder, so the widths add up to the column width: 312 gives
    // 156, 78 and 78.
    table.addColumn ("Slot", 3, width - width / 2 - width / 4);
    addOnTop (table);
    table.setBounds (x, rowY (4), width, r);

    auto& tooltip = keep (std::make_unique<TooltipSample>());
    addOnTop (tooltip);
    tooltip.setBounds (x, rowY (5), width * 2 / 3, r);
}

void WidgetGallery::addMenusAndAlerts (int x, int width)
{
    caption (x, 6, width, "Popup menu");
    auto& menu = keep (std::make_unique<PopupMenuSample>());
    addOnTop (menu);
    menu.setBounds (x, rowY (7), width * 2 / 3, 80);

    caption (x, 10, width, "Alert");
    auto& alert = keep (std::make_unique<juce::AlertWindow> ("Error", "The patch file could not be read.",
                                                             juce::MessageBoxIconType::WarningIcon));
    alert.addButton ("OK", 1);
    // The table leaves framework buttons black on black; whoever opens an
    // alert gives its buttons the house colours, as the factories do.
    for (auto* child : alert.getChildren())
    {
        if (auto* ok = dynamic_cast<juce::TextButton*> (child))
        {
            ok->setColour (juce::TextButton::buttonColourId, resources->baseColour.darker (0.4f));
            ok->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        }
    }
    // The alert window is taken off the desktop so it can sit inside the gallery as a child. Its
    // height, from its own layout after the button was added, is kept.
    alert.removeFromDesktop();
    addOnTop (alert);
    alert.setBounds (x, rowY (11), width, alert.getHeight());
}

void WidgetGallery::paint (juce::Graphics& g)
{
    g.fillAll (resources->backgroundColour);

    // The slot colours as the panels use them: shaded boxes above inset boxes.
    const auto r = getRowHeight();
    // The slot row sits under the widgets, with its caption at row 18 and its boxes from row 19.
    const auto top = rowY (19);
    g.setColour (resources->highlightColour);
    g.setFont (getThemeFont (resources->modernStyle));
    g.drawText ("Slot colours 0-14: shaded and inset boxes", margin, rowY (18), 600, r,
                juce::Justification::centredLeft);
    // Each slot gets an equal share of the width inside the margins; at width 1000 that is 968/15,
    // or 64 pixels.
    const auto pitch = (getWidth() - 2 * margin) / numSlots;
    for (int slot = 0; slot < numSlots; ++slot)
    {
        const auto x = margin + slot * pitch;
        const auto colour = getSlotColour (*resources, static_cast<unsigned int> (slot));
        drawShadedBox (g, x, top, pitch - getGap(), r, r / 4, colour, true);
        // Under each full-width shaded box, the left half gets a shaded box with the last flag
        // false, and the right half an inset box whose flag alternates with slot parity.
        drawShadedBox (g, x, top + r + getGap(), (pitch - getGap()) / 2, r, r / 4, colour, false);
        drawInsetBox (g, x + pitch / 2, top + r + getGap(), (pitch - getGap()) / 2, r, 3, slot % 2 == 0);
    }
}
} // namespace corvane::screenshots
