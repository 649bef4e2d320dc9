/*
 * Tests SectionComponent, built through SectionTest::make from the fixture's controller with a
 * background, optional name, header colour and header rows. The background decides opacity,
 * lightness and painting, and black paints grey bands down to the first child. A name adds a
 * header whose bounds, strip colour and text colour are checked and whose clicks reach
 * headerClicked. getButton, addLabel and layoutRow are checked on added children.
 */
#include "Gui/GuiControllerTest.h"
#include "Gui/SectionComponent.h"
#include "Gui/TWButton.h"

namespace corvane
{
using namespace corvane::test;

namespace
{
// Colour channels may differ by up to tolerance, but alpha must match exactly.
bool closeTo (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance && a.getAlpha() == b.getAlpha();
}

// Counts headerClicked calls so a test can see a header click reach its section.
class ClickCountingSection : public SectionComponent
{
public:
    using SectionComponent::SectionComponent;
    void headerClicked() override { ++clicks; }
    int clicks = 0;
};

class SectionTest : public GuiControllerTest
{
protected:
    // An empty name gives a section without a header, as the last check of the header-bounds test
    // shows.
    std::unique_ptr<ClickCountingSection> make (juce::uint32 background, const juce::String& name = {},
                                                juce::Colour header = {}, float headerRows = 0.75f)
    {
        return std::make_unique<ClickCountingSection> (*controller, header, name, juce::Colour (background), headerRows);
    }

    /** A child at y (a placeholder that paints nothing). */
    static void addChildAt (SectionComponent& section, int y)
    {
        // own keeps the child alive with the section and hands back a raw pointer; only its y
        // matters here, since the black background's bands stop at the first child.
        auto* child = section.own (std::make_unique<juce::Component>());
        section.addAndMakeVisible (*child);
        child->setBounds (0, y, 10, 10);
    }
};
} // namespace

TEST_F (SectionTest, BackgroundDecidesOpacityLightnessAndPainting)
{
    struct Case
    {
        juce::uint32 background;
        bool opaque, light;
        juce::uint32 insidePixel, cornerPixel;
    };
    // A zero alpha makes a section neither opaque nor light: transparent black paints nothing,
    // while transparent white still draws the 0xff555555 outline at the corners. Lightness
    // switches at one half, so 0x80 counts as light and 0x7f does not.
    const Case cases[] = {
        { 0x00000000, false, false, 0x00000000, 0x00000000 },
        { 0x00ffffff, false, false, 0x00000000, 0xff555555 }, // outline only
        { 0xffc8c8c8, true, true, 0xffc8c8c8, 0xffc8c8c8 },
        { 0xff303030, true, false, 0xff303030, 0xff303030 },
        { 0xff808080, true, true, 0xff808080, 0xff808080 },
        { 0xff7f7f7f, true, false, 0xff7f7f7f, 0xff7f7f7f }, // 127 / 255 is below one half
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString ((juce::int64) c.background).toStdString());
        auto section = make (c.background);
        section->setSize (60, 40);
        EXPECT_EQ (section->isOpaque(), c.opaque);
        EXPECT_EQ (section->isLightBackground(), c.light);
        const auto image = paint (*section);
        EXPECT_EQ (image.getPixelAt (30, 20), juce::Colour (c.insidePixel));
        EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (c.cornerPixel));
        EXPECT_EQ (image.getPixelAt (59, 39), juce::Colour (c.cornerPixel));
    }
}

