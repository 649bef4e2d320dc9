#include "VisualizationScreens.h"

#include "Engine/Music/Tuning.h"
#include "Engine/Player/RecognitionProcessor.h"
#include "Engine/Player/VorlanEngine.h"
#include "Engine/Player/VorlanFrame.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Engine/Processors/PluginManager.h"
#include "Gui/Editors/PluginDetailsComponent.h"
#include "Gui/Editors/PolyTuneVisualization.h"
#include "Gui/MainComponent.h"
#include "Gui/Panels/TWMidiKeyboardComponent.h"
#include "Gui/SectionFactory.h"
#include "MidiProcessors/PianoKeysProcessor.h"
#include "MidiProcessors/PolyTuneProcessor.h"
#include "ScreenController.h"

#include <vector>

namespace corvane::screenshots
{
namespace
{
/** Fixed notes: key, string and fractional pitch. */
struct FixedNote
{
    int key, string;
    float pitch;
};

/** A recogniser that "hears" the same notes in every block. */
class FixedRecogniser : public RecognitionProcessor
{
public:
    explicit FixedRecogniser (std::vector<FixedNote> n) : notes (std::move (n)) {}

    bool process (const float*, int, int, VorlanFrame& out) override
    {
        out.clearNotes();
        for (const auto& n : notes)
            if (out.addNote (1, n.key, 80.0f, false))
            {
                out.notes.back().string = n.string;
                out.notes.back().pushPitch (n.pitch);
            }
        return true;
    }
    float getPitchLevel (int) override { return 0.0f; }
    float getLevel() override { return 0.0f; }
    void setSensitivity (float) override {}
    float getConfidence() override { return 0.0f; }

private:
    const std::vector<FixedNote> notes;
};

/** Runs `blocks` engine blocks in which these notes are recognised and these
    keys arrive as MIDI, and dispatches each frame to the observers, as the
    audio thread and the controller's tick would. */
void feedFrames (TarnwickInterface& controller, std::vector<FixedNote> notes, std::initializer_list<int> keys,
                 int blocks, std::function<void()> afterEachFrame = {})
{
    auto& engine = *controller.getEngine();
    auto& player = *controller.getPlayer();
    const RecognitionProcessor::Ptr recogniser (new FixedRecogniser (std::move (notes)));
    player.setRecogniserFactory ([recogniser] (int, int, const Tuning&, int) { return recogniser; });
    player.setRecognitionMode (20);
    engine.prepareToPlay (48000, 256);
    engine.play();

    juce::AudioBuffer<float> input (1, 256), output (2, 256);
    input.clear();
    juce::MidiBuffer midi, midiOut;
    for (const int key : keys)
        midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 90), 0);
    for (int i = 0; i < blocks; ++i)
    {
        engine.processTop (input, output, midi, &midiOut);
        midi.clear();
        engine.dispatchToObservers();
        if (afterEachFrame)
            afterEachFrame();
    }
}

juce::MouseEvent pointerAt (juce::Component& component, juce::Point<int> position)
{
    const auto at = position.toFloat();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, juce::Time(), at, juce::Time(), 0, false);
}

class KeyboardScreen : public juce::Component
{
public:
    KeyboardScreen (UIResources& resources, int orientation)
        : controller (resources), keyboard (controller.get(), orientation)
    {
        addAndMakeVisible (keyboard);
    }

    void resized() override
    {
        keyboard.setBounds (getLocalBounds());
        // A chord around middle C arrives from the engine; the pointer rests on E3.
        feedFrames (controller.get(), {}, { 55, 60, 63, 67 }, 1);
        keyboard.mouseMove (pointerAt (keyboard, keyboard.getRectangleForKey (64).getCentre()));
    }

private:
    ScreenController controller;
    TWMidiKeyboardComponent keyboard;
};

class ToolColumnScreen : public juce::Component
{
public:
    ToolColumnScreen (UIResources& resources, ToolColumn kind) : controller (resources), column (kind)
    {
        auto& c = controller.get();
        main = std::make_unique<MainComponent> (c, ModeList(), nullptr, factory);
        main->stopTimer();
        main->setSize (1000, 667);
        if (kind == ToolColumn::keyboard)
            c.getSlot (4).setProcessor (new PianoKeysProcessor(), 12);
        else
            c.getSlot (4).setProcessor (new PolyTuneProcessor(), 12);
        main->setModuleDetailFlag (4, true);
        // The bass tuning, which a patch load would set: the keyboard starts at its low E.
        c.getPlayer()->setTuning (Tuning::bassDefault());
        strip = std::make_unique<PluginDetailsComponent> (*main, c);
        addAndMakeVisible (*strip);
        strip->rebuildModules();
    }

    ~ToolColumnScreen() override
    {
        strip.reset();
        main.reset();
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (MainComponent::backgroundColour)); }

    void resized() override
    {
        strip->setBounds (getLocalBounds());
        auto& c = controller.get();
        if (column == ToolColumn::keyboard)
        {
            feedFrames (c, {}, { 28, 35, 40, 44 }, 1);
            return;
        }
        auto* module = strip->getModule (4);
        auto* tuner = module != nullptr ? dynamic_cast<PolyTuneVisualization*> (module->getEditor()) : nullptr;
        if (tuner == nullptr)
            return;
        // Enough ticks for the dials to settle near the played pitches.
        const auto tick = [tuner] { tuner->getTuner().advance(); };
        if (column == ToolColumn::tunerOneString)
            feedFrames (c, { { 33, 1, 33.07f } }, {}, 40, tick);
        else
            feedFrames (c, { { 28, 0, 28.02f }, { 33, 1, 32.81f }, { 38, 2, 38.0f }, { 43, 3, 43.24f } }, {}, 40, tick);
    }

private:
    ScreenController controller;
    const ToolColumn column;
    SectionFactory factory;
    std::unique_ptr<MainComponent> main;
    std::unique_ptr<PluginDetailsComponent> strip;
};
} // namespace

std::unique_ptr<juce::Component> makeKeyboardScreen (UIResources& resources, int orientation)
{
    return std::make_unique<KeyboardScreen> (resources, orientation);
}

std::unique_ptr<juce::Component> makeToolColumnScreen (UIResources& resources, ToolColumn column)
{
    return std::make_unique<ToolColumnScreen> (resources, column);
}
} // namespace corvane::screenshots
