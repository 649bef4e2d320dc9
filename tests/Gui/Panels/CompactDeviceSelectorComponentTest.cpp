/*
 * Tests the compact device selector panel, which lists audio devices, input channels, output pairs
 * and latency presets. It also has a gain knob, driver and reset buttons, an input meter and a
 * warning image. The fixture's fake audio system records each setter call in calls, can fail the
 * next call with nextError and can report a problem string. Each pick on a list goes to the fake
 * and is logged as the choice followed by "- No errors" or "- Error: ..."; the panel then reads
 * the device back, so a failed pick leaves the device's current choice selected. refresh reads
 * everything at once, while update is the periodic tick and reads the latency only on every tenth
 * call.
 */
#include "Application/TarnwickInterface.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Gui/Panels/CompactDeviceSelectorComponent.h"
#include "Gui/Panels/DevicePanelTest.h"
#include "Gui/Panels/InputMeterComponent.h"
#include "Gui/TWButton.h"

#include <cmath>

namespace corvane
{
using namespace corvane::test;

namespace
{
class DeviceSelectorTest : public DevicePanelTest
{
protected:
    CompactDeviceSelectorComponent& makeSelector()
    {
        // The panel is built over main and controller, and sized to its row count at 31 pixels per
        // row plus 20.
        selector = std::make_unique<CompactDeviceSelectorComponent> (*main, *controller);
        selector->setBounds (0, 0, 300, selector->getNumRows() * 31 + 20);
        return *selector;
    }

    void TearDown() override
    {
        // The selector refers to main and controller, so it is destroyed before the base teardown.
        selector.reset();
        DevicePanelTest::TearDown();
    }

