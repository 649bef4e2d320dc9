/*
 * Tests TWMeterComponent through TestMeter, a subclass whose two bar levels, colours and repaint
 * request are set by the test and which counts its levelsChanged calls. update compares the
 * current levels with those last shown and notifies only past a threshold or on request. paint
 * renders the meter so single pixels can be checked for the layout by shape, the bar order, the
 * empty frame and values beyond full scale.
 */
#include "Gui/GuiTest.h"
#include "Gui/Panels/TWMeterComponent.h"

namespace corvane
{
namespace
{
/** A meter of two set values that counts its notifications. */
class TestMeter : public TWMeterComponent
{
public:
    explicit TestMeter (UIResources* r) : TWMeterComponent (r, "Test level") {}

    // Bar 0 reads first and any other bar reads second; each bar has its own fixed colour.
    float getLevel (int bar) override { return bar == 0 ? first : second; }
    juce::Colour getLevelColour (int bar, float) override { return juce::Colour (bar == 0 ? barColour : secondColour); }
    bool needsRepaint() override { return forceRepaint; }
    void levelsChanged() override { ++changes; }

    static constexpr juce::uint32 barColour = 0xff10c020, secondColour = 0xffc02010;
    float first = 0.0f, second = 0.0f;
    bool forceRepaint = false;
    // Counts levelsChanged calls, which the threshold test uses as the sign of a repaint.
    int changes = 0;
};

class TWMeterComponentTest : public test::GuiTest
{
protected:
    juce::Colour pixel (TestMeter& meter, int x, int y) { return paint (meter).getPixelAt (x, y); }

    // The colour the meter paints wherever no bar covers it.
    const juce::Colour background { 0xff242424 };
};
} // namespace

// A level shows only if it moves more than 0.05 from the shown value, not from the last reading.
// So 0.05 stays hidden and 0.0501 shows, while 0.09 is 0.0399 from 0.0501 and waits. When bar 1
// alone moves, both levels are stored, so 0.09 is shown then.
TEST_F (TWMeterComponentTest, RepaintsOnlyWhenAValueMovedByMoreThanTheThreshold)
{
    TestMeter meter (resources.get());
    EXPECT_EQ (meter.getTooltip(), "Test level");

    meter.first = 0.05f;
    meter.update();
    EXPECT_EQ (meter.changes, 0) << "a change of exactly 0.05 is not shown";
    EXPECT_EQ (meter.getShownLevel(), 0.0f);

    meter.first = 0.0501f;
    meter.update();
    EXPECT_EQ (meter.changes, 1);
    EXPECT_EQ (meter.getShownLevel(), 0.0501f);

    meter.first = 0.09f; // drift below the threshold from what is shown
    meter.update();
    EXPECT_EQ (meter.changes, 1);
    EXPECT_EQ (meter.getShownLevel(), 0.0501f);

    meter.second = 0.2f;
    meter.update();
    EXPECT_EQ (meter.changes, 2) << "bar 1 alone repaints";
    EXPECT_EQ (meter.getShownLevel(), 0.09f) << "both values are stored together";
    EXPECT_EQ (meter.getShownSecondLevel(), 0.2f);

    meter.first = 0.0f;
    meter.update();
    EXPECT_EQ (meter.changes, 3) << "falling counts as moving";

    // While needsRepaint returns true every update notifies, so two calls take the count from 3 to
    // 5.
    meter.forceRepaint = true;
    meter.update();
    meter.update();
    EXPECT_EQ (meter.changes, 5) << "a member's request repaints without a change";
}

TEST_F (TWMeterComponentTest, DrawsByShapeWithBarOneUnderBarZero)
{
    TestMeter meter (resources.get());
    meter.first = 0.5f;
    meter.update();

    // At 100 x 20 the bar runs along the width. Its length is 94 after a 3-pixel corner on each
    // side, so 0.5 fills to x = 3 + 47 = 50, and x = 80 stays background.
    meter.setSize (100, 20); // horizontal: corner 3, bar length 94
    EXPECT_EQ (pixel (meter, 28, 10), juce::Colour (TestMeter::barColour));
    EXPECT_EQ (pixel (meter, 80, 10), background);

    // A height not smaller than the width draws vertically from the bottom, which puts the 40 x 40
    // square in this case too.
    meter.setSize (20, 100); // vertical: growing upward from the bottom
    EXPECT_EQ (pixel (meter, 10, 90), juce::Colour (TestMeter::barColour));
    EXPECT_EQ (pixel (meter, 10, 20), background);

    meter.setSize (40, 40); // square: vertical too
    EXPECT_EQ (pixel (meter, 20, 30), juce::Colour (TestMeter::barColour));
    EXPECT_EQ (pixel (meter, 20, 10), background);

    // Bar 1 at 0.8 is drawn first and bar 0 over it, so bar 1 shows only beyond bar 0's end.
    meter.second = 0.8f;
    meter.update();
    meter.setSize (100, 20);
    EXPECT_EQ (pixel (meter, 28, 10), juce::Colour (TestMeter::barColour)) << "bar 0 on top";
    EXPECT_EQ (pixel (meter, 70, 10), juce::Colour (TestMeter::secondColour)) << "the peak sticks out";
    EXPECT_EQ (pixel (meter, 90, 10), background);
}

TEST_F (TWMeterComponentTest, ZeroDrawsOnlyTheFrameAndValuesAboveOneAreClipped)
{
    TestMeter meter (resources.get());
    meter.setSize (100, 20);
    // With both levels at zero only the frame is drawn, and every sampled pixel from 3 to 97 is
    // background.
    const auto empty = paint (meter);
    for (int x = 3; x < 97; x += 4)
        ASSERT_EQ (empty.getPixelAt (x, 10), background) << x;
    EXPECT_EQ (empty.getPixelAt (50, 0), juce::Colour (0xff141414)) << "the frame's dark top line";
    EXPECT_EQ (empty.getPixelAt (50, 19), juce::Colour (0xff505050)) << "the frame's light bottom line";

    meter.first = 1.0f;
    meter.update();
    EXPECT_EQ (paint (meter).getPixelAt (98, 10), background) << "full scale ends inside the frame";

    // Levels above 1 are not clamped: 3.0 reaches x = 98 inside the frame, while 1.0 stops short
    // of it.
    meter.first = 3.0f;
    meter.update();
    const auto over = paint (meter);
    EXPECT_EQ (over.getPixelAt (98, 10), juce::Colour (TestMeter::barColour)) << "not clamped: runs into the frame";
    EXPECT_EQ (over.getPixelAt (50, 10), juce::Colour (TestMeter::barColour));
}
} // namespace corvane
