/*
 * Tests TWComponent helpers over the GuiTest fixture's resources: row-based sizing through
 * setBoundsInRows, slot colours by kind, the shaded and inset box painters, help rectangles mapped
 * into main component coordinates, and the factories that add styled children wired to a listener.
 * RowsComponent supplies a fixed row count. CountingListener totals button clicks and slider
 * changes, including clicks delivered later through the message loop.
 */
#include "Gui/CloseButton.h"
#include "Gui/GuiTest.h"
#include "Gui/MainComponentBase.h"
#include "Gui/ScalableSVG.h"
#include "Gui/TWButton.h"
#include "Gui/TWHeaderComponent.h"
#include "Gui/TWMeterSlider.h"
#include "Gui/TWSlider.h"

namespace corvane
{
namespace
{
using test::GuiTest;

class RowsComponent : public TWComponent
{
public:
    // The row count is fixed at construction and reported through getNumRows, which
    // setBoundsInRows reads.
    RowsComponent (UIResources* r, int rows) : TWComponent (r), numRows (rows) {}
    int getNumRows() override { return numRows; }
    const int numRows;
};

// One object listens to both buttons and sliders so the factory test can total every notification.
struct CountingListener : juce::Button::Listener, juce::Slider::Listener
{
    void buttonClicked (juce::Button*) override { ++clicks; }
    void sliderValueChanged (juce::Slider*) override { ++changes; }
    int clicks = 0;
    int changes = 0;
};

class TWComponentTest : public GuiTest
{
};
} // namespace

TEST_F (TWComponentTest, BoundsInRowsAddSixthsOfARow)
{
    // Row 25: gap 4, half a row 12, a sixth 4.
    const struct
    {
        int rows, sixths, height;
    } cases[] = {
        { 0, 0, 4 },   { 2, 0, 62 },  { 2, 1, 66 },  { 2, 2, 70 },  { 2, 3, 74 },
        { 2, 4, 78 },  { 2, 5, 82 },  { 2, 6, 86 },  { 2, 7, 90 },  { 1, 12, 81 },
    };
    // With rows of 25, 2 rows give 2 × (25 + 4) + 4 = 62. Each sixth adds 4, so 2 rows and 7
    // sixths give 62 + 28 = 90, and 1 row with 12 sixths gives 33 + 48 = 81. x, y and width pass
    // through unchanged, and the height is also returned.
    for (const auto& c : cases)
    {
        RowsComponent component (resources.get(), c.rows);
        EXPECT_EQ (component.setBoundsInRows (3, 5, 200, c.sixths), c.height) << c.rows << " rows " << c.sixths;
        EXPECT_EQ (component.getBounds(), juce::Rectangle<int> (3, 5, 200, c.height));
    }

    resources->setRowHeight (31);
    RowsComponent odd (resources.get(), 1);
    EXPECT_EQ (odd.setBoundsInRows (0, 0, 10, 9), 31 + 5 + 5 + 30 + 15) << "halves and sixths truncate";
}

TEST_F (TWComponentTest, SlotColoursByKind)
{
    // Kinds 0 to 3 take the MIDI colour, 4 to 6 instrument, 7 to 10 amp, 11 to 13 master and 14
    // the highlight; 15, 16 and the largest unsigned value take the base colour.
    for (unsigned int kind = 0; kind < 17; ++kind)
    {
        const auto expected = kind <= 3    ? resources->midiColour
                              : kind <= 6  ? resources->instrumentColour
                              : kind <= 10 ? resources->ampColour
                              : kind <= 13 ? resources->masterColour
                              : kind == 14 ? resources->highlightColour
                                           : resources->baseColour;
        EXPECT_EQ (getSlotColour (*resources, kind), expected) << kind;
    }
    EXPECT_EQ (getSlotColour (*resources, static_cast<unsigned int> (-1)), resources->baseColour);
}

TEST_F (TWComponentTest, ShadedBoxIsFlatBelowOneFifthBrightness)
{
    const auto draw = [] (juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, 120, 50, true);
        juce::Graphics g (image);
        drawShadedBox (g, 10, 10, 100, 30, 3, colour, true);
        return image;
    };