TEST_F (SectionTest, BlackSectionPaintsGreyBandsDownToItsFirstChild)
{
    auto section = make (0xff000000);
    section->setSize (100, 120);
    // Band 8 starts at floor (26 × 8 / 4) = 52 and runs to 52 × 2 + 6 - 1 = 109, so row 110 stays
    // black.
    addChildAt (*section, 60); // b = 2: nine bands, the last from row 52 down to 52 b + 6
    const auto image = paint (*section);

    auto grey = [] (double level) { return juce::Colour::greyLevel ((float) level); };
    // Band i shows from floor (26 i / 4) to floor (26 (i + 1) / 4) - 1, where the next one starts.
    const std::pair<int, juce::Colour> rows[] = {
        { 0, grey (0.25 + 0.04) },
        { 5, grey (0.25 + 0.04) },
        { 6, grey (0.25 - 0.01 + 0.0225) },
        { 26, grey (0.25 - 0.04) },
        { 31, grey (0.25 - 0.04) },
        { 32, grey (0.25 - 0.05) },
        { 52, grey (0.25 - 0.08) },
        { 109, grey (0.25 - 0.08) },
        { 110, juce::Colours::black }, // nothing painted below the last band
    };
    for (const auto& [y, colour] : rows)
        EXPECT_EQ (image.getPixelAt (50, y), colour) << "row " << y;
}

TEST_F (SectionTest, BlackSectionWithAChildNearTheTopHasOneBandOfTheFirstGrey)
{
    auto section = make (0xff000000);
    section->setSize (100, 120);
    // One band is painted, rows 0 to 5, ending where band 1 would start at floor (26 / 4) = 6, in
    // the same 0.29 grey as the first band of the previous test.
    addChildAt (*section, 20); // b = 0
    const auto image = paint (*section);
    EXPECT_EQ (image.getPixelAt (50, 0), juce::Colour::greyLevel (0.29f));
    EXPECT_EQ (image.getPixelAt (50, 5), juce::Colour::greyLevel (0.29f));
    EXPECT_EQ (image.getPixelAt (50, 6), juce::Colours::black);
}

TEST_F (SectionTest, HeaderBoundsInBothOrientationsAndItsStripColour)
{
    const auto colour = resources->ampColour;
    auto section = make (0xff000000, "Amp", colour, 0.75f);
    section->setSize (300, 200);
    section->resized();
    auto* header = section->getHeader();
    ASSERT_NE (header, nullptr);
    // The vertical header starts one pixel above the section and is 202 high, one pixel past each
    // edge of the 200-high section.
    EXPECT_TRUE (header->vertical);
    EXPECT_EQ (header->getBounds(), juce::Rectangle<int> (0, -1, 19, 202)); // 26 x 0.75 = 19.5, truncated

    // The shaded strip is the header colour near the top of its middle line.
    const auto image = paint (*section);
    // Column 9 is near the middle of the 19-pixel header and row 24 near its top; a tolerance of
    // 12 allows for the shading.
    EXPECT_TRUE (closeTo (image.getPixelAt (9, 24), colour, 12)) << image.getPixelAt (9, 24).toDisplayString (true);

    // A horizontal header of two rows takes the full 300 width and 26 × 2 = 52 height, still
    // starting one pixel above the section.
    header->vertical = false;
    header->sizeInRows = 2.0f;
    section->resized();
    EXPECT_EQ (header->getBounds(), juce::Rectangle<int> (0, -1, 300, 52));

    EXPECT_EQ (make (0xff000000)->getHeader(), nullptr) << "no name, no header";
}

TEST_F (SectionTest, HeaderTextColours)
{
    auto section = make (0xff000000, "Title");
    auto& header = *section->getHeader();
    const auto& r = *resources;
    struct Case
    {
        juce::Colour colour;
        float rows, dim;
        juce::uint32 expected;
    };
    // The same header and the fixture's dimAmount are changed per case. The text colour depends on
    // the colour, the rows and the dim amount together: 0xffc8c8c8 at one row gives 0xff262626
    // with a dim of 0.05 but 0xffdddddd with 0.2.
    const Case cases[] = {
        // A strip thinner than a row.
        { r.baseColour, 0.75f, 0.3f, 0xff303030 },
        { r.highlightColour, 0.75f, 0.3f, 0xff606060 },
        { r.midiColour, 0.75f, 0.3f, 0xffffffff },
        { juce::Colour (0xff303030), 0.75f, 0.3f, 0xff555555 },
        // A full row or more.
        { r.highlightColour.darker (0.2f), 1.0f, 0.2f, 0xff404040 },
        { r.highlightColour.darker (0.6f), 1.0f, 0.6f, 0xffdddddd },
        { juce::Colour (0xffc8c8c8), 1.0f, 0.05f, 0xff262626 },
        { juce::Colour (0xffc8c8c8), 1.0f, 0.2f, 0xffdddddd },
        { r.ampColour.darker (0.2f), 1.5f, 0.2f, 0xffdddddd },
    };
    for (const auto& c : cases)
    {
        header.colour = c.colour;
        header.sizeInRows = c.rows;
        resources->dimAmount = c.dim;
        EXPECT_EQ (header.getTextColour(), juce::Colour (c.expected)) << c.colour.toDisplayString (true);
    }
}

