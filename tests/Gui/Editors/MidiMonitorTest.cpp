/*
 * Tests for the MIDI Monitor tool view: the status text that tells where MIDI output goes, and the
 * list that drains a MidiMonitorProcessor in the tool slot and shows the newest messages,
 * numbered. pass() feeds a module directly, as one audio block would. The player test instead runs
 * real blocks and compares the list with what the output port logged.
 */
#include "Engine/Devices/ExternalAudioSystem.h"
#include "Gui/Editors/EditorFixture.h"
#include "Gui/Editors/EditorTable.h"
#include "Gui/Editors/MidiMonitorVisualization.h"
#include "Gui/Editors/ToolViewFixture.h"
#include "MidiProcessors/MidiMonitorProcessor.h"

namespace corvane
{
using namespace corvane::test;

namespace
{
class MidiMonitorTest : public ToolViewFixture<MidiMonitorVisualization>
{
protected:
    /** Hands these controller messages to the monitor module as one block would. */
    static void pass (MidiMonitorProcessor& monitor, int count, int firstValue = 1)
    {
        // One frame carries count controller-7 messages on channel 1, with values firstValue,
        // firstValue + 1 and so on. The buffer's audio is not checked.
        VorlanFrame frame;
        for (int i = 0; i < count; ++i)
            frame.addMidiEvent (juce::MidiMessage::controllerEvent (1, 7, firstValue + i));
        juce::AudioBuffer<float> buffer (2, 16);
        monitor.process (buffer, frame);
    }
};

// The first text is used outside help mode, the second while help mode is on.
const char* const noOutputHere = "No MIDI output! (enable in Interface)";
const char* const noOutputInHelp = "No MIDI output! (set it above)";
} // namespace

TEST_F (MidiMonitorTest, TheStatusTellsWhereTheOutputGoes)
{
    EXPECT_NE (findEditorCreator (midiMonitorView, 4), nullptr);
    auto* audio = controller->getAudioSystem();
    ASSERT_NE (audio, nullptr);
    ASSERT_NE (audio->getMidiOutputDevice(), nullptr);
    EXPECT_EQ (MidiMonitorVisualization::statusText (audio, false), "MIDI messages sent to \"Synth A\"");
    EXPECT_EQ (MidiMonitorVisualization::statusText (audio, true), "MIDI messages sent to \"Synth A\"");
    // The column shows it, fixed for its lifetime.
    auto& v = makeView();
    EXPECT_EQ (v.getName(), "MIDI Monitor");
    EXPECT_EQ (v.getStatusLabel().getText(), "MIDI messages sent to \"Synth A\"");

    audio->midiOutputDisabled = true;
    EXPECT_EQ (MidiMonitorVisualization::statusText (audio, false), "Warning: MIDI output is muted");
    // The label keeps the text it got when the view was built. Muting afterwards changes only
    // statusText().
    EXPECT_EQ (v.getStatusLabel().getText(), "MIDI messages sent to \"Synth A\"");

    ASSERT_TRUE (controller->openMidiOutput (""));
    ASSERT_EQ (audio->getMidiOutputDevice(), nullptr);
    EXPECT_EQ (MidiMonitorVisualization::statusText (audio, false), noOutputHere);
    EXPECT_EQ (MidiMonitorVisualization::statusText (audio, true), noOutputInHelp);
    // A null audio system gives the same texts as one without an output device.
    EXPECT_EQ (MidiMonitorVisualization::statusText (nullptr, false), noOutputHere);
    EXPECT_EQ (MidiMonitorVisualization::statusText (nullptr, true), noOutputInHelp);
    EXPECT_EQ (makeView().getStatusLabel().getText(), noOutputHere) << "outside the program's window: no help mode";
}

TEST_F (MidiMonitorTest, TheNewestTwentyMessagesShowWithTheirNumbers)
{
    auto& monitor = putTool (new MidiMonitorProcessor());
    auto& list = makeView (300, 600).getList();
    EXPECT_EQ (list.getTimerInterval(), 66);
    EXPECT_EQ (list.getLine (0), "");

    pass (monitor, 25);
    EXPECT_EQ (list.drain(), 25);
    EXPECT_EQ (list.getMessageCount(), 25);
    for (int i = 0; i < MidiMonitorComponent::numLines; ++i)
        EXPECT_EQ (list.getLine (i), juce::String (25 - i) + "   "
                                         + juce::MidiMessage::controllerEvent (1, 7, 25 - i).getDescription())
            << i;
    EXPECT_EQ (list.getLine (20), "") << "twenty lines at most";
    EXPECT_EQ (list.getShownLine (0), list.getLine (0));

    // The next tick adds to the count and the ring goes on.
    pass (monitor, 2, 100);
    EXPECT_EQ (list.drain(), 2);
    EXPECT_TRUE (list.getLine (0).startsWith ("27   "));
    EXPECT_TRUE (list.getLine (0).endsWith (juce::MidiMessage::controllerEvent (1, 7, 101).getDescription()));
    EXPECT_TRUE (list.getLine (19).startsWith ("8   "));
    EXPECT_EQ (list.drain(), 0);

    // A message longer than the line ends in an ellipsis.
    list.setSize (60, 400);
    // getLine keeps the full text. Only the shown line, fitted to 60 pixels, is cut and ends in
    // "...".
    EXPECT_TRUE (list.getShownLine (0).endsWith ("...")) << list.getShownLine (0);
    EXPECT_LT (list.getShownLine (0).length(), list.getLine (0).length());
    paint (list);
}

TEST_F (MidiMonitorTest, OnlyAMonitorModuleIsDrained)
{
    MidiMonitorProcessor::Ptr other (new MidiMonitorProcessor());
    // This monitor is never placed in the slot, so the list must not take its messages. The final
    // popMessage shows they are still queued.
    pass (static_cast<MidiMonitorProcessor&> (*other), 3);
    auto& list = makeView().getList();
    EXPECT_EQ (list.drain(), 0) << "an empty tool slot";

    auto& stub = putTool (new EditorStub ("Waveform", waveformView));
    EXPECT_EQ (list.drain(), 0);
    EXPECT_TRUE (stub.writes.isEmpty());
    juce::MidiMessage left;
    EXPECT_TRUE (static_cast<MidiMonitorProcessor&> (*other).popMessage (left)) << "nothing taken elsewhere";
}

TEST_F (MidiMonitorTest, ThroughThePlayerItListsWhatTheOutputSends)
{
    putTool (new MidiMonitorProcessor());
    auto& list = makeView (300, 600).getList();
    controller->sendNote (40, 90);
    runBlock();
    controller->sendNote (40, 0);
    runBlock();
    list.timerCallback();

    juce::StringArray sent, listed;
    // Log entries start with the port name and a colon, and list lines with a number and three
    // spaces. Both prefixes are stripped, and the list is read oldest first so the two sequences
    // line up.
    for (const auto& s : portLog.sent)
        sent.add (s.fromFirstOccurrenceOf (":", false, false));
    for (int i = list.getMessageCount() - 1; i >= 0; --i)
        listed.add (list.getLine (i).fromFirstOccurrenceOf ("   ", false, false));
    ASSERT_GE (sent.size(), 2);
    EXPECT_EQ (listed, sent);
}

//==============================================================================
namespace
{
class MidiMonitorHelpTest : public EditorFixture
{
};
} // namespace

TEST_F (MidiMonitorHelpTest, InHelpModeTheNoOutputTextPointsAbove)
{
    // build() leaves no output device, so the status depends only on the help mode when the view
    // is constructed.
    build();
    ASSERT_EQ (controller->getAudioSystem()->getMidiOutputDevice(), nullptr);
    window->setHelpMode (true);
    EXPECT_EQ (MidiMonitorVisualization (*window, *controller).getStatusLabel().getText(), noOutputInHelp);
    window->setHelpMode (false);
    EXPECT_EQ (MidiMonitorVisualization (*window, *controller).getStatusLabel().getText(), noOutputHere);
}
} // namespace corvane