    // 0xff2a2a30 is below one fifth brightness, so the box is filled flat with its colour and the
    // grey outline shows over the dark one at the left edge.
    const juce::Colour dark (0xff2a2a30);
    ASSERT_LT (dark.getBrightness(), 0.2f);
    const auto flat = draw (dark);
    EXPECT_EQ (flat.getPixelAt (60, 12), dark);
    EXPECT_EQ (flat.getPixelAt (60, 37), dark);
    // Both outlines cover half of the pixel left of the box: the grey one lies on top.
    EXPECT_GT (flat.getPixelAt (9, 25).getRed(), 0x30) << flat.getPixelAt (9, 25).toDisplayString (true);

    // 0x33 / 255 is exactly 0.2, the first brightness that gets shading. The upper half keeps the
    // colour, rows below the middle at 25 go darker, and only the dark outline is left beside the
    // box.
    const juce::Colour fifth (0xff333333);
    ASSERT_FLOAT_EQ (fifth.getBrightness(), 0.2f);
    const auto shaded = draw (fifth);
    EXPECT_EQ (shaded.getPixelAt (60, 12), fifth) << "the gradient starts at the middle";
    EXPECT_LT (shaded.getPixelAt (60, 38).getBrightness(), fifth.getBrightness()) << "and darkens below";
    EXPECT_TRUE (near (shaded.getPixelAt (9, 25).withAlpha (1.0f), juce::Colour (0xff141414), 2))
        << "only the dark outline: " << shaded.getPixelAt (9, 25).toDisplayString (true);
}

TEST_F (TWComponentTest, InsetBoxDrawsItsRulesOnlyWhenTheyFit)
{
    const auto draw = [] (int corner, bool enabled)
    {
        juce::Image image (juce::Image::ARGB, 60, 30, true);
        juce::Graphics g (image);
        drawInsetBox (g, 0, 0, 60, 30, corner, enabled);
        return image;
    };
    // An enabled box with a small corner gets a dark rule along the top, a light rule along the
    // bottom and a 0xff242424 fill, which turns 0xff343434 when disabled.
    const auto box = draw (3, true);
    EXPECT_EQ (box.getPixelAt (30, 0), juce::Colour (0xff141414));
    EXPECT_EQ (box.getPixelAt (30, 29), juce::Colour (0xff505050));
    EXPECT_EQ (box.getPixelAt (30, 15), juce::Colour (0xff242424));
    EXPECT_EQ (draw (3, false).getPixelAt (30, 15), juce::Colour (0xff343434));

    // With a corner of 30 on a box 30 high the top rule no longer fits and is left out, while the
    // fill is unchanged.
    const auto round = draw (30, true);
    EXPECT_EQ (round.getPixelAt (30, 15), juce::Colour (0xff242424));
    EXPECT_NE (round.getPixelAt (30, 0), juce::Colour (0xff141414));
}

