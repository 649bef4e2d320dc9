#include "Engine/Processors/PluginManager.h"
#include "Gui/Editors/DeepToneEditor.h"
#include "Gui/Editors/KeyboardVisualization.h"
#include "Gui/Editors/MidiMonitorVisualization.h"
#include "Gui/Editors/OscilloscopeVisualization.h"
#include "Gui/Editors/PolyTuneVisualization.h"
#include "Gui/Panels/KeyboardFixture.h"
#include "MidiProcessors/MidiMonitorProcessor.h"
#include "MidiProcessors/OscilloscopeProcessor.h"

#include <atomic>
#include <thread>

namespace corvane
{
using namespace corvane::test;

/** Blocks run on a device thread while the message thread queues keyboard
    notes, dispatches frames to a keyboard, a keyboard column and a tuner, and
    ticks the tuner, which copies the player's note list under its try-lock;
    or while it copies the oscilloscope's window, drains the MIDI monitor's
    queue and switches the response capture on and off, reading its spectrum.
    The thread sanitizer build runs these tests alone, the address sanitizer
    build the capture's. */
class VisualizationThreads : public KeyboardFixture
{
protected:
    /** Runs blocks on a thread of its own until `stop`. */
    void startBlocks()
    {
        audio = std::thread ([this] {
            while (! stopping.load())
            {
                runBlock();
                ++blocks;
            }
        });
    }

    void stop()
    {
        stopping = true;
        audio.join();
    }

    std::atomic<bool> stopping { false };
    std::atomic<int> blocks { 0 };
    std::thread audio;
};

TEST_F (VisualizationThreads, BlocksRunWhileTheInterfaceDispatches)
{
    KeyboardVisualization column (*main, *controller);
    column.setSize (78, 600);
    PolyTuneVisualization tuner (*main, *controller);
    tuner.setSize (300, 300);
    tuner.setVisible (true);
    auto& t = tuner.getTuner();
    TWMidiKeyboardComponent keyboard (*controller, TWMidiKeyboardComponent::horizontal);
    keyboard.setSize (600, 80);
    recognise ({ { 40, 0, 40.3f }, { 47, 1, 47.0f } });

    startBlocks();
    for (int i = 0; i < 200 || blocks.load() < 50; ++i)
    {
        controller->sendNote ((juce::uint8) (40 + i % 12), (juce::uint8) (i % 2 == 0 ? 90 : 0));
        engine().dispatchToObservers();
        t.advance();
    }
    stop();

    runBlock();
    engine().dispatchToObservers();
    EXPECT_TRUE (t.advance());
    EXPECT_NEAR (t.getShownPitch (1), 47.0f, 1.0e-4f);
    // Both keyboards show the same frame.
    for (int note = 0; note < 128; ++note)
        EXPECT_EQ (column.getKeyboard().isLit (note), keyboard.isLit (note)) << note;
}

TEST_F (VisualizationThreads, ToolDisplaysAndTheCaptureWhileBlocksRun)
{
    controller->getSlot (4).setProcessor (new OscilloscopeProcessor(), 2);
    OscilloscopeVisualization scope (*main, *controller);
    scope.setSize (300, 300);
    scope.setVisible (true);
    MidiMonitorVisualization monitor (*main, *controller);
    monitor.setSize (300, 300);
    DeepToneEditor tone (*main, *controller);
    tone.setSize (500, 300);
    // Notes that the monitor module, once it is in the slot, turns into MIDI.
    recognise ({ { 40, 0, 40.3f }, { 47, 1, 47.0f } });

    startBlocks();
    int toggles = 0, listed = 0;
    for (int i = 0; i < 200 || blocks.load() < 50; ++i)
    {
        if (i == 100)
            controller->getSlot (4).setProcessor (new MidiMonitorProcessor(), 2);
        engine().dispatchToObservers();
        scope.getScope().refreshTrace();
        listed += monitor.getList().drain();
        if (i % 2 == 0 && toggles < 100)
        {
            player().toggleCapture();
            ++toggles;
        }
        paint (tone.getResponse());
    }
    stop();
    // On a loaded machine the monitor module may not have had a block yet.
    runBlock();
    listed += monitor.getList().drain();

    EXPECT_EQ (toggles, 100);
    EXPECT_FALSE (player().isCapturing());
    EXPECT_GT (listed, 0);
}
} // namespace corvane
