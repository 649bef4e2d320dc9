/*
 * Tests buildHelpPageText and the two boxes that draw its result: HelpTextComponent, shown beside
 * a widget, and the free-standing CustomHelpComponent. runsByColour splits a built attributed
 * string back into body, title and link text by the colour of each attribute, so a test can check
 * which characters were drawn in which colour. clickOn builds a single-click event aimed at one
 * component, so mouseUp can be called directly without a real mouse. The tests cover which address
 * becomes the link, the title and the empty line under it, box sizes and picture placement, the
 * click that launches the link, and the painted colours.
 */
#include "Gui/CustomHelpComponent.h"
#include "Gui/GuiTest.h"
#include "Gui/HelpPageText.h"
#include "Gui/HelpTextComponent.h"
#include "Gui/RecordingLauncher.h"

namespace corvane
{
using namespace corvane::test;

namespace
{
/** The page's characters by colour: body, title and link text as they are drawn. */
struct Runs
{
    // Each field collects, in attribute order, the characters drawn in one of the three page
    // colours; characters in any other colour land in none of them.
    juce::String body, title, link;
};

// Walks the attributes in order and appends each attribute's range to the run whose colour matches
// it exactly, so a colour that is only slightly different counts as none of the three.
Runs runsByColour (const juce::AttributedString& text)
{
    Runs runs;
    for (int i = 0; i < text.getNumAttributes(); ++i)
    {
        const auto& a = text.getAttribute (i);
        // The range end is exclusive, so a range of 4 to 22 yields characters 4 through 21.
        const auto part = text.getText().substring (a.range.getStart(), a.range.getEnd());
        if (a.colour == juce::Colour (HelpPageColours::link))
            runs.link << part;
        else if (a.colour == juce::Colour (HelpPageColours::title))
            runs.title << part;
        else if (a.colour == juce::Colour (HelpPageColours::body))
            runs.body << part;
    }
    return runs;
}

juce::MouseEvent clickOn (juce::Component& c)
{
    // The event sits at the origin with pressure 1, one click and no drag; c is both the event
    // component and the originator, which is all the boxes' mouseUp needs here.
    return { juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
             juce::Time(), {}, juce::Time(), 1, false };
}

// Adds nothing to GuiTest, whose resources supply the body font used throughout.
class HelpPageTextTest : public GuiTest
{
};
} // namespace

TEST_F (HelpPageTextTest, TheFirstAddressBecomesTheLink)
{
    // Each case pairs an input text with the link expected from it; an empty link means that no
    // address qualifies.
    struct Case
    {
        const char* text;
        const char* link;
    };
    for (const auto& c : {
             // The cases show the rules: an address at the very start is not a link; the first
             // address wins; comma, semicolon, blank or line feed end it; a full stop stays inside
             // it; and an upper-case domain does not match.
             Case { "No address here.", "" },
             Case { "vennor.example/daw opens the text", "" },
             Case { "See vennor.example/plugins", "vennor.example/plugins" },
             Case { "See vennor.example/daw for more", "vennor.example/daw" },
             Case { "See vennor.example/daw, then", "vennor.example/daw" },
             Case { "See vennor.example/daw; then", "vennor.example/daw" },
             Case { "See vennor.example/daw\nthen", "vennor.example/daw" },
             Case { "See vennor.example/daw. Then", "vennor.example/daw." },
             Case { "See vennor.example/a and vennor.example/b", "vennor.example/a" },
             Case { "See VENNOR.EXAMPLE/a", "" },
         })
    {
        // Tags every failure inside the loop with the case text.
        SCOPED_TRACE (c.text);
        const juce::String text (c.text);
        // The third argument is false here and the title run is expected to be empty, so the title
        // "Title" is not drawn at all.
        const auto page = buildHelpPageText ("Title", text, false, "vennor.example", resources->bodyFont,
                                             helpTitleFont (resources->bodyFont));
        EXPECT_EQ (page.link, c.link);
        const auto runs = runsByColour (page.text);
        EXPECT_EQ (runs.link, c.link);
        // Every character shown once; a link adds the closing line break.
        EXPECT_EQ (page.text.getText(), page.link.isEmpty() ? text : text + "\r\n");
        // The body run is the text with the link cut out plus the closing line break; for example
        // "See <domain>/daw for more" leaves "See  for more\r\n", with two blanks where the link
        // was.
        EXPECT_EQ (runs.body, page.link.isEmpty() ? text : text.replaceFirstOccurrenceOf (page.link, "") + "\r\n");
        EXPECT_EQ (runs.title, "");
    }
    // No domain set: nothing is a link.
    EXPECT_EQ (buildHelpPageText ("", "See vennor.example/x", false, "", resources->bodyFont, resources->bodyFont).link, "");
}

TEST_F (HelpPageTextTest, TitleColoursAndTheEmptyLineUnderIt)
{
    const auto page = buildHelpPageText ("Noise Gate", "Keeps hum out.", true, "vennor.example", resources->bodyFont,
                                         helpTitleFont (resources->bodyFont));
    EXPECT_EQ (page.text.getText(), "Noise Gate\r\n\r\nKeeps hum out.");
    const auto runs = runsByColour (page.text);
    EXPECT_EQ (runs.title, "Noise Gate\r\n\r\n");
    EXPECT_EQ (runs.body, "Keeps hum out.");
    // Attribute 0 belongs to the title because the title comes first in the text.
    EXPECT_FLOAT_EQ (page.text.getAttribute (0).font.getHeight(), resources->bodyFont.getHeight() * 1.5f);
    EXPECT_EQ (juce::Colour (HelpPageColours::title), juce::Colour (HelpPageColours::body).darker (0.4f));

    // Beside a widget an empty title leaves no empty line; the free-standing box always has one.
    HelpTextComponent beside (resources.get(), 10, "vennor.example");
    // With an empty title, the text beside a widget lays out as a single line.
    beside.layoutText ("", "Keeps hum out.", 300);
    EXPECT_EQ (beside.getLayout().getNumLines(), 1);
    // The free-standing box with the same empty title and body lays out three lines instead of
    // one.
    CustomHelpComponent free (resources.get(), "", 10, "", "Keeps hum out.", 300, "vennor.example");
    EXPECT_EQ (free.getLayout().getNumLines(), 3);
}

// The margin argument is 10 for HelpTextComponent and 12 for CustomHelpComponent, and the expected
// sizes below are built from it.
TEST_F (HelpPageTextTest, BoxesAreAtLeastTheGivenWidthAndAsHighAsTheirText)
{
    HelpTextComponent box (resources.get(), 10, "vennor.example");
    box.setTopLeftPosition (40, 50);
    box.layoutText ("Tuning", "Short.", 400);
    // Width stays at the given 400 even when the text needs far less.
    EXPECT_EQ (box.getWidth(), 400);
    // Height is the layout height truncated to int plus 20, which is a 10 margin above and below.
    EXPECT_EQ (box.getHeight(), (int) box.getLayout().getHeight() + 20);
    // Laying out again resizes the box but keeps its top-left corner.
    EXPECT_EQ (box.getPosition(), juce::Point<int> (40, 50));
    const auto shortHeight = box.getHeight();
    box.layoutText ("Tuning", juce::String::repeatedString ("A longer text that wraps. ", 20), 400);
    EXPECT_GT (box.getHeight(), shortHeight);
    // Wrapped text stays inside 400 minus two 10 margins, so at most 380.
    EXPECT_LE (box.getLayout().getWidth(), 380.0f);
    // Both margins together (20) exceed the width of 5; the box keeps width 5 and only needs a
    // height that is not negative.
    box.layoutText ("", "", 5); // narrower than its margins
    EXPECT_GE (box.getHeight(), 0);
    EXPECT_EQ (box.getWidth(), 5);

    // The picture goes under the text, centred; the box grows by its height.
    CustomHelpComponent plain (resources.get(), "", 12, "Standalone", "Plug in and play.", 600, "vennor.example");
    // With margin 12 the layout is: 12 above the text, 12 between the text and the picture, 12
    // below, giving height 36 + text + picture and picture y = 24 + text; without a picture the
    // height is still 36 + text.
    CustomHelpComponent pictured (resources.get(), "setup", 12, "Standalone", "Plug in and play.", 600,
                                  "vennor.example");
    auto* picture = pictured.getPicture();
    ASSERT_NE (picture, nullptr);
    ASSERT_GT (picture->getHeight(), 0);
    const auto textHeight = pictured.getLayout().getHeight();
    EXPECT_EQ (plain.getHeight(), (int) (36 + textHeight));
    EXPECT_EQ (pictured.getHeight(), (int) (36 + textHeight + (float) picture->getHeight()));
    // Centred in the 600 width with integer division, so a 301 wide picture sits at x 149.
    EXPECT_EQ (picture->getX(), (600 - picture->getWidth()) / 2);
    EXPECT_EQ (picture->getY(), (int) (24 + textHeight));
    // A picture name that cannot be found gives no picture component at all.
    EXPECT_EQ (CustomHelpComponent (resources.get(), "no such picture", 12, "T", "x", 600, "").getPicture(), nullptr);
}

TEST_F (HelpPageTextTest, AClickAnywhereOpensTheLink)
{
    // The launcher records each launched target followed by an "end" line; waitForLaunchers(n)
    // waits for n launches and returns every recorded line.
    ScopedRecordingLauncher launcher;
    HelpTextComponent linked (resources.get(), 10, "vennor.example");
    linked.layoutText ("MIDI Output", "How to connect: vennor.example/midi", 300);
    linked.mouseUp (clickOn (linked));
    // The link's address is launched with an http scheme added in front.
    EXPECT_EQ (launcher.waitForLaunchers (1), juce::StringArray ("http://vennor.example/midi", "end"));
    // A bare domain with no path still becomes the link and is launched as it stands.
    CustomHelpComponent about (resources.get(), "", 10, "About", "Made by us; vennor.example", 300, "vennor.example");
    about.mouseUp (clickOn (about));
    EXPECT_EQ (launcher.waitForLaunchers (2), juce::StringArray ("http://vennor.example/midi", "end",
                                                                 "http://vennor.example", "end"));

    HelpTextComponent plain (resources.get(), 10, "vennor.example");
    plain.layoutText ("Tuning", "No address.", 300);
    plain.mouseUp (clickOn (plain));
    // The box without an address launches nothing, so the log still holds only the four lines from
    // the two earlier launches.
    EXPECT_EQ (launcher.waitForLaunchers (2).size(), 4);
}

TEST_F (HelpPageTextTest, BackgroundsAndTextColoursAsDrawn)
{
    struct Case
    {
        // The painted box and the background colour expected for its kind.
        juce::Component* box;
        juce::Colour background;
    };
    HelpTextComponent beside (resources.get(), 10, "vennor.example");
    beside.layoutText ("Title", "Text that is long enough to draw some body pixels. See vennor.example/x", 300);
    CustomHelpComponent free (resources.get(), "", 10, "Title", "Body text. See vennor.example/x", 300,
                              "vennor.example");
    for (const auto& c : { Case { &beside, juce::Colour (HelpPageColours::besideBackground) },
                           Case { &free, juce::Colour (HelpPageColours::freeStandingBackground) } })
    {
        const auto image = paint (*c.box);
        // y = 3 lies inside the 10 margin, and the right edge at width - 3 likewise, so both
        // sample background rather than text.
        EXPECT_EQ (image.getPixelAt (image.getWidth() / 2, 3), c.background);
        EXPECT_EQ (image.getPixelAt (image.getWidth() - 3, image.getHeight() / 2), c.background);
        // The (0, 0) corner is fully transparent.
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "rounded corner";
        // Some pixel of the text is drawn in pure link blue (no grey or red in it).
        bool linkDrawn = false;
        for (int y = 0; y < image.getHeight() && ! linkDrawn; ++y)
            for (int x = 0; x < image.getWidth() && ! linkDrawn; ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // The thresholds (red and green below 0x60, blue above 0xa0) accept antialiased
                // edges of link text but reject grey body text and title text.
                linkDrawn = p.getRed() < 0x60 && p.getGreen() < 0x60 && p.getBlue() > 0xa0;
            }
        EXPECT_TRUE (linkDrawn);
    }
}
} // namespace corvane
