/*
 * Tests TWLookAndFeel: mapping typeface names to embedded faces, with caching, its colour table,
 * and how it draws buttons, tick boxes, rotary scales, linear slider thumbs, labels, combo boxes,
 * table headers and alert windows. It also tests the helpers rotaryTickCount and roundHalfUp. Most
 * tests paint a real JUCE widget through the fixture's `paint` and sample pixels. The fixture's
 * `paintKnob` draws a 260-pixel knob over 0 to 5 radians with red fill and blue outline. With
 * those colours, a tick's colour shows whether it lies before or after the value, and `at` samples
 * such a knob in polar terms.
 */
#include "Gui/GuiTest.h"
#include "Gui/Rounding.h"

#include <cmath>
#include <limits>

namespace corvane
{
namespace
{
using test::GuiTest;

class TWLookAndFeelTest : public GuiTest
{
protected:
    juce::String faceOf (const juce::String& typefaceName)
    {
        auto face = lookAndFeel->getTypefaceForFont (juce::Font (typefaceName, 12.0f, juce::Font::plain));
        // "<null>" stands in for a missing face, so a failing comparison still prints a name.
        return face != nullptr ? face->getName() : juce::String ("<null>");
    }

    /** The colour at `distance` from the knob centre at `angle` (clockwise from twelve o'clock). */
    static juce::Colour at (const juce::Image& image, float angle, float distance)
    {
        const auto c = image.getBounds().toFloat().getCentre();
        // Converts the clockwise-from-twelve angle to the screen angle, where 0 points right and y
        // grows downward. Angle 0 gives (c.x, c.y − distance), straight above the centre.
        const auto a = angle - juce::MathConstants<float>::halfPi;
        return image.getPixelAt (juce::roundToInt (c.x + distance * std::cos (a)),
                                 juce::roundToInt (c.y + distance * std::sin (a)));
    }

    /** A knob of 260 x 260 whose ticks are red up to the value and blue after. */
    juce::Image paintKnob (double minimum, double maximum, double interval, double value)
    {
        juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        // The arc runs from 0 to 5 radians. Ticks are sampled at radius 117, inside the 130-pixel
        // half size.
        knob.setRotaryParameters (0.0f, 5.0f, true);
        knob.setRange (minimum, maximum, interval);
        knob.setValue (value, juce::dontSendNotification);
        knob.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::red);
        knob.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::blue);
        knob.setBounds (0, 0, 260, 260);
        return paint (knob);
    }
};
} // namespace

TEST_F (TWLookAndFeelTest, TypefaceNamesResolveToTheEmbeddedFaces)
{
    // Lookup ignores case. "<Sans-Serif>", the framework's default sans name, also maps to Cabin.
    const std::pair<const char*, const char*> cases[] = {
        { "bebas", "Bebas Neue" }, { "BEBAS", "Bebas Neue" },   { "logo", "League Spartan" },
        { "optima", "Cabin" },     { "Optima", "Cabin" },       { "OPTIMA", "Cabin" },
        { "<Sans-Serif>", "Cabin" },
    };
    for (const auto& [name, face] : cases)
        EXPECT_EQ (faceOf (name), face) << name;

    // No archive entry: the framework's own resolution, which still gives a face.
    EXPECT_NE (faceOf ("prosto"), "<null>");
    EXPECT_NE (faceOf ("prosto"), "Cabin");
    EXPECT_NE (faceOf ("Helvetica"), "Cabin");

    // The cache answers the second request with the same face.
    const juce::Font bebas ("bebas", 10.0f, juce::Font::plain);
    // Both calls must return the same typeface object, not merely equal names.
    EXPECT_EQ (lookAndFeel->getTypefaceForFont (bebas).get(), lookAndFeel->getTypefaceForFont (bebas).get());

    // Through the framework's typeface cache, as every widget draws.
    EXPECT_EQ (juce::Font ("bebas", 20.0f, juce::Font::plain).getTypefacePtr()->getName(), "Bebas Neue");
}

