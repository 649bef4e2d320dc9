/*
 * Tests the CPU display: a meter with average and peak bars, an optional caption and a warning
 * icon, all fed by the audio system's getCpuLoad. A test audio system returns whatever loads the
 * fixture holds, so each test sets the loads, calls update, then checks the icon and caption, and
 * the meter's pixels painted alone at 100 x 20. Without an audio system both bars stay empty and
 * no warning shows.
 */
#include "Gui/Panels/CPUComponent.h"
#include "Gui/Panels/PanelTest.h"

namespace corvane
{
namespace
{
struct Loads
{
    // Both loads are fractions of full scale, so 0.5 fills half the meter.
    float average = 0.0f, peak = 0.0f;
};

/** The device layer with the loads the test sets. */
class LoadedAudioSystem : public JuceAudioSystem
{
public:
    // Keeps a reference to the fixture's Loads, which therefore must outlive this system.
    LoadedAudioSystem (VorlanEngine& engine, const juce::String& name, juce::Logger* log, Loads& l,
                       std::unique_ptr<MidiPortSystem> ports)
        : JuceAudioSystem (engine, name, nullptr, log, [] (auto&) {}, std::move (ports)), loads (l)
    {
    }

    // The flag picks between the two fixture values, so the meter's two bars read average and
    // peak.
    float getCpuLoad (bool peak) override { return peak ? loads.peak : loads.average; }

    Loads& loads;
};

class CPUComponentTest : public test::PanelTest
{
protected:
    TarnwickInterface& buildWithLoads()
    {
        // The lambda captures this and runs when the controller makes its audio system, handing it
        // the fixture's loads and fake MIDI ports.
        return buildController (20, "1.2.1",
                                [this] (VorlanEngine& engine, const juce::String& name, const juce::XmlElement*,
                                        juce::Logger* log)
                                {
                                    return std::make_unique<LoadedAudioSystem> (
                                        engine, name, log, loads, std::make_unique<test::FakePorts> (portLog, outputPorts, true));
                                });
    }

    /** The display with a caption, at 100 x 20. */
    std::unique_ptr<CPUComponent> makeDisplay()
    {
        // The second argument asks for a caption; a false value leaves getCaption null.
        auto display = std::make_unique<CPUComponent> (*controller, true);
        display->setSize (100, 20);
        return display;
    }

    /** A pixel of the display's meter painted alone at 100 x 20. */
    juce::Colour meterPixel (CPUComponent& display, int x, int y)
    {
        // The meter is sized to 100 x 20 for the paint, so that x maps to a percentage. Its old
        // bounds are then restored, leaving the display's layout as it was.
        auto& meter = display.getMeter();
        const auto bounds = meter.getBounds();
        meter.setSize (100, 20);
        const auto colour = paint (meter).getPixelAt (x, y);
        meter.setBounds (bounds);
        return colour;
    }

    Loads loads;
};
} // namespace

TEST_F (CPUComponentTest, OverloadShowsTheIconCaptionAndWarningColourUntilThePeakFalls)
{
    buildWithLoads();
    auto display = makeDisplay();
    auto& icon = display->getWarningIcon();
    auto& caption = *display->getCaption();
    EXPECT_FALSE (icon.isVisible());
    EXPECT_FALSE (icon.getImage().isNull()) << "the theme's warning picture";
    EXPECT_EQ (caption.getText(), "CPU Usage");

    // With average 0.5 and peak 0.96, x 28 lies within the 50-pixel average bar and x 70 within
    // the peak bar, which is drawn in the overload colour.
    loads = { 0.5f, 0.96f };
    display->update();
    EXPECT_TRUE (icon.isVisible());
    EXPECT_EQ (caption.getText(), "CPU too slow");
    EXPECT_EQ (caption.getJustificationType(), juce::Justification::centredRight);
    EXPECT_EQ (meterPixel (*display, 28, 10), juce::Colour (0xff868686)) << "average bar";
    EXPECT_EQ (meterPixel (*display, 70, 10), juce::Colour (0xffee8434)) << "peak bar overloaded";

    loads.peak = 0.95f; // 0.01 lower: below the threshold, nothing is redrawn or told
    display->update();
    EXPECT_EQ (display->getMeter().getShownSecondLevel(), 0.96f);
    EXPECT_TRUE (icon.isVisible());
    EXPECT_EQ (caption.getText(), "CPU too slow");

    // A change of 0.1 in the average triggers a redraw, and the redraw now uses the peak of 0.95.
    loads.average = 0.6f;
    display->update();
    EXPECT_FALSE (icon.isVisible()) << "0.95 is not above the limit";
    EXPECT_EQ (caption.getText(), "CPU Usage");
    EXPECT_EQ (caption.getJustificationType(), juce::Justification::centred);
    // At an average of 0.6, x 70 still lies past the 60-pixel average bar, inside the peak bar.
    EXPECT_EQ (meterPixel (*display, 70, 10), juce::Colour (0xff5f5f5f)) << "peak bar in the darker grey";
    EXPECT_EQ (meterPixel (*display, 28, 10), juce::Colour (0xff868686));
}

TEST_F (CPUComponentTest, WithoutAnAudioSystemShowsEmptyBarsAndNoWarning)
{
    buildController (20, "1.2.1",
                     [] (VorlanEngine&, const juce::String&, const juce::XmlElement*, juce::Logger*)
                     { return std::unique_ptr<JuceAudioSystem>(); });
    ASSERT_EQ (controller->getAudioSystem(), nullptr);
    auto display = makeDisplay();
    // With no audio system the meter reads zero for both levels instead of failing.
    display->getMeter().update();
    EXPECT_EQ (display->getMeter().getShownLevel(), 0.0f);
    EXPECT_EQ (display->getMeter().getShownSecondLevel(), 0.0f);
    EXPECT_FALSE (display->getWarningIcon().isVisible());
    // Both sample points show the same empty-meter colour, since neither bar has any length.
    EXPECT_EQ (meterPixel (*display, 28, 10), juce::Colour (0xff242424));
    EXPECT_EQ (meterPixel (*display, 70, 10), juce::Colour (0xff242424));
}

TEST_F (CPUComponentTest, LayoutPutsTheIconAtTheLeftEndAndTheCaptionOverTheMeter)
{
    buildWithLoads();
    auto display = makeDisplay(); // row 26: gap 4
    display->setSize (200, 40);
    // The 20-pixel meter is centred in the 40-pixel height.
    EXPECT_EQ (display->getMeter().getBounds(), juce::Rectangle<int> (0, 10, 200, 20));
    EXPECT_EQ (display->getWarningIcon().getBounds(), juce::Rectangle<int> (6, 0, 40, 40));
    // The caption is inset by the gap of 4 on every side: 200 - 8 = 192 and 40 - 8 = 32.
    EXPECT_EQ (display->getCaption()->getBounds(), juce::Rectangle<int> (4, 4, 192, 32));
    EXPECT_LT (display->getIndexOfChildComponent (&display->getMeter()),
               display->getIndexOfChildComponent (&display->getWarningIcon()))
        << "the icon is not hidden under the meter";

    CPUComponent plain (*controller, false);
    EXPECT_EQ (plain.getCaption(), nullptr);
    plain.setSize (200, 40);
    // A full peak shows the icon even when the display has no caption to change.
    loads = { 0.2f, 1.0f };
    plain.update();
    EXPECT_TRUE (plain.getWarningIcon().isVisible());
}
} // namespace corvane