    std::unique_ptr<CompactDeviceSelectorComponent> selector;
};
} // namespace

TEST_F (DeviceSelectorTest, LatencyTextReadsBufferAndKilohertz)
{
    struct Case
    {
        int buffer, rate;
        const char* text;
    };
    // Rates of whole kilohertz drop the decimal, so 48000 shows as 48. Other rates show one
    // decimal, so 22050 reads 22.0 rather than 22.
    for (const auto& c : { Case { 256, 44100, "256 @ 44.1 KHz" }, Case { 128, 48000, "128 @ 48 KHz" },
                           Case { 256, 22050, "256 @ 22.0 KHz" }, Case { 64, 88200, "64 @ 88.2 KHz" },
                           Case { 0, 0, "0 @ 0 KHz" } })
        EXPECT_EQ (CompactDeviceSelectorComponent::formatLatency (c.buffer, c.rate), c.text) << c.rate;
}

TEST_F (DeviceSelectorTest, RunningDeviceShowsItsSetupWithoutWarning)
{
    // The second argument adjusts the fake before the selector first reads it.
    buildWithFake (20, [] (FakeAudioSystem& f) { f.rate = 48000; f.buffer = 128; });
    auto& s = makeSelector();

    EXPECT_EQ (s.getDeviceList().getSelectedItemName(), "Interface A");
    EXPECT_EQ (joined (itemNames (s.getDeviceList())), joined (juce::StringArray ({ "Interface A", "Interface B" })));
    EXPECT_EQ (s.getLatencyList().getText(), "128 @ 48 KHz");
    // The latency row shows the running setup only as text and selects no preset, so the index is
    // -1.
    EXPECT_EQ (s.getLatencyList().getSelectedIndex(), -1);
    EXPECT_FALSE (s.getWarningImage().isVisible());
    // The driver label is the fake's type name followed by "Driver".
    EXPECT_EQ (s.getDriverLabel().getText(), "Fake Driver");
}

TEST_F (DeviceSelectorTest, NoDeviceShowsEmptyRowsAndTheWarningUntilOneRuns)
{
    // Stopping audio and clearing the device and the type name leaves nothing for the rows to
    // show.
    buildWithFake (20, [] (FakeAudioSystem& f) { f.stopAudio(); f.currentDevice = {}; f.typeName = {}; });
    auto& s = makeSelector();

    EXPECT_EQ (s.getDeviceList().getText(), "");
    EXPECT_EQ (s.getDeviceList().getSelectedIndex(), -1);
    EXPECT_EQ (s.getInputList().getNumItems(), 0);
    EXPECT_EQ (s.getOutputList().getNumItems(), 0);
    EXPECT_EQ (s.getLatencyList().getText(), "0 @ 0 KHz");
    EXPECT_TRUE (s.getWarningImage().isVisible());
    // With no type name, the label falls back to "Audio Driver".
    EXPECT_EQ (s.getDriverLabel().getText(), "Audio Driver");

    fake->typeName = "ALSA";
    fake->buffer = 1024; // any running device hides the warning, whatever its buffer
    fake->open ("Interface B");
    s.refresh();
    EXPECT_FALSE (s.getWarningImage().isVisible());
    EXPECT_EQ (s.getDeviceList().getSelectedItemName(), "Interface B");
    EXPECT_EQ (s.getDriverLabel().getText(), "ALSA Driver");
}

TEST_F (DeviceSelectorTest, ARunningDeviceThatDeliversNothingShowsTheWarningWithTheReason)
{
    buildWithFake();
    auto& s = makeSelector();
    const auto usualTip = s.getWarningImage().getTooltip();
    ASSERT_FALSE (s.getWarningImage().isVisible());

    // The problem appears while the panel only ticks, as a stalled device does.
    fake->problem = "The audio device delivers no audio";
    for (int i = 0; i < 10; ++i)
        s.update();
    EXPECT_TRUE (s.getWarningImage().isVisible());
    EXPECT_EQ (s.getWarningImage().getTooltip(), "The audio device delivers no audio");

    // Clearing the problem and refreshing hides the warning and brings back the usual tooltip.
    fake->problem = {};
    s.refresh();
    EXPECT_FALSE (s.getWarningImage().isVisible());
    EXPECT_EQ (s.getWarningImage().getTooltip(), usualTip);
}

TEST_F (DeviceSelectorTest, ChannelItemsFollowTheDeviceChannelCounts)
{
    buildWithFake();
    auto& s = makeSelector();
    struct Case
    {
        int inputs, outputs;
        juce::StringArray inputItems, outputItems;
    };
    // The input list has one item per channel. The output list has one item per pair of channels,
    // so a lone third output adds nothing and a single output gives no pair at all.
    const Case cases[] = {
        { 0, 1, {}, {} },
        { 1, 2, { "In 1" }, { "Out 1/2" } },
        { 2, 3, { "In 1", "In 2" }, { "Out 1/2" } },
        { 2, 4, { "In 1", "In 2" }, { "Out 1/2", "Out 3/4" } },
    };
    for (const auto& c : cases)
    {
        fake->numInputs = c.inputs;
        fake->numOutputs = c.outputs;
        // The last input channel is chosen. Item ids are the channel + 1, so the selected id
        // equals the input count, or -1 when there are no inputs.
        fake->inputChannel = c.inputs - 1;
        fake->outputPair = 0;
        s.refresh();
        EXPECT_EQ (joined (itemNames (s.getInputList())), joined (c.inputItems)) << c.inputs;
        EXPECT_EQ (joined (itemNames (s.getOutputList())), joined (c.outputItems)) << c.outputs;
        EXPECT_EQ (s.getInputList().getSelectedId(), c.inputs > 0 ? c.inputs : -1);
        EXPECT_EQ (s.getOutputList().getSelectedId(), c.outputs > 1 ? 1 : -1);
    }

    fake->numOutputs = 4;
    // outputPair is the zero-based first channel of the pair, so 2 selects "Out 3/4".
    fake->outputPair = 2;
    s.refresh();
    EXPECT_EQ (s.getOutputList().getSelectedItemName(), "Out 3/4");
}

TEST_F (DeviceSelectorTest, GainKnobShowsDecibelsAndWritesLinearGain)
{
    buildWithFake();
    auto& s = makeSelector();
    struct Case
    {
        float gain;
        double knob;
    };
    // The knob reads decibels within -12 to 12: 1.0 reads 0 and 2.0 reads 6, while 0.0 and 20.0
    // fall to the two ends.
    for (const auto& c : { Case { 1.0f, 0.0 }, Case { 0.0f, -12.0 }, Case { 2.0f, 6.0 }, Case { 20.0f, 12.0 } })
    {
        controller->getPlayer()->setInputGain (c.gain);
        s.refresh();
        EXPECT_EQ (s.getGainKnob().getValue(), c.knob) << c.gain;
    }

    // Setting -6 on the knob writes 10^(-6/20) = 10^-0.3, about 0.501, both to the player and to
    // the settings key "inputgain".
    s.getGainKnob().setValue (-6.0, juce::sendNotificationSync);
    EXPECT_NEAR (controller->getPlayer()->getInputGain(), std::pow (10.0, -0.3), 1e-6);
    EXPECT_NEAR (controller->getSettingsFile().getDoubleValue ("inputgain"), std::pow (10.0, -0.3), 1e-6);
}

TEST_F (DeviceSelectorTest, PicksCallTheDeviceAndLogTheChoiceWithItsOutcome)
{
    buildWithFake (20, [] (FakeAudioSystem& f) { f.numOutputs = 4; });
    auto& s = makeSelector();
    struct Case
    {
        TWList& list;
        const char* item;
        const char* call;
        juce::StringArray lines;
    };
    // List items become zero-based values: "In 2" sets channel 1, and "Out 3/4" sets the pair that
    // starts at channel 2.
    const Case cases[] = {
        { s.getDeviceList(), "Interface B", "setDevices Interface B|", { "Selected input device: Interface B", "- No errors" } },
        { s.getInputList(), "In 2", "setInputChannel 1", { "Selected input channel: In 2", "- No errors" } },
        { s.getOutputList(), "Out 3/4", "setOutputChannelPair 2", { "Selected output channels: Out 3/4", "- No errors" } },
    };
    for (const auto& c : cases)
    {
        // The log size is taken first so that only the lines written by this pick are compared.
        const int before = logLines().size();
        fake->calls.clear();
        pick (c.list, c.item);
        EXPECT_EQ (joined (fake->calls), joined (juce::StringArray (c.call)));
        EXPECT_EQ (joined (logLinesAfter (before)), joined (c.lines));
        EXPECT_EQ (c.list.getSelectedItemName(), c.item);
    }

    // The chooser does not notify an unchanged selection: no device call.
    fake->calls.clear();
    pick (s.getDeviceList(), "Interface B");
    EXPECT_TRUE (fake->calls.isEmpty());
}

TEST_F (DeviceSelectorTest, EveryPresetSetsItsRateAndBufferEvenTwiceInARow)
{
    buildWithFake();
    auto& s = makeSelector();
    // Each preset is picked twice. After a pick the list shows the formatted text with no
    // selection, so the second pick is again a change and reaches the device.
    for (const auto& preset : CompactDeviceSelectorComponent::latencyPresets)
    {
        const auto call = "setSampleRate " + juce::String (preset.sampleRate) + " " + juce::String (preset.bufferSize);
        fake->calls.clear();
        pick (s.getLatencyList(), preset.text);
        pick (s.getLatencyList(), preset.text);
        EXPECT_EQ (joined (fake->calls), joined (juce::StringArray (call, call)));
        EXPECT_EQ (s.getLatencyList().getText(),
                   CompactDeviceSelectorComponent::formatLatency (preset.bufferSize, preset.sampleRate));
        EXPECT_EQ (s.getLatencyList().getSelectedIndex(), -1);
    }
}

TEST_F (DeviceSelectorTest, AFailingSetterIsLoggedAsAnErrorAndTheDeviceReadBack)
{
    buildWithFake();
    auto& s = makeSelector();
    const int before = logLines().size();
    // The fake's next setter fails with this message.
    fake->nextError = "Device will not open";
    pick (s.getDeviceList(), "Interface B");

    EXPECT_EQ (joined (logLinesAfter (before)),
               joined (juce::StringArray ({ "Selected input device: Interface B", "- Error: Device will not open" })));
    // After the failure, the list reads the device back and still shows "Interface A".
    EXPECT_EQ (s.getDeviceList().getSelectedItemName(), "Interface A");

    const int later = logLines().size();
    // A plain refresh writes its own outcome line, here "- No errors".
    s.refresh();
    EXPECT_EQ (joined (logLinesAfter (later)), joined (juce::StringArray ("- No errors")));
}

TEST_F (DeviceSelectorTest, LatencyTextIsReadAgainOnEveryTenthUpdate)
{
    buildWithFake();
    auto& s = makeSelector();
    // The fake's buffer changes on every call, but the text is read only on calls 1, 11 and 21.
    // Call 15, for example, still shows "111 @ 44.1 KHz".
    for (int call = 1; call <= 21; ++call)
    {
        fake->buffer = 100 + call;
        s.update();
        const int readAt = call <= 10 ? 1 : (call <= 20 ? 11 : 21);
        EXPECT_EQ (s.getLatencyList().getText(), juce::String (100 + readAt) + " @ 44.1 KHz") << call;
    }
}

TEST_F (DeviceSelectorTest, DriverButtonFollowsThePanelAndNeedsAWindow)
{
    buildWithFake();
    auto& s = makeSelector();
    ASSERT_NE (s.getDriverButton(), nullptr);
    EXPECT_FALSE (s.getDriverButton()->isVisible());

    // The driver button appears only when the device offers a control panel.
    fake->controlPanel = true;
    s.refresh();
    EXPECT_TRUE (s.getDriverButton()->isVisible());

    // Off the desktop there is no window to put the driver's panel over.
    s.buttonClicked (s.getDriverButton());
    EXPECT_FALSE (fake->calls.contains ("showControlPanel"));

    // Once on the desktop the panel has a window, so the click reaches the device, and the failure
    // is logged as an error line.
    s.addToDesktop (0);
    const int before = logLines().size();
    fake->nextError = "Panel failed";
    s.buttonClicked (s.getDriverButton());
    EXPECT_EQ (joined (fake->calls), joined (juce::StringArray ("showControlPanel")));
    EXPECT_EQ (joined (logLinesAfter (before)), joined (juce::StringArray ("- Error: Panel failed")));
    s.removeFromDesktop();
}

TEST_F (DeviceSelectorTest, ResetRestartsTheDeviceThenReadsItBack)
{
    buildWithFake();
    auto& s = makeSelector();
    // The reset restarts the fake, and the panel then shows the buffer the device comes back with,
    // 512, rather than keeping its old text.
    fake->buffer = 512; // what the device comes back with
    const int before = logLines().size();
    s.buttonClicked (s.getResetButton());
    EXPECT_EQ (joined (fake->calls), joined (juce::StringArray ("restartAudio")));
    EXPECT_EQ (s.getLatencyList().getText(), "512 @ 44.1 KHz");
    EXPECT_EQ (joined (logLinesAfter (before)), joined (juce::StringArray ("- No errors")));
}

// A reset after which something still keeps the input from the engine logs
// that, whether no device opened or the default plays in place of the chosen one.
TEST_F (DeviceSelectorTest, AResetThatLeavesAProblemLogsWhyAndShowsTheWarning)
{
    struct Case
    {
        const char* name;
        bool devicePlays;
        juce::String problem;
    };
    // Each case sets the fake's current device and problem before the reset. The panel logs the
    // problem as the error line and shows it as the warning's tooltip.
    const Case cases[] = {
        { "the card is away: nothing opens", false,
          "The audio device could not open: The device \"default\" is not available." },
        { "nothing was chosen and nothing is there", false, "No audio device is open" },
        { "the default plays in place of the card", true,
          "Default ALSA Output plays in place of USB Card, which could not open: The device \"usb\" is not "
          "available." },
    };
    buildWithFake();
    auto& s = makeSelector();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // An empty current device means none is open, so the latency reads "0 @ 0 KHz"; otherwise
        // the device's 256 @ 44.1 KHz setup shows.
        fake->currentDevice = c.devicePlays ? "Interface A" : "";
        fake->problem = c.problem;
        fake->calls.clear();
        const int before = logLines().size();
        s.buttonClicked (s.getResetButton());
        EXPECT_EQ (joined (fake->calls), joined (juce::StringArray ("restartAudio")));
        EXPECT_EQ (joined (logLinesAfter (before)), joined (juce::StringArray ("- Error: " + c.problem)));
        EXPECT_TRUE (s.getWarningImage().isVisible());
        EXPECT_EQ (s.getWarningImage().getTooltip(), fake->problem);
        EXPECT_EQ (s.getLatencyList().getText(), c.devicePlays ? "256 @ 44.1 KHz" : "0 @ 0 KHz");
    }
}