TEST_F (TWLookAndFeelTest, ColourTableIsAppliedWithTheBaseColourAsHighlight)
{
    const std::pair<int, juce::uint32> expected[] = {
        { 0x1000100, 0xff000000 }, { 0x1000101, 0xff4444ff }, { 0x1000103, 0xff000000 }, { 0x1000102, 0xff000000 },
        { 0x1000700, 0xe6666666 }, { 0x1000600, 0xffffffff }, { 0x1000601, 0xffffffff }, { 0x1000800, 0xffffffff },
        { 0x1000900, 0xff333333 }, { 0x1000b00, 0xff555555 }, { 0x1000a00, 0xffffffff }, { 0x1001b00, 0xffffffff },
        { 0x1001c00, 0xff000000 }, { 0x1001c10, 0x4c000000 }, { 0x1001800, 0xffededed }, { 0x1001810, 0xff000000 },
        { 0x1001820, 0xff000000 }, { 0x1002800, 0x00000000 }, { 0x1000205, 0xe6666666 }, { 0x1000206, 0xe6666666 },
        { 0x1000202, 0xff868686 },
    };
    // Both the table's order and its size are fixed. Messages count rows from 1.
    ASSERT_EQ (lookAndFeelColourTable.size(), std::size (expected));
    for (std::size_t i = 0; i < lookAndFeelColourTable.size(); ++i)
    {
        EXPECT_EQ (lookAndFeelColourTable[i].colourId, expected[i].first) << "row " << i + 1;
        EXPECT_EQ (lookAndFeelColourTable[i].argb, expected[i].second) << "row " << i + 1;
        EXPECT_EQ (lookAndFeel->findColour (expected[i].first), juce::Colour (expected[i].second)) << "row " << i + 1;
    }

    // Row 21 keeps the base colour of the first construction.
    resources->baseColour = juce::Colours::red;
    // The shared resources now carry a red base colour. The new instance must still report the
    // highlight held from the first construction.
    TWLookAndFeel second (*resources);
    EXPECT_EQ (second.findColour (juce::TextEditor::highlightColourId), juce::Colour (0xff868686));
}

TEST_F (TWLookAndFeelTest, ButtonCentresShowTheirState)
{
    const auto grey = juce::Colour (0xff808080);
    struct Case
    {
        const char* name;
        bool toggles, on, down, enabled;
        juce::Colour expected;
    };
    // Toggle buttons take the highlight colour when on and the base colour when off, each darkened
    // 0.4, in place of the button colours. Pressed buttons, toggled or not, use the button colour
    // darkened 0.7. Disabled buttons draw a translucent mid grey.
    const Case cases[] = {
        { "toggle on", true, true, false, true, resources->highlightColour.darker (0.4f) },
        { "toggle off", true, false, false, true, resources->baseColour.darker (0.4f) },
        { "plain", false, false, false, true, grey },
        { "pressed", false, false, true, true, grey.darker (0.7f) },
        { "pressed toggle", true, true, true, true, grey.darker (0.7f) },
        { "disabled", false, false, false, false, juce::Colour::greyLevel (0.5f).withAlpha (0.3f) },
    };
    for (const auto& c : cases)
    {
        juce::TextButton button;
        button.setClickingTogglesState (c.toggles);
        button.setToggleState (c.on, juce::dontSendNotification);
        button.setColour (juce::TextButton::buttonColourId, grey);
        button.setColour (juce::TextButton::buttonOnColourId, grey);
        button.setEnabled (c.enabled);
        if (c.down)
            button.setState (juce::Button::buttonDown);
        // Sampled at y 14 of 40, above the middle where the shading starts.
        button.setBounds (0, 0, 120, 40);
        // Above the middle: the shading grows darker below it.
        EXPECT_TRUE (near (paint (button).getPixelAt (60, 14), c.expected, 4))
            << c.name << ": " << paint (button).getPixelAt (60, 14).toDisplayString (true);
    }

    juce::Component parent;
    juce::TextButton child;
    child.setColour (juce::TextButton::buttonColourId, grey);
    parent.addAndMakeVisible (child);
    // Disabling only the parent makes the child report itself disabled, and it draws as in the
    // "disabled" case.
    parent.setEnabled (false);
    child.setBounds (0, 0, 120, 40);
    EXPECT_TRUE (near (paint (child).getPixelAt (60, 14), juce::Colour::greyLevel (0.5f).withAlpha (0.3f), 4))
        << "a button in a disabled parent draws disabled";
}

TEST_F (TWLookAndFeelTest, TickBoxSphereColourShowsTheState)
{
    const auto sphereCentre = [this] (bool ticked, bool enabled)
    {
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        juce::Graphics g (image);
        juce::Component owner;
        lookAndFeel->drawTickBox (g, owner, 0.0f, 0.0f, 40.0f, 40.0f, ticked, enabled, false, false);
        // Diameter 28 at (0, 6): sample in the lower part, under the glass highlight.
        return image.getPixelAt (14, 27);
    };
    for (const bool enabled : { true, false })
    {
        const auto ticked = sphereCentre (true, enabled);
        const auto unticked = sphereCentre (false, enabled);
        // Ticked draws near-neutral grey. Unticked has a blue bias and is brighter. Both hold
        // whether enabled or not.
        EXPECT_LE (std::abs (ticked.getBlue() - ticked.getRed()), 6) << "ticked is grey: " << ticked.toDisplayString (true);
        EXPECT_GT (unticked.getBlue() - unticked.getRed(), 8) << "unticked is the highlight: " << unticked.toDisplayString (true);
        EXPECT_GT (unticked.getBrightness(), ticked.getBrightness());
    }
}

