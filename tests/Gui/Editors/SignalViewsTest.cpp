/*
 * Tests the waveform and oscilloscope tool views. WaveformTest feeds player frames to a waveform
 * view and checks three things: what its display stores in a ring of levels and brightnesses, how
 * it paints them from right to left, and when it repaints. ScopeTest puts a WindowStub into tool
 * slot 4 and builds a scope of a chosen width. It then checks how many samples each refresh asks
 * for, which columns and rows the dots land on, and what happens with no module, a hidden scope or
 * non-finite samples. Two helpers support these tests: one builds frames with given notes, the
 * other finds the columns of one colour in a painted row.
 */
#include "Engine/Player/VorlanFrame.h"
#include "Gui/Editors/EditorFixture.h"
#include "Gui/Editors/EditorTable.h"
#include "Gui/Editors/OscilloscopeVisualization.h"
#include "Gui/Editors/ToolViewFixture.h"
#include "Gui/Editors/WaveformVisualization.h"

#include <limits>
#include <vector>

namespace corvane
{
using namespace corvane::test;

namespace
{
using Scope = OscilloscopeVisualization::OscillatorComponent;

// These feed both the display's clamping cases and the sampleRow checks for non-finite samples.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

/** A tool module that hands out a fixed window and notes how much was asked. */
class WindowStub : public EditorStub
{
public:
    WindowStub() : EditorStub ("Oscilloscope", oscilloscopeView) {}
    bool getDisplaySamples (float* out, int count) override
    {
        // Each requested count is kept so a test can check how many samples a refresh asked for.
        // Because every sample gets the same value, every dot of a drawn trace falls on one row.
        asked.push_back (count);
        std::fill (out, out + count, value);
        return true;
    }
    float value = 0.5f;
    std::vector<int> asked;
};

// Puts one note per brightness on keys 40, 41, … at velocity 80. A brightness is set only when
// addNote accepts the note, so an empty list gives a frame with no notes.
VorlanFrame levelFrame (float level, std::initializer_list<float> brightnesses = {})
{
    VorlanFrame frame;
    frame.inputLevel = level;
    int key = 40;
    for (const float b : brightnesses)
        if (frame.addNote (1, key++, 80.0f, false))
            frame.notes.back().brightness = b;
    return frame;
}

/** The columns of one row that hold this colour. */
std::vector<int> columnsOf (const juce::Image& image, int y, juce::Colour colour)
{
    std::vector<int> columns;
    for (int x = 0; x < image.getWidth(); ++x)
        if (image.getPixelAt (x, y) == colour)
            columns.push_back (x);
    return columns;
}

class WaveformTest : public ToolViewFixture<WaveformVisualization>
{
};

class ScopeTest : public ToolViewFixture<OscilloscopeVisualization>
{
protected:
    /** A column whose scope is `width` pixels wide and 200 high. */
    Scope& makeScope (int width)
    {
        // The view is made wider by r / 6 on each side, so the scope inside comes out exactly
        // `width` wide, as ScopeTest asserts.
        const int r = row();
        return makeView (width + 2 * (r / 6), 200).getScope();
    }
};
} // namespace

TEST_F (WaveformTest, EachFrameStoresItsClampedLevelAndBrightestNote)
{
    EXPECT_NE (findEditorCreator (waveformView, 4), nullptr);
    auto& v = makeView();
    EXPECT_EQ (v.getName(), "Waveform");
    auto& d = v.getDisplay();
    // Each case gives an input level, the note brightnesses and what the display should store.
    // Levels clamp to 0..1, with NaN stored as 0 and infinity as 1. The stored brightness is the
    // largest note's, clamped the same way, or 0 with no notes; for example {0.2, 0.7} stores 0.7
    // and {1.5} stores 1.0.
    const struct
    {
        float level;
        std::initializer_list<float> brightnesses;
        float storedLevel, storedBrightness;
    } frames[] = { { 1.5f, { 0.2f, 0.7f }, 1.0f, 0.7f }, { -0.5f, {}, 0.0f, 0.0f }, { 0.25f, { 1.5f }, 0.25f, 1.0f },
                   { nan, { nan }, 0.0f, 0.0f }, { inf, {}, 1.0f, 0.0f } };
    for (int i = 0; i < (int) std::size (frames); ++i)
    {
        v.playerFrame (player(), levelFrame (frames[i].level, frames[i].brightnesses));
        EXPECT_EQ (d.getLevel (i), frames[i].storedLevel) << i;
        EXPECT_EQ (d.getBrightness (i), frames[i].storedBrightness) << i;
    }
    // Five frames have been written, so the next entry to write is 5.
    EXPECT_EQ (d.getWriteIndex(), 5);

    // The ring: frame 1025 overwrites the first entry.
    for (int i = 5; i < WaveDisplay::historyLength; ++i)
        v.playerFrame (player(), levelFrame (0.1f));
    // With the loop, historyLength frames have been written in all, so the write index wraps to 0.
    // The next frame (0.6) lands in entry 0, while entry 1 still holds the 0 clamped from the
    // second case's −0.5.
    EXPECT_EQ (d.getWriteIndex(), 0);
    v.playerFrame (player(), levelFrame (0.6f));
    EXPECT_EQ (d.getWriteIndex(), 1);
    EXPECT_EQ (d.getLevel (0), 0.6f);
    EXPECT_EQ (d.getLevel (1), 0.0f);
}

TEST_F (WaveformTest, LinesRunLeftFromTheNewestAtTheRightEdge)
{
    auto& v = makeView (300, 400);
    const int r = row();
    auto& d = v.getDisplay();
    // The display sits r / 6 in from each side, starts two rows down and takes the rest of the
    // height.
    ASSERT_EQ (d.getBounds(), juce::Rectangle<int> (r / 6, 2 * r, 300 - 2 * (r / 6), 400 - 2 * r));
    // At 100 x 100 the centre row is 50, the newest frame is in column 99, and each older frame is
    // one column further left.
    d.setSize (100, 100);

    v.playerFrame (player(), levelFrame (0.2f, { 1.0f })); // three frames ago
    v.playerFrame (player(), levelFrame (0.1f));            // two frames ago: no notes
    v.playerFrame (player(), levelFrame (0.0f, { 0.5f }));  // the frame before: silent
    v.playerFrame (player(), levelFrame (0.3f, { 0.5f }));  // the newest
    const auto image = paint (d);
    // Brightness 0 gives a plain grey of about 0.3 brightness, while brightness 1 takes the hue of
    // the amp colour.
    const auto grey = d.lineColour (0.0f);
    EXPECT_EQ (grey.getSaturation(), 0.0f);
    EXPECT_NEAR (grey.getBrightness(), 0.3f, 0.01f);

    // The newest frame's level 0.3 on a height of 100 reaches about 30 pixels above row 50: row 22
    // is coloured and row 15 is not. Its colour follows its brightness of 0.5.
    EXPECT_EQ (image.getPixelAt (99, 50), d.lineColour (0.5f)) << "the newest at the right edge";
    EXPECT_EQ (image.getPixelAt (99, 22), d.lineColour (0.5f)) << "30 pixels up";
    EXPECT_EQ (image.getPixelAt (99, 15).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (98, 50).getAlpha(), 0) << "a level of 0 draws nothing";
    EXPECT_EQ (image.getPixelAt (97, 50), grey) << "no notes: brightness 0";
    EXPECT_EQ (image.getPixelAt (96, 50), d.lineColour (1.0f));
    EXPECT_EQ (image.getPixelAt (95, 50).getAlpha(), 0) << "before the first frame";
    EXPECT_NE (d.lineColour (1.0f), d.lineColour (0.5f));
    EXPECT_NEAR (d.lineColour (1.0f).getHue(), resources->ampColour.getHue(), 0.01f);

    // Wider than the history, it repeats.
    d.setSize (1100, 100);
    // Wider than the history, the column historyLength to the left of the newest shows the newest
    // frame again.
    EXPECT_EQ (paint (d).getPixelAt (1099 - WaveDisplay::historyLength, 50), d.lineColour (0.5f));
}

TEST_F (WaveformTest, ItRepaintsOnlyWhileVisible)
{
    auto& v = makeView();
    EXPECT_TRUE (v.isTimerRunning());
    // The refresh timer runs every 66 ms, but refreshDisplay reports true only while the view is
    // visible.
    EXPECT_EQ (v.getTimerInterval(), 66);
    EXPECT_TRUE (v.refreshDisplay());
    v.setVisible (false);
    EXPECT_FALSE (v.refreshDisplay());
    // Hidden, it still takes every frame.
    v.playerFrame (player(), levelFrame (0.5f));
    EXPECT_EQ (v.getDisplay().getWriteIndex(), 1);
}

TEST_F (ScopeTest, ANarrowScopeDrawsItsWidthOfSamplesAndAWideOneCentresThem)
{
    EXPECT_NE (findEditorCreator (oscilloscopeView, 4), nullptr);
    auto& stub = putTool (new WindowStub());
    // These are the exact colours of the stub trace's dots, of the unwritten second trace on the
    // centre row, and of the centre row beside the traces.
    const juce::Colour blue (0xffadd8e6), green (0xff90ee90), grey (0xffd3d3d3);
    // The scope asks for at most 512 samples, and a wider scope centres them. At 600 wide the dots
    // run from (600 − 512) / 2 = 44 to 44 + 511 = 555, while 300 and 512 start at column 0.
    const struct
    {
        int width, asked, first;
    } cases[] = { { 300, 300, 0 }, { 600, 512, 44 }, { 512, 512, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        auto& scope = makeScope (c.width);
        ASSERT_EQ (scope.getWidth(), c.width);
        EXPECT_EQ (view->getName(), "Oscilloscope");
        stub.asked.clear();
        EXPECT_TRUE (scope.refreshTrace());
        // Each refresh makes exactly one request, of the case's count.
        EXPECT_EQ (stub.asked, std::vector<int> { c.asked });

        const auto image = paint (scope);
        const int row = Scope::sampleRow (0.5f, 200);
        // sampleRow gives the row h / 2 + sample × h / 2.1, truncated. For 0.5 at height 200 that
        // is 100 + 47.6 = 147.6, so row 147.
        EXPECT_EQ (row, (int) (0.5f * (200.0f / 2.1f) + 100.0f));
        const auto dots = columnsOf (image, row, blue);
        ASSERT_EQ ((int) dots.size(), c.asked);
        EXPECT_EQ (dots.front(), c.first);
        EXPECT_EQ (dots.back(), c.first + c.asked - 1);

        // The unwritten second trace covers the centre row over the same columns.
        const auto centre = columnsOf (image, 100, green);
        EXPECT_EQ (centre.size(), dots.size());
        EXPECT_EQ (centre.front(), c.first);
        if (c.first > 0)
        {
            // Left of centred traces, the centre row shows the grey instead of the second trace's
            // colour.
            EXPECT_EQ (image.getPixelAt (c.first - 1, 100), grey);
        }
        EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (0xff202020));
    }
}

TEST_F (ScopeTest, WithoutAToolModuleTheTraceStaysAndTheScopeStillRepaints)
{
    auto& stub = putTool (new WindowStub());
    auto& scope = makeScope (300);
    stub.value = -0.25f;
    scope.refreshTrace();
    // Once the slot is cleared, refreshTrace still returns true and the trace keeps its last copy:
    // 300 entries of −0.25, with entry 300 never written and still 0.
    controller->getSlot (4).clear();
    EXPECT_TRUE (scope.refreshTrace());
    EXPECT_EQ (scope.getTrace()[299], -0.25f);
    EXPECT_EQ (scope.getTrace()[300], 0.0f);

    // Hidden, it neither copies nor repaints.
    auto& again = putTool (new WindowStub());
    // When hidden, refreshTrace returns false and never calls the new module, and the scope still
    // reports itself opaque.
    scope.setVisible (false);
    EXPECT_FALSE (scope.refreshTrace());
    EXPECT_TRUE (again.asked.empty());
    EXPECT_TRUE (scope.isOpaque());
}

TEST_F (ScopeTest, NonFiniteSamplesDrawOnTheCentreRow)
{
    for (const int h : { 200, 201, 7 })
        for (const float sample : { nan, inf, -inf })
        {
            // For heights 200, 201 and 7, NaN and ±infinity map to h / 2 (100, 100 and 3), the
            // same row that 0 gives.
            EXPECT_EQ (Scope::sampleRow (sample, h), h / 2) << h << " " << sample;
            EXPECT_EQ (Scope::sampleRow (sample, h), Scope::sampleRow (0.0f, h));
        }
    // Finite samples beyond the display stay just outside it.
    EXPECT_EQ (Scope::sampleRow (1.0e30f, 200), 200);
    EXPECT_EQ (Scope::sampleRow (-1.0e30f, 200), -1);
    EXPECT_EQ (Scope::sampleRow (-1.0f, 200), 4);

    // Drawn, such a window leaves every dot on the centre row.
    auto& stub = putTool (new WindowStub());
    stub.value = nan;
    auto& scope = makeScope (300);
    // The stub returns NaN, so every dot lands on row 100 and no other row holds the dot colour.
    scope.refreshTrace();
    const auto image = paint (scope);
    for (int y = 0; y < 200; ++y)
        if (y != 100)
        {
            EXPECT_TRUE (columnsOf (image, y, juce::Colour (0xffadd8e6)).empty()) << y;
        }
}
} // namespace corvane
