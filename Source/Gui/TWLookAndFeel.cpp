/*
 * Supplies the interface's look: a colour table applied to framework widgets, typefaces loaded
 * lazily from resource entries, and custom drawing of buttons, tick boxes, linear and rotary
 * sliders, labels, combo boxes, popup menus, alerts and table headers. Undefined slider values are
 * guarded: non-finite positions fall back to a fixed edge, and shown numbers are truncated and
 * clamped to int. Anything not handled here falls through to LookAndFeel_V2.
 */
#include "Gui/TWLookAndFeel.h"

#include "Gui/Rounding.h"
#include "Gui/TWComponent.h"

#include <cmath>

namespace corvane
{
// Each row pairs a framework colour id with an ARGB value. The constructor applies all rows, and
// the first construction replaces the last row's value with the base colour.
std::array<LookAndFeelColour, 21> lookAndFeelColourTable { {
    { juce::TextButton::buttonColourId, 0xff000000 },
    { juce::TextButton::buttonOnColourId, 0xff4444ff },
    { juce::TextButton::textColourOnId, 0xff000000 },
    { juce::TextButton::textColourOffId, 0xff000000 },
    { juce::PopupMenu::backgroundColourId, 0xe6666666 },
    { juce::PopupMenu::textColourId, 0xffffffff },
    { juce::PopupMenu::headerTextColourId, 0xffffffff },
    { juce::PopupMenu::highlightedTextColourId, 0xffffffff },
    { juce::PopupMenu::highlightedBackgroundColourId, 0xff333333 },
    { juce::ComboBox::backgroundColourId, 0xff555555 },
    { juce::ComboBox::textColourId, 0xffffffff },
    { juce::TooltipWindow::backgroundColourId, 0xffffffff },
    { juce::TooltipWindow::textColourId, 0xff000000 },
    { juce::TooltipWindow::outlineColourId, 0x4c000000 },
    { juce::AlertWindow::backgroundColourId, 0xffededed },
    { juce::AlertWindow::textColourId, 0xff000000 },
    { juce::AlertWindow::outlineColourId, 0xff000000 },
    { juce::ListBox::backgroundColourId, 0x00000000 },
    { juce::TextEditor::outlineColourId, 0xe6666666 },
    { juce::TextEditor::focusedOutlineColourId, 0xe6666666 },
    { juce::TextEditor::highlightColourId, 0x00000000 },
} };

namespace
{
const juce::Colour grooveColour (0xff505050);
const juce::Colour disabledThumbLower (0xff404040);

// Every font built here is plain, and the typeface name is resolved later through
// getTypefaceForFont.
juce::Font plainFont (const juce::String& typefaceName, float height)
{
    return juce::Font (typefaceName, height, juce::Font::plain);
}

/** The point at `angle` (clockwise from twelve o'clock) and `distance` from the centre. */
juce::Point<float> pointAt (float cx, float cy, float angle, float distance)
{
    const auto a = angle - juce::MathConstants<float>::halfPi;
    return { cx + distance * std::cos (a), cy + distance * std::sin (a) };
}

/** The slider value as the whole number its thumb shows; never an undefined conversion. */
int shownValue (double value)
{
    if (! std::isfinite (value))
        return 0;
    // The value is truncated toward zero and clamped to the int range, e.g. 3.7 shows 3, -2.5
    // shows -2, and 1e12 shows 2147483647.
    return static_cast<int> (juce::jlimit (-2147483647.0, 2147483647.0, std::trunc (value)));
}

/** An empty range (a script's missing widget reports 0, 0, 0) gives the framework
    a NaN position: it is drawn at `fallback` instead of becoming an int. */
float finiteOr (float position, float fallback)
{
    return std::isfinite (position) ? position : fallback;
}

bool isEnabledWithParent (const juce::Component& c)
{
    // The button or slider counts as disabled when either it or its direct parent is disabled;
    // further ancestors are not checked.
    return c.isEnabled() && (c.getParentComponent() == nullptr || c.getParentComponent()->isEnabled());
}
} // namespace

TWLookAndFeel::TWLookAndFeel (UIResources& r)
    : resources (r),
      thumbNormal (r.getDrawable ("slider_thumb_normal")),
      thumbDisabled (r.getDrawable ("slider_thumb_disabled")),
      arrowNormal (r.getDrawable ("rightarrow_normal")),
      arrowDown (r.getDrawable ("rightarrow_down"))
{
    // The static runs only once per process, so the base colour of the first resources to
    // construct a look-and-feel is kept for all later instances.
    static const bool highlightStored = [&r]
    {
        lookAndFeelColourTable.back().argb = r.baseColour.getARGB();
        return true;
    }();
    juce::ignoreUnused (highlightStored);

    for (const auto& row : lookAndFeelColourTable)
        setColour (row.colourId, juce::Colour (row.argb));
}

TWLookAndFeel::~TWLookAndFeel() = default;

// The result is the number of gaps between ticks, so n + 1 lines are drawn. For example, 0..10 by
// 1 gives 10, 0..100 by 1 is capped at 20, and an equal minimum and maximum gives 0, a lone tick.
// A reversed range gives -1 and no ticks; a zero interval divides to infinity and gives 20.
int TWLookAndFeel::rotaryTickCount (double minimum, double maximum, double interval)
{
    constexpr int finest = 20;
    const auto range = maximum - minimum;
    if (range == 0.0)
        return 0;
    const auto steps = std::floor (range / interval + 0.5);
    if (std::isnan (steps))
        return 0;
    if (steps >= finest)
        return finest;
    return static_cast<int> (juce::jmax (-1.0, steps));
}

juce::Typeface::Ptr TWLookAndFeel::loadTypeface (juce::Typeface::Ptr& cache, const char* entryName)
{
    // A failed or missing entry leaves the cache null, so the load is retried on the next request.
    if (cache == nullptr)
    {
        if (auto stream = resources.openEntry (entryName))
        {
            juce::MemoryBlock data;
            stream->readIntoMemoryBlock (data);
            cache = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
        }
    }
    return cache;
}

juce::Typeface::Ptr TWLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    const auto name = font.getTypefaceName();
    juce::Typeface::Ptr face;
    // Names are matched without regard to case. The platform's default sans-serif name also maps
    // to the optima face, so default fonts use it.
    if (name.equalsIgnoreCase ("bebas"))
        face = loadTypeface (bebasTypeface, "bebasneue.font");
    else if (name.equalsIgnoreCase ("prosto"))
        face = loadTypeface (prostoTypeface, "prosto-one.font");
    else if (name.equalsIgnoreCase ("logo"))
        face = loadTypeface (logoTypeface, "xolonium.font");
    else if (name.equalsIgnoreCase ("optima") || name.equalsIgnoreCase (juce::Font::getDefaultSansSerifFontName()))
        face = loadTypeface (optimaTypeface, "optima.font");