TEST_F (TWLookAndFeelTest, RotaryTicksSwitchFromFillToOutlineAtThePosition)
{
    // 0..100 by 1: 21 ticks 0.25 rad apart from the start angle 0.
    const auto image = paintKnob (0.0, 100.0, 1.0, 50.0);
    const auto red = juce::Colours::red;
    const auto blue = juce::Colours::blue;
    for (int i = 0; i <= 20; ++i)
    {
        const auto colour = at (image, 0.25f * static_cast<float> (i), 117.0f);
        EXPECT_EQ (colour, i <= 10 ? red : blue) << "tick " << i;
    }
    EXPECT_EQ (at (image, 0.125f, 117.0f).getAlpha(), 0) << "nothing between ticks";

    // 0..1 by 0.5: 3 ticks, 2.5 rad apart.
    const auto coarse = paintKnob (0.0, 1.0, 0.5, 0.0);
    EXPECT_EQ (at (coarse, 0.0f, 117.0f), red);
    EXPECT_EQ (at (coarse, 2.5f, 117.0f), blue);
    EXPECT_EQ (at (coarse, 5.0f, 117.0f), blue);
    EXPECT_EQ (at (coarse, 1.25f, 117.0f).getAlpha(), 0);
    EXPECT_EQ (at (coarse, 0.25f, 117.0f).getAlpha(), 0);

    // A missing widget's range 0, 0, 0: the lone start tick.
    const auto empty = paintKnob (0.0, 0.0, 0.0, 0.0);
    EXPECT_EQ (at (empty, 0.0f, 117.0f), red);
    EXPECT_EQ (at (empty, 0.25f, 117.0f).getAlpha(), 0);
}

TEST_F (TWLookAndFeelTest, RoundingAndScaleDecisions)
{
    constexpr auto inf = std::numeric_limits<double>::infinity();
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        double minimum, maximum, interval;
        int ticks;
    } scales[] = {
        { 0, 100, 1, 20 },   { 0, 1, 0.5, 2 },   { 0, 10, 1, 10 },    { 0, 10, 3, 3 },   { 0, 1, 0.4, 3 },
        { 0, 10, 0, 20 },    { 0, 0, 0, 0 },     { 0, 0, 1, 0 },      { 3, 3, 0.5, 0 },  { 0, inf, 1, 20 },
        { 0, nan, 1, 0 },    { nan, nan, 0, 0 }, { 0, 10, inf, 0 },   { 0, 10, nan, 0 },
    };
    for (const auto& s : scales)
        EXPECT_EQ (TWLookAndFeel::rotaryTickCount (s.minimum, s.maximum, s.interval), s.ticks)
            << s.minimum << ".." << s.maximum << " by " << s.interval;
    // A negative count tells the painter to skip the scale.
    EXPECT_LT (TWLookAndFeel::rotaryTickCount (10, 0, 1), 0) << "an inverted range draws no scale";
    EXPECT_LT (TWLookAndFeel::rotaryTickCount (10, 0, 0), 0);

    // Rounding is toward positive infinity at halves, so −0.5 gives 0 and −1.5 gives −1. NaN gives
    // 0, and infinities and out-of-range values saturate to the int limits.
    const std::pair<double, int> rounding[] = {
        { 0.5, 1 },  { 1.5, 2 },   { 2.5, 3 },   { -0.5, 0 },        { -1.5, -1 },      { 12.49, 12 },
        { nan, 0 },  { inf, std::numeric_limits<int>::max() },       { -inf, std::numeric_limits<int>::min() },
        { 1e300, std::numeric_limits<int>::max() },
    };
    for (const auto& [x, expected] : rounding)
        EXPECT_EQ (roundHalfUp (x), expected) << x;

    // Degenerate ranges paint without an undefined conversion (checked by the sanitizer build).
    for (const auto& s : scales)
        paintKnob (s.minimum, s.maximum, s.interval, 0.0);
}