TEST_F (DeviceSelectorTest, WithoutAnAudioSystemOnlyTheGainRowWorks)
{
    // With no audio system, the panel makes no driver or reset button and lists no devices.
    buildWithoutAudio();
    auto& s = makeSelector();
    EXPECT_EQ (s.getDriverButton(), nullptr);
    EXPECT_EQ (s.getResetButton(), nullptr);
    EXPECT_EQ (s.getDeviceList().getNumItems(), 0);

    // Ticking and a latency change must do nothing here. The gain row still writes 10^(6/20) =
    // 10^0.3, about 1.995, to the controller.
    s.update();
    s.listChanged (&s.getLatencyList());
    s.getGainKnob().setValue (6.0, juce::sendNotificationSync);
    EXPECT_NEAR (controller->getInputGain(), std::pow (10.0, 0.3), 1e-5);
}

TEST_F (DeviceSelectorTest, InputMeterWarnsFromFullScale)
{
    buildWithFake();
    auto& meter = makeSelector().getInputMeter();
    const auto base = resources->baseColour;
    // Below 1.0 the level colour is the theme's base colour darkened by half. From full scale at
    // 1.0 it becomes the overload colour.
    EXPECT_EQ (meter.getLevelColour (0, 0.99f), base.darker (0.5f));
    EXPECT_EQ (meter.getLevelColour (0, 1.0f), resources->overloadColour);
    EXPECT_EQ (meter.getTooltip(), "Input loudness");
}
} // namespace corvane