TEST_F (TWComponentTest, HelpRectanglesLandInMainComponentCoordinates)
{
    juce::Component desktopLike;
    test::SilentMainComponent main (resources.get());
    desktopLike.addAndMakeVisible (main);
    // The main component's own offset of (40, 30) is not part of the results below, which are
    // relative to main.
    main.setBounds (40, 30, 800, 600);

    TWComponent panel (resources.get());
    main.addAndMakeVisible (panel);
    panel.setBounds (100, 50, 400, 300);
    juce::Component target, area, second;
    for (auto* c : { &target, &area, &second })
        panel.addAndMakeVisible (*c);
    target.setBounds (10, 20, 30, 40);
    area.setBounds (0, 0, 5, 5);
    second.setBounds (200, 100, 10, 10);

    HelpPageList pages;
    EXPECT_EQ (findMainComponent (&target), &main);
    panel.addHelpPage (7, pages, nullptr);
    EXPECT_EQ (panel.getHelpRectangles(), nullptr) << "a null target changes nothing";
    EXPECT_TRUE (pages.isEmpty());

    panel.addHelpPage (7, pages, &target);
    ASSERT_NE (panel.getHelpRectangles(), nullptr);
    // Target (10, 20) inside the panel at (100, 50) lands at (110, 70) in main coordinates.
    EXPECT_EQ (panel.getHelpRectangles()->at (7), juce::Rectangle<int> (110, 70, 30, 40));

    // With several targets the rectangle for 7 becomes their union, (0, 0) to (210, 110) inside
    // the panel, shifted by the panel's (100, 50). Each call with a target appends the page number
    // once, giving two 7s.
    panel.addHelpPage (7, pages, &target, &area, &second);
    EXPECT_EQ (panel.getHelpRectangles()->at (7), juce::Rectangle<int> (100, 50, 210, 110)) << "the union, replaced";
    EXPECT_EQ (pages, HelpPageList ({ 7, 7 }));

    // A parent scaled by two: the target's area doubles around the parent's origin.
    panel.setTransform (juce::AffineTransform::scale (2.0f));
    panel.addHelpPage (8, pages, &target);
    // The scale applies to the panel's position too: (100 + 10) × 2 = 220 and (50 + 20) × 2 = 140,
    // with the size doubled to 60 × 80.
    EXPECT_EQ (panel.getHelpRectangles()->at (8), juce::Rectangle<int> (220, 140, 60, 80));

    // Without a main component above, the rectangle stays in top-level coordinates.
    juce::Component top;
    TWComponent loose (resources.get());
    top.addAndMakeVisible (loose);
    loose.setBounds (15, 25, 100, 100);
    juce::Component child;
    loose.addAndMakeVisible (child);
    child.setBounds (1, 2, 3, 4);
    HelpPageList loosePages;
    loose.addHelpPage (3, loosePages, &child);
    EXPECT_EQ (findMainComponent (&child), nullptr);
    // With no main component the child's (1, 2) is offset only by the loose panel's (15, 25),
    // giving (16, 27).
    EXPECT_EQ (loose.getHelpRectangles()->at (3), juce::Rectangle<int> (16, 27, 3, 4));
}