    // An unknown name or a failed load falls back to the framework's typeface lookup.
    return face != nullptr ? face : juce::LookAndFeel_V2::getTypefaceForFont (font);
}

void TWLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                          bool, bool isDown)
{
    const auto w = button.getWidth();
    const auto h = button.getHeight();
    // Integer division gives the corner, e.g. a 100×32 button has a radius of 2.
    const auto corner = juce::jmin (w, h) / 16;

    if (isEnabledWithParent (button))
    {
        auto colour = background;
        // A pressed button darkens its given colour. Toggle buttons ignore that colour and use the
        // highlight colour when on and the base colour when off, both darkened.
        if (isDown)
            colour = background.darker (0.7f);
        else if (button.getClickingTogglesState())
            colour = (button.getToggleState() ? resources.highlightColour : resources.baseColour).darker (0.4f);

        const auto inset = static_cast<int> (0.05 * h);
        drawShadedBox (g, inset, inset, static_cast<int> (w - 0.05 * h), static_cast<int> (0.9 * h), corner, colour,
                       true);
        return;
    }

    // A disabled button, or one in a disabled parent, is a translucent grey box with no text-state
    // colouring.
    const auto fh = static_cast<float> (h);
    g.setColour (juce::Colour::greyLevel (0.5f).withAlpha (0.3f));
    g.fillRoundedRectangle (0.05f * fh, 0.05f * fh, static_cast<float> (w) - 0.1f * fh, 0.87f * fh,
                            static_cast<float> (corner));
}

