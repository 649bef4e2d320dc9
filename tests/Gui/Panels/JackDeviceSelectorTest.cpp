#include "Application/TarnwickInterface.h"
#include "Gui/Panels/CompactDeviceSelectorComponent.h"
#include "Gui/Panels/PanelTest.h"
#include "Gui/RecordingMainComponent.h"
#include "Gui/TWButton.h"
#include "Support/PrivateJackServer.h"
#include "Support/WaitWithMessageLoop.h"

#include <unistd.h>

namespace corvane
{
using namespace corvane::test;

namespace
{
/** A bound for a hang only: a loaded machine may keep a healthy server or
    device waiting for many seconds. The waits let the message loop run: the
    device takes its channels as active only in an update it posts there when
    its connections became visible after it opened. */
constexpr int hangLimitMs = 60000;

juce::StringArray itemNames (const TWList& list)
{
    juce::StringArray names;
    for (int i = 0; i < list.getNumItems(); ++i)
        names.add (list.getItemName (i));
    return names;
}

class JackSelectorTest : public PanelTest
{
protected:
    void TearDown() override
    {
        ::unsetenv ("JACK_DEFAULT_SERVER");
        PanelTest::TearDown();
    }
};
} // namespace

// The real device layer on a private server whose dummy driver fixes the rate,
// the period and the port counts: the selector shows what the server runs.
TEST_F (JackSelectorTest, SelectorShowsWhatTheServerRuns)
{
    const auto serverName = "corvane-selector-" + juce::String ((int) ::getpid());
    PrivateJackServer server (serverName, 44100, 128, 1, 3);
    if (! server.started())
        GTEST_SKIP() << "jackd is not installed or could not be started; install jackd2 to run this test";
    ::setenv ("JACK_DEFAULT_SERVER", serverName.toRawUTF8(), 1);

    if (! server.waitUntilReachable (hangLimitMs))
        GTEST_SKIP() << "the private JACK server did not come up (jackd cannot run here)";

    JuceAudioSystem* system = nullptr;
    auto& c = buildController (20, "1.2.1",
                               [&system] (VorlanEngine& engine, const juce::String& name, const juce::XmlElement* state,
                                          juce::Logger* log) -> std::unique_ptr<AudioSystemManager>
                               {
                                   auto made = std::make_unique<JuceAudioSystem> (engine, name, state, log, nullptr,
                                                                                  std::make_unique<NoMidiPorts>());
                                   system = made.get();
                                   return made;
                               });
    ASSERT_EQ (system->getDeviceTypeName(), "JACK");
    ASSERT_EQ (system->startAudio(), "");
    auto blocksFlow = [system]
    {
        const int start = system->getCallbackCount();
        return test::waitWithMessageLoop ([&] { return system->getCallbackCount() > start + 20; }, hangLimitMs);
    };
    ASSERT_TRUE (blocksFlow()) << system->getStatusText();

    RecordingMainComponent main (resources.get());
    CompactDeviceSelectorComponent selector (main, c);
    EXPECT_EQ (selector.getDeviceList().getSelectedItemName(), system->getCurrentDeviceName (true));
    EXPECT_GE (selector.getDeviceList().getSelectedIndex(), 0);
    EXPECT_EQ (itemNames (selector.getInputList()).joinIntoString ("|"), "In 1");
    EXPECT_EQ (selector.getInputList().getSelectedItemName(), "In 1");
    EXPECT_EQ (itemNames (selector.getOutputList()).joinIntoString ("|"), "Out 1/2");
    EXPECT_EQ (selector.getLatencyList().getText(), "128 @ 44.1 KHz");
    EXPECT_FALSE (selector.getWarningImage().isVisible());
    EXPECT_FALSE (selector.getDriverButton()->isVisible());
    EXPECT_EQ (selector.getDriverLabel().getText(), "JACK Driver");

    // The server keeps its own rate and period: the preset reopens the device,
    // and the text shows what runs.
    const int linesBefore = logLines().size();
    for (int i = 0; i < selector.getLatencyList().getNumItems(); ++i)
        if (selector.getLatencyList().getItemName (i) == "6 millisec/256 samples @ 48Khz")
            selector.getLatencyList().selectionChanged (nullptr, i);
    ASSERT_TRUE (blocksFlow()) << system->getStatusText();
    EXPECT_EQ (selector.getLatencyList().getText(), "128 @ 44.1 KHz");
    // A device that found its connections only after it opened starts again
    // once it sees them, and the engine logs that start after the outcome.
    juce::StringArray reopenLines;
    reopenLines.addArray (logLines(), linesBefore);
    EXPECT_TRUE (reopenLines.contains ("- No errors")) << reopenLines.joinIntoString ("\n");
    EXPECT_FALSE (reopenLines.joinIntoString ("\n").contains ("Error")) << reopenLines.joinIntoString ("\n");

    selector.buttonClicked (selector.getResetButton());
    EXPECT_TRUE (blocksFlow()) << system->getStatusText();
    system->stopAudio();
}
} // namespace corvane