TEST_F (TWLookAndFeelTest, ThumbRadiiButtonFontsAndPopupItems)
{
    const struct
    {
        juce::Slider::SliderStyle style;
        // For linear sliders the radius is half the cross size, rounded half up: 25 gives 13, 15
        // gives 8, 14 gives 7. The rotary and bar rows fix their own values.
        int w, h, radius;
    } thumbs[] = {
        { juce::Slider::LinearHorizontal, 200, 26, 13 }, { juce::Slider::LinearHorizontal, 200, 25, 13 },
        { juce::Slider::LinearVertical, 15, 200, 8 },    { juce::Slider::LinearVertical, 14, 200, 7 },
        { juce::Slider::Rotary, 100, 100, 9 },           { juce::Slider::Rotary, 10, 6, 5 },
        { juce::Slider::LinearBar, 200, 9, 6 },
    };
    for (const auto& t : thumbs)
    {
        juce::Slider slider (t.style, juce::Slider::NoTextBox);
        slider.setBounds (0, 0, t.w, t.h);
        EXPECT_EQ (lookAndFeel->getSliderThumbRadius (slider), t.radius) << t.w << " x " << t.h;
    }

    juce::TextButton button;
    const struct
    {
        bool modern;
        int height;
        const char* typeface;
        float fontHeight;
    } fonts[] = { { true, 40, "bebas", 28.8f }, { false, 40, "optima", 24.0f }, { true, 25, "bebas", 18.0f },
                  { false, 25, "optima", 15.0f }, { false, 0, "optima", 0.1f } };
    for (const auto& f : fonts)
    {
        resources->modernStyle = f.modern;
        const auto font = lookAndFeel->getTextButtonFont (button, f.height);
        EXPECT_EQ (font.getTypefaceName(), f.typeface);
        EXPECT_FLOAT_EQ (font.getHeight(), f.fontHeight);
        EXPECT_FALSE (font.isBold());
    }

    const auto popupFont = lookAndFeel->getPopupMenuFont();
    EXPECT_EQ (popupFont.getTypefaceName(), "Optima");
    EXPECT_FLOAT_EQ (popupFont.getHeight(), 20.0f);
    const struct
    {
        const char* text;
        bool separator;
        int standard, width, height;
    } items[] = {
        { "", true, 30, 50, 15 },
        { "", true, 0, 50, 10 },
        { "", true, 1, 50, 0 },
        { "Rhodes", false, 50, static_cast<int> (std::ceil (popupFont.getStringWidthFloat ("Rhodes"))), 20 },
        { "", false, 30, 0, 20 },
    };
    for (const auto& item : items)
    {
        int width = -1, height = -1;
        lookAndFeel->getIdealPopupMenuItemSize (item.text, item.separator, item.standard, width, height);
        EXPECT_EQ (width, item.width) << item.text << " standard " << item.standard;
        EXPECT_EQ (height, item.height) << item.text << " standard " << item.standard;
    }
}

// Disabled horizontal thumbs draw 0xff505050 above and 0xff404040 below. Enabled thumbs, and
// disabled vertical ones, keep the thumb colour on both sides.
TEST_F (TWLookAndFeelTest, LinearThumbsTwoToneWhenDisabledOnlyHorizontally)
{
    const auto thumbColour = juce::Colour (0xff808080);
    const auto thumbPixels = [&] (juce::Slider::SliderStyle style, bool enabled)
    {
        juce::Slider slider (style, juce::Slider::NoTextBox);
        slider.setRange (0.0, 100.0, 1.0);
        slider.setValue (0.0, juce::dontSendNotification);
        slider.setColour (juce::Slider::thumbColourId, thumbColour);
        slider.setEnabled (enabled);
        const auto horizontal = style == juce::Slider::LinearHorizontal;
        slider.setBounds (0, 0, horizontal ? 300 : 40, horizontal ? 40 : 300);
        const auto image = paint (slider);
        // The thumb sits at the minimum: left end, or bottom end for a vertical slider.
        return horizontal ? std::pair (image.getPixelAt (20, 6), image.getPixelAt (20, 34))
                          : std::pair (image.getPixelAt (6, 280), image.getPixelAt (34, 280));
    };

    const auto [upper, lower] = thumbPixels (juce::Slider::LinearHorizontal, false);
    EXPECT_EQ (upper, juce::Colour (0xff505050));
    EXPECT_EQ (lower, juce::Colour (0xff404040));
    const auto [enabledUpper, enabledLower] = thumbPixels (juce::Slider::LinearHorizontal, true);
    EXPECT_EQ (enabledUpper, thumbColour);
    EXPECT_EQ (enabledLower, thumbColour);
    const auto [left, right] = thumbPixels (juce::Slider::LinearVertical, false);
    EXPECT_EQ (left, thumbColour);
    EXPECT_EQ (right, thumbColour);
}