juce::Font TWLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    const auto body = 0.6f * static_cast<float> (buttonHeight);
    // Modern style uses bebas at 72% of the button height, the other style optima at 60%.
    return resources.modernStyle ? plainFont ("bebas", body * 1.2f) : plainFont ("optima", body);
}

void TWLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (button.findColour (juce::TextButton::textColourOnId));
    const auto h = button.getHeight();
    // The classic style centres the text in the top 95% of the height, which lifts it slightly.
    const auto textHeight = resources.modernStyle ? h : static_cast<int> (0.95 * h);
    g.drawText (button.getButtonText(), 0, 0, button.getWidth(), textHeight, juce::Justification::centred, false);
}

void TWLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h,
                                 bool ticked, bool isEnabled, bool isMouseOver, bool isDown)
{
    const auto size = 0.7f * w;
    // The outline is thin when disabled, thick when pressed or hovered, and medium otherwise.
    const auto outline = ! isEnabled ? 0.3f : (isDown || isMouseOver) ? 1.1f : 0.5f;
    // The sphere is 70% of the box width and is centred vertically in it.
    drawGlassSphere (g, x, y + (h - size) / 2.0f, size,
                     ticked ? juce::Colour (0xff808080) : resources.highlightColour, outline);
}

int TWLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    switch (slider.getSliderStyle())
    {
        // Horizontal and vertical sliders use a thumb as wide as the cross dimension, so the thumb
        // radius is half of it.
        case juce::Slider::LinearHorizontal:
            return roundHalfUp (0.5 * slider.getHeight());
        case juce::Slider::LinearVertical:
            return roundHalfUp (0.5 * slider.getWidth());
        default:
            // Other styles use at most 7 px plus 2, e.g. a 30×30 slider gives 9.
            return juce::jmin (7, slider.getHeight() / 2, slider.getWidth() / 2) + 2;
    }
}

void TWLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                      float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                      juce::Slider& slider)
{
    if (style == juce::Slider::LinearHorizontal)
        drawHorizontalSlider (g, x, y, width, height, finiteOr (sliderPos, static_cast<float> (x)), slider);
    else if (style == juce::Slider::LinearVertical)
        drawVerticalSlider (g, x, y, width, height, finiteOr (sliderPos, static_cast<float> (y + height)), slider);
    else
        juce::LookAndFeel_V2::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos,
                                                style, slider);
}

void TWLookAndFeel::drawHorizontalSlider (juce::Graphics& g, int x, int y, int w, int h, float sliderPos,
                                          juce::Slider& slider)
{
    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    // The track is the middle third of the height, with corners rounded to an eighth of the
    // height.
    g.fillRoundedRectangle (juce::Rectangle<int> (x, y + h / 3, w, h / 3).toFloat(),
                            static_cast<float> (roundHalfUp (h / 8.0)));

    // A one-pixel groove lies two thirds down, inset by h/8 at each end, and is skipped when too
    // narrow.
    const auto grooveStart = x + h / 8;
    const auto grooveEnd = x + w - h / 8;
    if (grooveEnd > grooveStart)
    {
        g.setColour (grooveColour);
        g.fillRect (grooveStart, y + roundHalfUp (2.0 * h / 3.0), grooveEnd - grooveStart, 1);
    }

    // The thumb is a circle as wide as the slider is high, centred on sliderPos. Its value is
    // written inside the same square.
    const auto tx = static_cast<int> (sliderPos) - h / 2;
    const auto thumb = juce::Rectangle<int> (tx, y, h, h - 1).toFloat();
    const auto enabled = isEnabledWithParent (slider);
    const auto thumbColour = slider.findColour (juce::Slider::thumbColourId);
    const auto half = h / 2;
    {
        // The thumb is filled twice under clips for its upper and lower halves. When enabled both
        // halves match; when disabled the halves get two different greys.
        juce::Graphics::ScopedSaveState upper (g);
        g.reduceClipRegion (0, y, slider.getWidth(), half);
        g.setColour (enabled ? thumbColour : grooveColour);
        g.fillEllipse (thumb);
    }
    {
        juce::Graphics::ScopedSaveState lower (g);
        g.reduceClipRegion (0, y + half, slider.getWidth(), h - half);
        g.setColour (enabled ? thumbColour : disabledThumbLower);
        g.fillEllipse (thumb);
    }

    g.setColour (juce::Colours::white);
    g.setFont (plainFont (defaultTypefaceName, 0.65f * static_cast<float> (h)));
    g.drawText (juce::String (shownValue (slider.getValue())), tx, y, h, h, juce::Justification::centred, false);
}

