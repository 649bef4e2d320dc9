/*
 * Tests UIResources, which loads pictures by name from an archive, recolours marker colours in
 * SVGs, sizes the theme fonts from the row height, and holds the theme colours. Small archives
 * built with makeArchive hold test SVGs, made by squareSvg with a chosen fill. centreOf paints a
 * picture and reads its middle pixel to tell which colour was drawn. Other tests read the
 * fixture's embedded resources, the hex helpers and the defaults of a new UIResources.
 */
#include "Gui/GuiTest.h"
#include "Gui/ThemeColours.h"


namespace corvane
{
namespace
{
using test::GuiTest;
using test::makeArchive;

juce::String squareSvg (const juce::String& fill)
{
    // A 10 × 10 square filled entirely with the given fill, so its centre pixel shows that fill.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
           "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\""
           + fill + "\"/></svg>";
}

/** The centre colour of a drawable painted at its own size. */
juce::Colour centreOf (const juce::Drawable& drawable)
{
    // The image starts cleared, and the Graphics is scoped so it is gone before the pixel is read.
    juce::Image image (juce::Image::ARGB, 10, 10, true);
    {
        juce::Graphics g (image);
        drawable.draw (g, 1.0f);
    }
    return image.getPixelAt (5, 5);
}

class UIResourcesTest : public GuiTest
{
};
} // namespace

TEST_F (UIResourcesTest, MarkerColoursTurnDarkGreyInEitherCaseButNoOtherForm)
{
    // Only two marker colours are written in long hex form, in upper, lower and mixed case. The
    // rgb() and three-digit forms name the same colour in other ways.
    const auto archive = makeArchive ({
        { "yellow.svg", squareSvg ("#FFFF00") },
        { "magenta.svg", squareSvg ("#ff00ff") },
        { "mixed.svg", squareSvg ("#fFfF00") },
        { "triple.svg", squareSvg ("rgb(255,0,255)") },
        { "short.svg", squareSvg ("#F0F") },
        { "plain.svg", squareSvg ("#123456") },
    });
    UIResources small (archive.getData(), archive.getSize());
    const struct
    {
        const char* name;
        juce::uint32 recoloured, kept;
    } cases[] = {
        { "yellow", 0xff555555, 0xffffff00 },  { "magenta", 0xff555555, 0xffff00ff },
        { "mixed", 0xff555555, 0xffffff00 },   { "triple", 0xffff00ff, 0xffff00ff },
        { "short", 0xffff00ff, 0xffff00ff },   { "plain", 0xff123456, 0xff123456 },
    };
    for (const auto& c : cases)
    {
        // The flag is read on each getDrawable call, so switching it between calls changes the
        // result.
        small.recolourDrawables = true;
        auto drawable = small.getDrawable (c.name);
        ASSERT_NE (drawable, nullptr) << c.name;
        // Marker colours in long hex form, in any letter case, are recoloured. Other forms and
        // other colours are drawn as written.
        EXPECT_EQ (centreOf (*drawable), juce::Colour (c.recoloured)) << c.name;

        small.recolourDrawables = false;
        drawable = small.getDrawable (c.name);
        ASSERT_NE (drawable, nullptr) << c.name;
        EXPECT_EQ (centreOf (*drawable), juce::Colour (c.kept)) << c.name << " without recolouring";
    }
}

TEST_F (UIResourcesTest, MissingOrUnusableEntriesGiveNothing)
{
    const auto archive = makeArchive ({
        { "broken.svg", "<svg width=\"10\" height=\"10\"><rect" },
        { "notsvg.svg", "<html><body/></html>" },
        { "setup.svg", squareSvg ("#123456") },
        { "Case.svg", squareSvg ("#123456") },
        { "garbled.png", "not a picture" },
    });
    UIResources small (archive.getData(), archive.getSize());
    // Names are given without extension and are case-sensitive: "setup.svg" and "case" find
    // nothing, while "setup" finds its entry. Broken or non-SVG XML gives null.
    for (const auto* name : { "broken", "notsvg", "setup.svg", "case", "absent", "" })
        EXPECT_EQ (small.getDrawable (name), nullptr) << name;
    EXPECT_NE (small.getDrawable ("setup"), nullptr);
    // Unreadable and absent images both give a null Image rather than failing.
    EXPECT_TRUE (small.getImage ("garbled").isNull());
    EXPECT_TRUE (small.getImage ("absent").isNull());
}

TEST_F (UIResourcesTest, EveryCallMakesANewPicture)
{
    auto first = resources->getDrawable ("rightarrow_normal");
    auto second = resources->getDrawable ("rightarrow_normal");
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    // Each call gives a separate object, so changing one picture leaves the others as they were.
    EXPECT_NE (first.get(), second.get());
}

TEST_F (UIResourcesTest, EmbeddedArchiveHoldsThePicturesTheInterfaceAsksFor)
{
    for (const auto* name : { "slider_thumb_normal", "slider_thumb_disabled", "rightarrow_normal", "rightarrow_down",
                              "leftarrow_normal", "leftarrow_down" })
        EXPECT_NE (resources->getDrawable (name), nullptr) << name;

    // The arrows share one box, so the slider's arrow buttons keep their width.
    const auto arrow = resources->getDrawable ("leftarrow_down")->getDrawableBounds();
    // Both arrows are 20 × 26, so buttons sized from either one stay the same width.
    EXPECT_EQ (arrow, juce::Rectangle<float> (0.0f, 0.0f, 20.0f, 26.0f));

    EXPECT_EQ (resources->getDrawable ("header_background"), nullptr);

    const auto warning = resources->getImage ("Warning");
    ASSERT_FALSE (warning.isNull());
    EXPECT_EQ (warning.getWidth(), 64);
    EXPECT_EQ (warning.getHeight(), 64);
    EXPECT_EQ (warning.getPixelAt (0, 0).getAlpha(), 0);
    // Alpha is set to full before comparing, so only the colour is checked, within a tolerance of
    // 40.
    EXPECT_TRUE (near (warning.getPixelAt (20, 50).withAlpha (1.0f), resources->overloadColour, 40))
        << "the triangle's body is the overload colour";
}

TEST_F (UIResourcesTest, RowHeightSizesBothThemeFonts)
{
    const struct
    {
        int row;
        float body, title;
    } cases[] = { { 25, 15.0f, 18.0f }, { 26, 15.6f, 18.72f }, { 40, 24.0f, 28.8f }, { 0, 0.1f, 0.1f } };
    for (const auto& c : cases)
    {
        resources->setRowHeight (c.row);
        EXPECT_EQ (resources->rowHeight, c.row);
        EXPECT_FLOAT_EQ (resources->bodyFont.getHeight(), c.body) << "row " << c.row;
        EXPECT_FLOAT_EQ (resources->titleFont.getHeight(), c.title) << "row " << c.row;
        EXPECT_EQ (resources->bodyFont.getTypefaceName(), "optima");
        EXPECT_EQ (resources->titleFont.getTypefaceName(), "bebas");
    }

    resources->setRowHeight (25);
    // getFont with true gives the title typeface at the height asked for, not scaled by the row
    // height.
    EXPECT_EQ (resources->getFont (40.0f, true).getTypefaceName(), "bebas");
    EXPECT_FLOAT_EQ (resources->getFont (40.0f, true).getHeight(), 40.0f);
    EXPECT_EQ (resources->getFont (12.0f, false).getTypefaceName(), "optima");
}

TEST_F (UIResourcesTest, HexTextOfBytesAndTheRecolourTarget)
{
    // Always two lower-case digits, with a leading zero below 16.
    const std::pair<int, const char*> cases[] = { { 0, "00" }, { 9, "09" }, { 15, "0f" }, { 16, "10" },
                                                  { 0xa5, "a5" }, { 0x5f, "5f" }, { 255, "ff" } };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (byteToHex (static_cast<juce::uint8> (value)), text);
    EXPECT_EQ (svgRecolourHex(), "#555555");
}

TEST_F (UIResourcesTest, ThemeColoursAndDefaults)
{
    UIResources fresh;
    // Before writeThemeColours, the base colour is JUCE's default Colour, which is fully
    // transparent.
    EXPECT_EQ (fresh.baseColour, juce::Colour());
    EXPECT_TRUE (fresh.modernStyle);
    EXPECT_TRUE (fresh.recolourDrawables);
    EXPECT_EQ (fresh.rowHeight, 25);
    EXPECT_FLOAT_EQ (fresh.dimAmount, 0.3f);

    writeThemeColours (fresh);
    const std::pair<juce::Colour, juce::uint32> table[] = {
        { fresh.backgroundColour, 0xff242424 }, { fresh.baseColour, 0xff868686 },
        { fresh.midiColour, 0xffea8c55 },       { fresh.instrumentColour, 0xffc95d63 },
        { fresh.ampColour, 0xff266dd3 },        { fresh.masterColour, 0xff8963ba },
        { fresh.meterColour, 0xff868686 },      { fresh.highlightColour, 0xffd9f0ff },
        { fresh.overloadColour, 0xffee8434 },   { fresh.spareColour, 0xff48a448 },
    };
    for (const auto& [colour, argb] : table)
        EXPECT_EQ (colour, juce::Colour (argb));
    // The spare colour equals JUCE's green brightened by 0.4.
    EXPECT_EQ (fresh.spareColour, juce::Colours::green.brighter (0.4f));
}
} // namespace corvane