TEST_F (TWLookAndFeelTest, LabelTextIsSizedFromTheLabelHeight)
{
    // Rows of the image that hold any ink.
    const auto inkRows = [] (const juce::Image& image)
    {
        int rows = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 128)
                {
                    ++rows;
                    break;
                }
        return rows;
    };
    const auto reference = [&] (const juce::String& typeface, float height)
    {
        juce::Image image (juce::Image::ARGB, 200, 100, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (typeface, height, juce::Font::plain));
        g.drawText ("H", 0, 0, 200, 100, juce::Justification::centred, false);
        return inkRows (image);
    };
    const struct
    {
        const char* typeface;
        float scale;
    } cases[] = { { "optima", 0.6f }, { "Bebas", 0.72f } };
    for (const auto& c : cases)
    {
        juce::Label label ({}, "H");
        label.setFont (juce::Font (c.typeface, 8.0f, juce::Font::plain));
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        label.setJustificationType (juce::Justification::centred);
        label.setBounds (0, 0, 200, 100);
        const auto rows = inkRows (paint (label));
        EXPECT_NEAR (rows, reference (c.typeface, 100.0f * c.scale), 1) << c.typeface;
        EXPECT_GT (rows, 30) << "not the label's own 8 px font";
    }
}

TEST_F (TWLookAndFeelTest, ComboBoxHasNoArrowAndARuleUnderneath)
{
    juce::ComboBox box;
    box.addItem ("x", 1);
    box.setBounds (0, 0, 200, 30);
    const auto image = paint (box);
    const auto background = juce::Colour (0xff555555);
    // These points lie where an arrow would be drawn at the right end, and they must all show the
    // plain background.
    for (const auto x : { 172, 180, 186, 192 })
        for (const auto y : { 10, 15, 20 })
            EXPECT_EQ (image.getPixelAt (x, y), background) << x << ", " << y;
    // A 0xff505050 rule runs along the bottom row but stops short of x 1.
    EXPECT_EQ (image.getPixelAt (100, 29), juce::Colour (0xff505050));
    EXPECT_EQ (image.getPixelAt (1, 29).getAlpha(), 0);
}

TEST_F (TWLookAndFeelTest, TableHeaderShadesDownToARuleWithSeparators)
{
    juce::TableHeaderComponent header;
    header.addColumn ({}, 1, 100);
    header.addColumn ({}, 2, 60);
    header.setBounds (0, 0, 300, 30);
    const auto image = paint (header);
    // White at the top shades to light grey by mid-height. The bottom row and the column
    // separators are white under 20 % black.
    EXPECT_EQ (image.getPixelAt (50, 5), juce::Colours::white);
    EXPECT_TRUE (near (image.getPixelAt (50, 16), juce::Colour (0xffd5d5d5), 6)) << "light grey from the middle";
    EXPECT_TRUE (near (image.getPixelAt (250, 29), juce::Colours::white.overlaidWith (juce::Colour (0x33000000)), 2))
        << "bottom row";
    // The separators fall on the last pixel of each column: widths 100 and 60 put them at x 99 and
    // 159.
    EXPECT_TRUE (near (image.getPixelAt (99, 5), juce::Colours::white.overlaidWith (juce::Colour (0x33000000)), 2))
        << "separator at the first column's right edge";
    EXPECT_TRUE (near (image.getPixelAt (159, 5), juce::Colours::white.overlaidWith (juce::Colour (0x33000000)), 2));
    EXPECT_EQ (image.getPixelAt (250, 5), juce::Colours::white) << "no separator past the last column";
}

TEST_F (TWLookAndFeelTest, AlertBoxHasAOnePixelOutlineAndNoIcon)
{
    if (! test::hasDisplay())
        GTEST_SKIP() << "an alert window is a desktop window: run under Xvfb";
    juce::AlertWindow alert ("Title", "Message", juce::MessageBoxIconType::WarningIcon);
    // Taken off the desktop so that it paints like an ordinary component.
    alert.removeFromDesktop();
    alert.setSize (300, 150);
    const auto image = paint (alert);
    // A black one-pixel line runs along all four edges.
    for (const auto& [x, y] : { std::pair (0, 75), std::pair (299, 75), std::pair (150, 0), std::pair (150, 149) })
        EXPECT_EQ (image.getPixelAt (x, y), juce::Colours::black) << x << ", " << y;
    EXPECT_EQ (image.getPixelAt (20, 20), juce::Colour (0xffededed)) << "no warning icon in the corner";
    EXPECT_EQ (image.getPixelAt (1, 1), juce::Colour (0xffededed));
}
} // namespace corvane