TEST_F (TWComponentTest, FactoriesWireWhatPanelsRelyOn)
{
    TWComponent panel (resources.get());
    panel.setBounds (0, 0, 600, 400);
    CountingListener listener;
    // A factory's result must be visible, a child of the panel and its last child, so each new
    // component lies on top of the ones before.
    const auto isTopVisible = [&panel] (juce::Component& c)
    {
        return c.isVisible() && c.getParentComponent() == &panel
               && panel.getChildComponent (panel.getNumChildComponents() - 1) == &c;
    };

    auto label = panel.addLabel ("Gain", "tip", "bebas");
    EXPECT_TRUE (isTopVisible (*label));
    EXPECT_EQ (label->getText(), "Gain");
    EXPECT_EQ (label->getTooltip(), "tip");
    EXPECT_EQ (label->getFont().getTypefaceName(), "bebas");
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 30.0f);
    EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (0xffaaaaaa));
    EXPECT_EQ (label->getJustificationType().getFlags(), 32);
    bool self = true, children = false;
    label->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);

    auto button = panel.addButton (&listener, "Save", "tip");
    EXPECT_TRUE (isTopVisible (*button));
    EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId), resources->baseColour.darker (0.4f));
    EXPECT_EQ (button->findColour (juce::TextButton::textColourOnId), juce::Colours::white);
    EXPECT_FALSE (button->getWantsKeyboardFocus());
    button->triggerClick();

    auto toggle = panel.addTextButton (&listener, "A", 5, {});
    EXPECT_TRUE (isTopVisible (*toggle));
    EXPECT_EQ (toggle->findColour (juce::TextButton::buttonColourId), resources->highlightColour);
    EXPECT_TRUE (toggle->getClickingTogglesState());
    EXPECT_EQ (toggle->getRadioGroupId(), 5);
    toggle->triggerClick();

    auto close = panel.addCloseButton (&listener);
    EXPECT_TRUE (isTopVisible (*close));
    EXPECT_EQ (close->colour, resources->highlightColour);
    EXPECT_EQ (close->getName(), "Close");
    EXPECT_EQ (close->getButtonText(), "CloseButton");
    close->triggerClick();

    auto link = panel.addHyperlinkButton (&listener, "Guide", {});
    EXPECT_TRUE (isTopVisible (*link));
    EXPECT_EQ (link->findColour (juce::HyperlinkButton::textColourId), juce::Colour (0xffd3d3d3));
    link->triggerClick();

    auto knob = panel.addKnob (&listener, "tip");
    EXPECT_TRUE (isTopVisible (*knob));
    EXPECT_EQ (knob->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (knob->getRange(), juce::Range<double> (0.0, 100.0));
    EXPECT_EQ (knob->getInterval(), 1.0);
    const auto arc = knob->getRotaryParameters();
    // From 1.2π to 2.8π gives the knob an arc of 1.6π that stops at its ends.
    EXPECT_FLOAT_EQ (arc.startAngleRadians, 1.2f * juce::MathConstants<float>::pi);
    EXPECT_FLOAT_EQ (arc.endAngleRadians, 2.8f * juce::MathConstants<float>::pi);
    EXPECT_TRUE (arc.stopAtEnd);
    EXPECT_FALSE (knob->isScrollWheelEnabled());
    EXPECT_EQ (knob->findColour (juce::Slider::rotarySliderFillColourId), juce::Colour (0xff707070));
    EXPECT_EQ (knob->findColour (juce::Slider::rotarySliderOutlineColourId), juce::Colour (0x7f505050));
    EXPECT_EQ (knob->findColour (juce::Slider::thumbColourId), juce::Colour (0xff808080));
    // Slider values are set with synchronous notification, while triggerClick queues its click as
    // a message.
    knob->setValue (40.0, juce::sendNotificationSync);

    auto arrows = panel.addArrowSlider (&listener, -12.0, 12.0, 0.5, "tip");
    EXPECT_TRUE (isTopVisible (*arrows));
    EXPECT_FALSE (arrows->withArrows);
    EXPECT_EQ (arrows->slider->getRange(), juce::Range<double> (-12.0, 12.0));
    EXPECT_EQ (arrows->slider->getInterval(), 0.5);
    EXPECT_EQ (arrows->slider->findColour (juce::Slider::backgroundColourId), juce::Colour (0xff242424));
    EXPECT_EQ (arrows->slider->getTooltip(), "tip");
    arrows->slider->setValue (3.0, juce::sendNotificationSync);

    auto meter = panel.addMeterSlider (resources.get(), juce::Colours::red, &listener, "tip");
    EXPECT_TRUE (isTopVisible (*meter));
    EXPECT_EQ (meter->slider->findColour (juce::Slider::thumbColourId), juce::Colours::red);
    EXPECT_EQ (meter->slider->getRange(), juce::Range<double> (0.0, 100.0));
    EXPECT_EQ (meter->meter->colour, resources->baseColour);
    meter->slider->setValue (30.0, juce::sendNotificationSync);

    // Clicks arrive as messages.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    // The loop delivers the four queued clicks of the button, toggle, close button and link; the
    // knob, arrow slider and meter slider account for the three changes.
    EXPECT_EQ (listener.clicks, 4) << "every button reports each click once";
    EXPECT_EQ (listener.changes, 3) << "every slider reports each change once";

    auto editor = panel.addTextEditor ("text", 14, {}, false, true, juce::Colours::black, juce::Colours::white);
    EXPECT_TRUE (isTopVisible (*editor));
    EXPECT_TRUE (editor->isReadOnly());
    EXPECT_FALSE (editor->isEnabled());
    EXPECT_TRUE (editor->isMultiLine());
    EXPECT_EQ (editor->getText(), "text");
    EXPECT_FLOAT_EQ (editor->getFont().getHeight(), 14.0f);

    auto image = panel.addImage (resources->getImage ("Warning"), {});
    EXPECT_TRUE (isTopVisible (*image));
    auto header = panel.addHeader ("Title");
    EXPECT_TRUE (isTopVisible (*header));
    auto picture = panel.addScalableImage ("rightarrow_normal");
    ASSERT_NE (picture, nullptr);
    EXPECT_TRUE (isTopVisible (*picture));
    picture->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);
    // addScalableImage can return null, as it does for "header_background", so its result needs a
    // check before use.
    EXPECT_EQ (panel.addScalableImage ("header_background"), nullptr);

    // A null listener is skipped: clicks and changes go nowhere without a crash.
    auto silent = panel.addButton (nullptr, "x", {});
    silent->triggerClick();
    auto silentKnob = panel.addKnob (nullptr, {});
    silentKnob->setValue (10.0, juce::sendNotificationSync);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    // The counts stay at 4 and 3 after the loop runs again, so the null-listener button and knob
    // notified nobody.
    EXPECT_EQ (listener.clicks, 4);
    EXPECT_EQ (listener.changes, 3);
}
} // namespace corvane