TEST_F (SectionTest, ClickOnTheHeaderReachesTheSection)
{
    auto section = make (0xff000000, "Tool", resources->instrumentColour);
    section->setSize (200, 100);
    section->resized();
    bool self = true, children = false;
    // The section takes no clicks itself, so a click at (5, 50) reaching headerClicked shows the
    // header forwards its mouseDown.
    section->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);
    auto& header = *section->getHeader();
    header.mouseDown (mouseAt (header, 5, 50));
    EXPECT_EQ (section->clicks, 1);
}

TEST_F (SectionTest, ButtonsByIndex)
{
    auto section = make (0xff303030);
    section->own (section->addLabel ("Gain"));
    auto* button = section->own (section->addButton (nullptr, "Edit", {}));
    // getButton counts children in the order added, labels included: index 0 is the label and
    // gives null, index 1 is the button, and indices past either end give null.
    EXPECT_EQ (section->getButton (1), static_cast<juce::Button*> (button));
    EXPECT_EQ (section->getButton (0), nullptr) << "a label";
    EXPECT_EQ (section->getButton (2), nullptr);
    EXPECT_EQ (section->getButton (-1), nullptr);
}

TEST_F (SectionTest, LabelsReadOnTheirBackgroundInTheStylesFont)
{
    auto light = make (0xffc8c8c8);
    auto dark = make (0xff303030);
    // modernStyle is read as each label is created, so toggling it between the two addLabel calls
    // gives one label of each style.
    resources->modernStyle = true;
    const auto modern = light->addLabel ("Gain");
    resources->modernStyle = false;
    const auto classic = dark->addLabel ("Gain");
    EXPECT_EQ (modern->findColour (juce::Label::textColourId), juce::Colour (0xff555555));
    EXPECT_EQ (classic->findColour (juce::Label::textColourId), juce::Colour (0xffb0b0b0));
    EXPECT_EQ (modern->getFont(), resources->titleFont);
    EXPECT_EQ (classic->getFont(), resources->bodyFont);
    EXPECT_TRUE (modern->isVisible());
    EXPECT_EQ (modern->getParentComponent(), light.get());
}

TEST_F (SectionTest, LayoutRowPlacesChildrenLeftToRightWithLabelsInTheMiddle)
{
    auto section = make (0xff303030);
    section->setSize (300, 100);
    section->layoutRow (26, 10, -1, 1.0f); // nothing to lay out, nothing happens

    auto* label = section->own (section->addLabel ("Gain"));
    auto* first = section->own (section->addButton (nullptr, "A", {}));
    auto* second = section->own (section->addButton (nullptr, "B", {}));
    // Buttons are 26 high at y 100 - 26 = 74 and step right by width plus 3: 10, 10 + 94 = 104,
    // 104 + 94 = 198; the label starts 3 lower and is 21 high.
    section->layoutRow (26, 10, -1, 1.0f);
    // Width (300 + 3 - 20 - 9) / 3 = 91, bottom-aligned rows of 26.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (10, 74 + 3, 91, 21));
    EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (104, 74, 91, 26));
    EXPECT_EQ (second->getBounds(), juce::Rectangle<int> (198, 74, 91, 26));

    // A y of 5 places the row there instead of at the bottom, with height 20 × 1.5 = 30; with no
    // margin the second child starts at 98 + 3 = 101.
    section->layoutRow (20, 0, 5, 1.5f); // w = 294 / 3, h = 30: labels at 5 + 3, 24 high
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (0, 8, 98, 24));
    EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (101, 5, 98, 30));
}
} // namespace corvane
