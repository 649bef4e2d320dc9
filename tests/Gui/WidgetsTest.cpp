/*
 * Checks the GUI widgets against the theme resources that the GuiTest fixture supplies. Each test
 * builds a widget, sets its bounds or button state, and then checks colours, timer settings, child
 * bounds, or pixels of the image that paint returns. The slider tests call timerCallback directly,
 * so hold times are counted in ticks rather than in real time. Several tests read widget members
 * directly, such as pressedButton, direction, background, meter and the arrow buttons, so those
 * members must stay reachable from the tests.
 */
#include "Gui/CloseButton.h"
#include "Gui/GuiTest.h"
#include "Gui/KRProgressBar.h"
#include "Gui/ScalableSVG.h"
#include "Gui/TWButton.h"
#include "Gui/TWHeaderComponent.h"
#include "Gui/TWMeterSlider.h"
#include "Gui/TWSlider.h"

#include <limits>

namespace corvane
{
namespace
{
using test::GuiTest;

// Adds nothing to GuiTest; each test uses the resources and the paint helper unchanged.
class WidgetsTest : public GuiTest
{
};
} // namespace

TEST_F (WidgetsTest, FlashingButtonAlternatesAndStopsOnItsNormalColours)
{
    TWButton button (resources.get());
    // In the normal look, the button colour is the theme base colour darkened by 0.4 and the text
    // is white. In the highlighted look, the button takes the theme highlight colour and the text
    // is 0xff555555 grey.
    const auto normal = resources->baseColour.darker (0.4f);
    const auto showsNormal = [&]
    {
        return button.findColour (juce::TextButton::buttonColourId) == normal
               && button.findColour (juce::TextButton::textColourOnId) == juce::Colours::white;
    };
    const auto showsHighlight = [&]
    {
        return button.findColour (juce::TextButton::buttonColourId) == resources->highlightColour
               && button.findColour (juce::TextButton::textColourOnId) == juce::Colour (0xff555555);
    };
    EXPECT_TRUE (showsNormal());

    button.setFlashing (true);
    EXPECT_TRUE (button.isTimerRunning());
    EXPECT_EQ (button.getTimerInterval(), 1000);
    // The 1000 ms timer never actually fires here; each call to timerCallback stands for one tick.
    // Odd ticks must show the highlight and even ticks the normal look, so the first tick leaves
    // the normal look.
    for (int tick = 1; tick <= 4; ++tick)
    {
        button.timerCallback();
        EXPECT_TRUE (tick % 2 == 1 ? showsHighlight() : showsNormal()) << "tick " << tick;
    }

    // A fifth tick leaves the button highlighted, so that switching flashing off is tested from
    // the highlighted phase. The normal look must come back at once, not on a later tick.
    button.timerCallback();
    ASSERT_TRUE (showsHighlight());
    button.setFlashing (false);
    EXPECT_FALSE (button.isTimerRunning());
    EXPECT_TRUE (showsNormal()) << "stopping restores the normal colours at once";
}

TEST_F (WidgetsTest, CloseButtonColourFollowsTheMouse)
{
    // Red is the colour the cross takes while hovered; the other states use fixed greys.
    TWComponent::CloseButton button (juce::Colours::red);
    button.setBounds (0, 0, 48, 48);
    const struct
    {
        juce::Button::ButtonState state;
        juce::Colour colour;
    } cases[] = {
        { juce::Button::buttonNormal, juce::Colour (0xff808080) },
        { juce::Button::buttonOver, juce::Colours::red },
        { juce::Button::buttonDown, juce::Colour (0xffd3d3d3) },
    };
    for (const auto& c : cases)
    {
        button.setState (c.state);
        const auto image = paint (button);
        // On the 48 by 48 button, the centre pixel at 24,24 lies on the cross. The corner pixel at
        // 2,2 must stay fully transparent in every state, so no background is painted.
        EXPECT_EQ (image.getPixelAt (24, 24), c.colour) << "the cross";
        EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
    }
}

TEST_F (WidgetsTest, ArrowRepeatPeriodsAreWholeMilliseconds)
{
    // The expected periods follow 1000 ms divided by the number of steps, for example 0..10 by 1
    // gives ten steps and 100 ms. A range of 30 or more steps gives 33 ms, while 29.9 steps gives
    // 34. Ranges under one step, empty ranges and reversed ranges give 1000 ms, and a zero
    // interval over 0..10 gives 33.
    const struct
    {
        double minimum, maximum, interval;
        int period;
    } cases[] = {
        { 0, 100, 1, 33 }, { 0, 10, 1, 100 }, { 0, 0.5, 1, 1000 }, { 0, 30, 1, 33 }, { 0, 29.9, 1, 34 },
        { 0, 10, 0, 33 },  { 0, 0, 0, 1000 }, { 10, 0, 1, 1000 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (TWSlider::repeatPeriodMs (c.minimum, c.maximum, c.interval), c.period)
            << c.minimum << ".." << c.maximum << " by " << c.interval;
    }
    // Only the first three cases also build a slider, which checks that the constructor starts its
    // timer at the same period that repeatPeriodMs computes.
    for (const auto& c : { cases[0], cases[1], cases[2] })
    {
        TWSlider slider (resources.get(), c.minimum, c.maximum, c.interval, true);
        EXPECT_EQ (slider.getTimerInterval(), c.period);
    }
    // With the last argument false, the slider gets no arrow buttons and no running timer.
    TWSlider plain (resources.get(), 0, 100, 1, false);
    EXPECT_FALSE (plain.isTimerRunning());
    EXPECT_EQ (plain.leftButton, nullptr);
}

TEST_F (WidgetsTest, HeldArrowRepeatsFromTheFirstTickPast250Ms)
{
    TWSlider slider (resources.get(), 0, 100, 1, true);
    slider.slider->setValue (50.0, juce::dontSendNotification);
    slider.rightButton->setState (juce::Button::buttonDown);

    // 33 ms ticks: the hold counts 0, 33, ... 231 over eight ticks, 264 on the ninth.
    for (int tick = 1; tick <= 8; ++tick)
        slider.timerCallback();
    EXPECT_EQ (slider.slider->getValue(), 50.0);
    // The held arrow is recorded on the first ticks, even though the value has not moved yet.
    EXPECT_EQ (slider.pressedButton, slider.rightButton.get());
    slider.timerCallback();
    EXPECT_EQ (slider.slider->getValue(), 51.0);
    slider.timerCallback();
    EXPECT_EQ (slider.slider->getValue(), 52.0);

    // Releasing the arrow does not move the value on the next tick; that tick clears pressedButton
    // and resets direction to zero.
    slider.rightButton->setState (juce::Button::buttonNormal);
    slider.timerCallback();
    EXPECT_EQ (slider.slider->getValue(), 52.0);
    EXPECT_EQ (slider.pressedButton, nullptr);
    EXPECT_EQ (slider.direction, 0.0f);

    // Switching to the other arrow starts a new hold.
    slider.leftButton->setState (juce::Button::buttonDown);
    // Nine ticks on the left arrow give exactly one step, 52 to 51, just as on the right arrow.
    // The hold count must therefore have restarted from zero.
    for (int tick = 1; tick <= 9; ++tick)
        slider.timerCallback();
    EXPECT_EQ (slider.slider->getValue(), 51.0);

    // A click moves one interval, clamped at the ends.
    slider.buttonClicked (slider.leftButton.get());
    EXPECT_EQ (slider.slider->getValue(), 50.0);
    slider.slider->setValue (100.0, juce::dontSendNotification);
    // At the maximum of 100, a right click leaves the value at 100 rather than going past it.
    slider.buttonClicked (slider.rightButton.get());
    EXPECT_EQ (slider.slider->getValue(), 100.0);
}

TEST_F (WidgetsTest, ArrowsShowOnlyWiderThanFiveRows)
{
    TWSlider slider (resources.get(), 0, 100, 1, true);
    // At height 26, a width of 125 hides both arrows and gives the whole area to the slider; 126
    // is the first width that shows them.
    slider.setBounds (0, 0, 125, 26);
    EXPECT_FALSE (slider.leftButton->isVisible());
    EXPECT_FALSE (slider.rightButton->isVisible());
    EXPECT_EQ (slider.slider->getBounds(), juce::Rectangle<int> (0, 0, 125, 26));

    // Arrow pictures 20 x 26: buttons 20 wide, spacing round (2.6) = 3.
    slider.setBounds (0, 0, 126, 26);
    EXPECT_TRUE (slider.leftButton->isVisible());
    slider.setBounds (0, 0, 300, 26);
    EXPECT_TRUE (slider.leftButton->isVisible());
    EXPECT_EQ (slider.leftButton->getBounds(), juce::Rectangle<int> (0, 0, 20, 26));
    EXPECT_EQ (slider.rightButton->getBounds(), juce::Rectangle<int> (280, 0, 20, 26));
    // Left button from 0 to 20, then the 3-pixel gap, so the slider starts at 23. The right button
    // ends at 300, and the slider is 300 - 23 - 23 = 254 wide.
    EXPECT_EQ (slider.slider->getBounds(), juce::Rectangle<int> (23, 0, 254, 26));
}

TEST_F (WidgetsTest, MissingArrowPicturesGiveSquareButtons)
{
    // The archive holds only an unrelated picture, so no arrow picture can be found; the theme
    // colours are written in separately.
    const auto archive = test::makeArchive ({ { "unrelated.svg", "<svg/>" } });
    UIResources bare (archive.getData(), archive.getSize());
    writeThemeColours (bare);
    TWSlider slider (&bare, 0, 100, 1, true);
    slider.setBounds (0, 0, 300, 26);
    // Without pictures, each button is as wide as the height, 26. The slider starts at 26 + 3 = 29
    // and is 300 - 29 - 29 = 242 wide.
    EXPECT_EQ (slider.leftButton->getBounds(), juce::Rectangle<int> (0, 0, 26, 26));
    EXPECT_EQ (slider.rightButton->getBounds(), juce::Rectangle<int> (274, 0, 26, 26));
    EXPECT_EQ (slider.slider->getBounds(), juce::Rectangle<int> (29, 0, 242, 26));
}

TEST_F (WidgetsTest, MeterSitsInsideTheTrackAndFillsToItsLevel)
{
    TWMeterSlider meterSlider (resources.get(), nullptr);
    meterSlider.setBounds (0, 0, 400, 26);
    ASSERT_EQ (meterSlider.slider->getBounds(), juce::Rectangle<int> (23, 0, 354, 26));
    // x + s/2 + 2, round (10.4), w - 2 (s/2) - 4, round (5.2)
    EXPECT_EQ (meterSlider.meter->getBounds(), juce::Rectangle<int> (38, 10, 324, 5));

    auto& meter = *meterSlider.meter;
    meter.colour = juce::Colours::orange;
    // At 101 pixels wide, the fill widths are easy to trace: level 0.5 gives 50.5, which rounds to
    // 51, and level 0.25 gives 25.25, which becomes 25.
    meter.setBounds (0, 0, 101, 6);
    const struct
    {
        float level;
        int filled;
    } cases[] = { { 0.0f, 0 }, { 0.5f, 51 }, { 1.0f, 101 }, { 0.25f, 25 } };
    for (const auto& c : cases)
    {
        meter.level = c.level;
        const auto image = paint (meter);
        if (c.filled > 0)
        {
            // The last filled column must be the meter colour and the next column the 0xff242424
            // background. The check is skipped at an end where no such column exists.
            EXPECT_EQ (image.getPixelAt (c.filled - 1, 3), juce::Colours::orange) << c.level;
        }
        if (c.filled < 101)
        {
            EXPECT_EQ (image.getPixelAt (c.filled, 3), juce::Colour (0xff242424)) << c.level;
        }
    }
}

TEST_F (WidgetsTest, ProgressIsDrawnClampedAndNaNAsNothing)
{
    KRProgressBar bar;
    bar.setBounds (0, 0, 101, 10);
    // Progress above 1 and positive infinity fill all 101 columns. Negative values, negative
    // infinity and NaN fill none.
    const struct
    {
        float progress;
        int filled;
    } cases[] = {
        { 0.0f, 0 },    { 0.5f, 51 }, { 1.0f, 101 }, { 1.5f, 101 },
        { -0.2f, 0 },   { std::numeric_limits<float>::quiet_NaN(), 0 },
        { std::numeric_limits<float>::infinity(), 101 }, { -std::numeric_limits<float>::infinity(), 0 },
    };
    const juce::Colour grey (0xff808080);
    for (const auto& c : cases)
    {
        bar.progress = c.progress;
        EXPECT_EQ (bar.getFilledWidth(), c.filled) << c.progress;
        const auto image = paint (bar);
        // The grey outline pixels at columns 0 and 100 stay grey even when the bar is full, so the
        // outline is drawn on top of the fill.
        EXPECT_EQ (image.getPixelAt (0, 5), grey) << "outline";
        EXPECT_EQ (image.getPixelAt (100, 5), grey) << "outline";
        // Column 50 is opaque only when more than 50 columns are filled, and fully transparent
        // otherwise, so the unfilled part has no background.
        EXPECT_EQ (image.getPixelAt (50, 5).getAlpha(), c.filled > 50 ? 255 : 0) << c.progress;
    }
}

TEST_F (WidgetsTest, ScalableSvgKeepsItsAspectWithTheHeightRoundedHalfUp)
{
    ScalableSVG picture (resources->getDrawable ("rightarrow_normal"));
    const auto bounds = picture.drawable->getDrawableBounds();
    // Before any scaling, the width is the drawable's own width, truncated to an int.
    EXPECT_EQ (picture.getWidth(), static_cast<int> (bounds.getWidth()));
    picture.setTopLeftPosition (7, 9);

    const float widths[] = { 40.0f, 25.0f, 13.0f };
    for (const auto width : widths)
    {
        picture.scaleToWidth (width);
        // Example: a width of 13 and a drawable twice as tall as it is wide give floor (26 + 0.5)
        // = 26. A result of x.5 rounds up.
        const auto expected = static_cast<int> (std::floor (width * bounds.getHeight() / bounds.getWidth() + 0.5f));
        EXPECT_EQ (picture.getHeight(), expected) << width;
        EXPECT_EQ (picture.getWidth(), static_cast<int> (width));
        // Scaling changes only the size; the top-left stays where it was set.
        EXPECT_EQ (picture.getPosition(), juce::Point<int> (7, 9));
    }
}

TEST_F (WidgetsTest, HeaderWithoutBackgroundPaintsOnlyItsTitle)
{
    // Built with an empty string, the header has no background drawable.
    TWHeaderComponent header (resources.get(), "");
    header.setBounds (0, 0, 200, 30);
    EXPECT_EQ (header.background, nullptr);
    EXPECT_EQ (header.titleLabel->getBounds(), juce::Rectangle<int> (0, 1, 168, 27));
    EXPECT_EQ (header.titleLabel->getJustificationType().getFlags(), 33);
    EXPECT_EQ (header.titleLabel->findColour (juce::Label::textColourId), juce::Colour (0xffd3d3d3));
    const auto image = paint (header);
    // These three points fall away from the title, and all of them must be fully transparent, so
    // no fill is painted behind the header.
    for (const auto& [x, y] : { std::pair (10, 10), std::pair (100, 15), std::pair (190, 28) })
        EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
}
} // namespace corvane