void TWLookAndFeel::drawVerticalSlider (juce::Graphics& g, int x, int y, int w, int h, float sliderPos,
                                        juce::Slider& slider)
{
    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    g.fillRoundedRectangle (juce::Rectangle<int> (x + w / 3, y, w / 3, h).toFloat(), 4.0f);

    // The thumb is a circle as wide as the slider, centred on sliderPos vertically, with its value
    // written inside.
    const auto thumb = juce::Rectangle<int> (x, static_cast<int> (sliderPos) - w / 2, w, w);
    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillEllipse (thumb.toFloat());

    g.setColour (juce::Colours::white);
    g.setFont (plainFont (defaultTypefaceName, 0.75f * static_cast<float> (w)));
    g.drawText (juce::String (shownValue (slider.getValue())), thumb, juce::Justification::centred, false);
}

void TWLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int w, int h, float position,
                                      float startAngle, float endAngle, juce::Slider& slider)
{
    // A non-finite position is drawn at the start, and any position is clamped to 0..1 for the
    // ticks and the pointer.
    const auto sliderPos = juce::jlimit (0.0f, 1.0f, finiteOr (position, 0.0f));
    const auto fw = static_cast<float> (w);
    const auto fh = static_cast<float> (h);
    const auto r = juce::jmin (fh / 2.0f, fw / 2.0f);
    const auto cx = static_cast<float> (x) + 0.5f * fw;
    const auto cy = static_cast<float> (y) + 0.5f * fh;
    const auto left = cx - r;
    const auto top = cy - r;
    const auto d = 2.0f * r;

    const auto n = rotaryTickCount (slider.getMinimum(), slider.getMaximum(), slider.getInterval());
    if (n >= 0)
    {
        // Ticks run radially from 80% of the radius to the rim. The fill colour is used until a
        // tick's fraction passes the position; from then on the remaining ticks keep the outline
        // colour, because `colour` is never reset within the loop.
        const auto thickness = static_cast<float> (juce::jmin (w, h)) / 26.0f;
        auto colour = slider.findColour (juce::Slider::rotarySliderFillColourId);
        for (int i = 0; i <= n; ++i)
        {
            // Only a scale of at least one interval divides; a lone tick sits at the start.
            const auto fraction = n > 0 ? static_cast<float> (i) / static_cast<float> (n) : 0.0f;
            if (fraction > sliderPos)
                colour = slider.findColour (juce::Slider::rotarySliderOutlineColourId);
            const auto angle = startAngle + 5.0f * fraction;
            g.setColour (colour);
            g.drawLine (juce::Line<float> (pointAt (cx, cy, angle, 0.8f * r), pointAt (cx, cy, angle, r)), thickness);
        }
    }

    // The dark ring is drawn first so the knob fill, inset to 60% of the diameter, covers its
    // inner part.
    g.setColour (juce::Colour (0xff272727));
    g.drawEllipse (left + 0.175f * d, top + 0.22f * d, 0.65f * d, 0.625f * d, d / 24.0f);

    juce::ColourGradient knob (juce::Colour (0xff454545), left + 0.5f * d, d / 3.0f, juce::Colour (0xff303030),
                               left + 0.75f * d, 0.7f * d, true);
    knob.addColour (0.4, juce::Colour (0xff404040));
    g.setGradientFill (knob);
    g.fillEllipse (left + 0.2f * d, top + 0.2f * d, 0.6f * d, 0.6f * d);

    // The pointer is a dot one sixth of the radius wide, placed 0.44 of the radius from the centre
    // at the value's angle between start and end.
    const auto valueAngle = startAngle + sliderPos * (endAngle - startAngle);
    const auto pointerSize = r / 6.0f;
    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillEllipse (juce::Rectangle<float> (pointerSize, pointerSize)
                       .withCentre (pointAt (cx, cy, valueAngle, 0.22f * d)));
}

void TWLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    const auto typeface = label.getFont().getTypefaceName();
    // Bebas text is drawn at 72% of the label height and other faces at 60%. Up to two lines are
    // fitted with no minimum horizontal scale.
    const auto scale = typeface.equalsIgnoreCase ("bebas") ? 0.72f : 0.6f;
    g.setFont (plainFont (typeface, scale * static_cast<float> (label.getHeight())));
    g.setColour (label.findColour (juce::Label::textColourId));
    g.drawFittedText (label.getText(), 0, 0, label.getWidth(), label.getHeight(), label.getJustificationType(), 2,
                      0.0f);
}

void TWLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                  juce::ComboBox& box)
{
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height - 1), 4.0f);
    // The bottom groove line is inset 3 px at each side and is skipped when the box is 6 px wide
    // or narrower.
    if (width - 3 > 3)
    {
        g.setColour (grooveColour);
        g.fillRect (3, height - 1, width - 6, 1);
    }
}

juce::Label* TWLookAndFeel::createComboBoxTextBox (juce::ComboBox& box)
{
    // The new label goes to the caller, the combo box, which keeps it; its font height equals the
    // box height at creation time.
    auto* label = new juce::Label (juce::String(), juce::String());
    label->setJustificationType (juce::Justification::centred);
    label->setFont (plainFont (defaultTypefaceName, static_cast<float> (box.getHeight())));
    label->setColour (juce::Label::textColourId, juce::Colour (0xff999999));
    return label;
}

void TWLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The text area is the box width minus its height plus 3, e.g. 120×24 gives 99 px starting at
    // x 1.
    label.setBounds (1, 0, box.getWidth() - box.getHeight() + 3, box.getHeight());
}

void TWLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    // The fill leaves a one-pixel margin at the top and at the bottom.
    g.fillRoundedRectangle (0.0f, 1.0f, static_cast<float> (width), static_cast<float> (height - 2), 4.0f);
}

juce::Font TWLookAndFeel::getPopupMenuFont()
{
    return plainFont (defaultTypefaceName, 20.0f);
}

void TWLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                               int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        // Separators are 50 wide and half the standard item height, or 10 when that height is
        // below 1.
        idealHeight = standardMenuItemHeight >= 1 ? standardMenuItemHeight / 2 : 10;
        return;
    }
    idealHeight = 20;
    // Items are 20 high and as wide as the menu font needs for the text, rounded up to a whole
    // pixel.
    idealWidth = static_cast<int> (std::ceil (getPopupMenuFont().getStringWidthFloat (text)));
}

void TWLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                  juce::TextLayout& textLayout)
{
    g.fillAll (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    textLayout.draw (g, textArea.toFloat());
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRect (0, 0, alert.getWidth(), alert.getHeight(), 1);
}

void TWLookAndFeel::drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header)
{
    const auto w = header.getWidth();
    const auto h = header.getHeight();
    g.fillAll (juce::Colours::white);

    // The lower half of the header fades from light grey at mid-height to white at the bottom row,
    // over the white fill.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffd3d3d3), 0.0f, 0.5f * static_cast<float> (h),
                                             juce::Colours::white, 0.0f, static_cast<float> (h - 1), false));
    g.fillRect (0, h / 2, w, h);

    const juce::Colour rule (0x33000000);
    g.setColour (rule);
    g.fillRect (0, h - 1, w, 1);
    // Only visible columns are counted, and a one-pixel divider is drawn at the right edge of
    // each.
    for (int i = header.getNumColumns (true); --i >= 0;)
        g.fillRect (header.getColumnPosition (i).getRight() - 1, 0, 1, h - 1);
}
} // namespace corvane
