/*
 * Tests how the logo label reads, its colour, font and hit-testing, and how the logo area places
 * the logo and paints itself. Each test first calls buildController, because every LogoComponent
 * and LogoAreaComponent here is built over that controller. The short form, white, cuts the
 * formatted version at its last "." and shows nothing for a lone "1". The plain form, light grey,
 * shows the whole formatted version, or the program's own display version when given an empty one.
 */
#include "Gui/Panels/LogoAreaComponent.h"
#include "Gui/Panels/PanelTest.h"

namespace corvane
{
namespace
{
class LogoComponentTest : public test::PanelTest
{
};
} // namespace

// Worked cases: "1.2.1" cut at its last "." gives "1.2"; "1.0" gives "1", which is dropped; "2.0"
// keeps "2"; "3" has no "." and stays whole.
TEST_F (LogoComponentTest, ShortFormDropsTheLastVersionPartAndALoneOne)
{
    buildController();
    const struct
    {
        const char* version;
        const char* shown;
    } cases[] = {
        { "1.2.1", "CORVANE 1.2" },
        { "1.0", "CORVANE" },
        { "2.0", "CORVANE 2" },
        { "3", "CORVANE 3" },
        { "1.3.0beta", "CORVANE" }, // "1.3  BETA 0" cut at its last "." leaves "1"
    };
    for (const auto& c : cases)
    {
        // The second argument true picks the short form; the white text colour is checked for
        // every case.
        LogoComponent logo (*controller, true, c.version);
        EXPECT_EQ (logo.getLabel().getText(), c.shown) << c.version;
        EXPECT_EQ (logo.getLabel().findColour (juce::Label::textColourId), juce::Colour (0xffffffff)) << c.version;
    }
}

TEST_F (LogoComponentTest, PlainFormShowsTheFormattedVersionAndIgnoresRefresh)
{
    // "4.5.6" becomes the program's display version, which the empty-version case falls back to.
    buildController (20, "4.5.6");
    const struct
    {
        const char* version;
        const char* shown;
    } cases[] = {
        { "1.2.1", "CORVANE 1.2.1" },
        { "1.3.0beta", "CORVANE 1.3  BETA 0" },
        { "", "CORVANE 4.5.6" }, // the program's own display version
    };
    for (const auto& c : cases)
    {
        LogoComponent logo (*controller, false, c.version);
        // The text must still match after refresh, so refresh changes nothing in the plain form.
        logo.refresh();
        EXPECT_EQ (logo.getLabel().getText(), c.shown) << c.version;
        EXPECT_EQ (logo.getLabel().findColour (juce::Label::textColourId), juce::Colour (0xffd3d3d3)) << c.version;
        EXPECT_EQ (logo.getLabel().getFont().getTypefaceName(), "logo");
    }
}

TEST_F (LogoComponentTest, ClicksPassThroughTheLogo)
{
    buildController();
    juce::Component behind;
    behind.setSize (200, 60);
    behind.setVisible (true);
    LogoComponent logo (*controller, true, {});
    behind.addAndMakeVisible (logo);
    logo.setBounds (0, 0, 200, 60);
    EXPECT_EQ (logo.getLabel().getBounds(), logo.getLocalBounds());
    // The hit test at the centre returns the parent itself, so neither the logo nor its label,
    // which fills it, takes the click.
    EXPECT_EQ (behind.getComponentAt (100, 30), &behind);
}

TEST_F (LogoComponentTest, AreaPaintsItsLowerBandAndPlacesTheLogo)
{
    buildController (20, "1.2.1");
    LogoAreaComponent area (*controller);
    area.setSize (634, 52); // row 26
    // With a 26-pixel row, the logo sits 13 pixels in from each side (634 − 2 × 13 = 608) and is
    // 39 pixels, 1.5 rows, tall.
    EXPECT_EQ (area.getLogo().getBounds(), juce::Rectangle<int> (13, 0, 608, 39));
    EXPECT_EQ (area.getLogo().getLabel().getText(), "CORVANE 1.2");

    area.getLogo().setVisible (false); // only the area's own paint
    const auto image = paint (area);
    EXPECT_EQ (image.getPixelAt (300, 31), juce::Colour (0xff303030)) << "band from round (0.6 x 52) = 31";
    EXPECT_EQ (image.getPixelAt (300, 51), juce::Colour (0xff303030));
    // Row 30 is transparent while rows 31 to 51 are filled, so the band starts exactly at the
    // rounded 60% height.
    EXPECT_EQ (image.getPixelAt (300, 30).getAlpha(), 0) << "nothing above the band";
    EXPECT_EQ (image.getPixelAt (300, 5).getAlpha(), 0);
}
} // namespace corvane
