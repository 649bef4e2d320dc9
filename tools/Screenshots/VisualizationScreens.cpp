/*
 * Builds still screens of the keyboard and of each tool's column by driving the real engine with
 * fixed input instead of audio. feedFrames installs a recogniser that reports the same notes every
 * block, runs engine blocks with optional MIDI note-ons, and dispatches each frame to the
 * observers, calling an optional hook after each. KeyboardScreen feeds a chord and a synthetic
 * hover. ToolColumnScreen puts a tool in slot 4 of a MainComponent, opens that slot's column in a
 * PluginDetailsComponent strip, and on resize feeds the display what it needs: frames, tuner
 * ticks, generated waveform frames, MIDI messages or a captured filter response.
 */
#include "VisualizationScreens.h"

#include "Engine/Music/Tuning.h"
#include "Engine/Player/RecognitionProcessor.h"
#include "Engine/Player/VorlanEngine.h"
#include "Engine/Player/VorlanFrame.h"
#include "Engine/Player/VorlanPlayer.h"
#include "Engine/Processors/PluginManager.h"
#include "Engine/Processors/Effect.h"
#include "Engine/Processors/ModuleSlot.h"
#include "Engine/Processors/ParameterlessProcessor.h"
#include "Gui/Editors/DeepToneEditor.h"
#include "Gui/Editors/MidiMonitorVisualization.h"
#include "Gui/Editors/OscilloscopeVisualization.h"
#include "Gui/Editors/PluginDetailsComponent.h"
#include "Gui/Editors/PolyTuneVisualization.h"
#include "Gui/Editors/WaveformVisualization.h"
#include "Gui/MainComponent.h"
#include "Gui/Panels/TWMidiKeyboardComponent.h"
#include "Gui/SectionFactory.h"
#include "MidiProcessors/ChordWheelProcessor.h"
#include "MidiProcessors/FrequencyResponseProcessor.h"
#include "MidiProcessors/MidiMonitorProcessor.h"
#include "MidiProcessors/OscilloscopeProcessor.h"
#include "MidiProcessors/PianoKeysProcessor.h"
#include "MidiProcessors/PolyTuneProcessor.h"
#include "MidiProcessors/WaveformProcessor.h"
#include "ScreenController.h"

#include <cmath>
#include <vector>

namespace corvane::screenshots
{
namespace
{
/** Fixed notes: key, string and fractional pitch. */
struct FixedNote
{
    int key, string;
    // Pitch is a fractional note number, so 33.07 is a little above key 33.
    float pitch;
};

/** A recogniser that "hears" the same notes in every block. */
class FixedRecogniser : public RecognitionProcessor
{
public:
    explicit FixedRecogniser (std::vector<FixedNote> n) : notes (std::move (n)) {}

    // The audio arguments are ignored; only notes that addNote accepts get their string and pitch,
    // and true is returned every block.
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
    // Levels and confidence are fixed at zero, and sensitivity changes are dropped.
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
    // The lambda captures one shared recogniser, so every recogniser the player asks for is the
    // same fixed one, whatever the arguments.
    player.setRecogniserFactory ([recogniser] (int, int, const Tuning&, int) { return recogniser; });
    player.setRecognitionMode (20);
    // Block size 256 matches the buffers below.
    engine.prepareToPlay (48000, 256);
    engine.play();

    juce::AudioBuffer<float> input (1, 256), output (2, 256);
    // The input is silent, so notes come only from the fixed recogniser and the MIDI.
    input.clear();
    juce::MidiBuffer midi, midiOut;
    for (const int key : keys)
        midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 90), 0);
    for (int i = 0; i < blocks; ++i)
    {
        engine.processTop (input, output, midi, &midiOut);
        // MIDI goes in with the first block only; later blocks carry none.
        midi.clear();
        // Dispatching after each block delivers the frame as the controller's tick would; the hook
        // then runs, for example one tuner advance per frame.
        engine.dispatchToObservers();
        if (afterEachFrame)
            afterEachFrame();
    }
}

// A synthetic event at position in the component's own coordinates, with zero pressure, no
// modifiers and no clicks, for calling mouse handlers directly.
juce::MouseEvent pointerAt (juce::Component& component, juce::Point<int> position)
{
    const auto at = position.toFloat();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, juce::Time(), at, juce::Time(), 0, false);
}

/** An oscilloscope module whose window is a fixed bass tone: a fundamental
    of about 110 samples with its second and third harmonics. */
class FixedScopeSource : public OscilloscopeProcessor
{
public:
    bool getDisplaySamples (float* out, int count) override
    {
        // With phase 2πi/110 the fundamental repeats every 110 samples. At i = 0 the sample is
        // 0.25 sin 0.6 + 0.1 sin 1.3 ≈ 0.238, and the three amplitudes sum to 0.9, so samples stay
        // within ±0.9.
        for (int i = 0; i < count; ++i)
        {
            const double phase = juce::MathConstants<double>::twoPi * i / 110.0;
            out[i] = (float) (0.55 * std::sin (phase) + 0.25 * std::sin (2.0 * phase + 0.6) + 0.1 * std::sin (3.0 * phase + 1.3));
        }
        // An empty request reports no samples.
        return count > 0;
    }
};

/** A resonant low-pass at 900 Hz (Q 3) for the amp slot, whose response the
    capture measures. */
class ResonantLowPass : public ParameterlessProcessor<Effect>
{
public:
    ResonantLowPass() : ParameterlessProcessor<Effect> ("Resonant Low-Pass", "Resonant Low-Pass", 0) {}

    // The coefficients depend on the sample rate, so both channel filters are rebuilt and cleared
    // on each prepare.
    void prepare (int sampleRate, int blockSize) override
    {
        ParameterlessProcessor<Effect>::prepare (sampleRate, blockSize);
        for (auto& f : filters)
        {
            f.setCoefficients (juce::IIRCoefficients::makeLowPass (sampleRate, 900.0, 3.0));
            f.reset();
        }
    }

    void process (juce::AudioBuffer<float>& buffer, VorlanFrame&) override
    {
        // At most two channels are filtered, each by its own filter, so the filter state carries
        // across blocks.
        for (int c = 0; c < juce::jmin (2, buffer.getNumChannels()); ++c)
            filters[(size_t) c].processSamples (buffer.getWritePointer (c), buffer.getNumSamples());
    }

private:
    std::array<juce::IIRFilter, 2> filters;
};

/** One waveform frame: a pluck every 60 frames that decays, its note
    dulling as it fades; silence between plucks. */
VorlanFrame pluckFrame (int index)
{
    // For index 130: age is 10, level is 0.42·e^(−10/14) ≈ 0.206, key is 33 + 2·5 = 43, and
    // brightness is 0.95·e^(−0.5) ≈ 0.576. Ages 40 to 44 have level but no note, and ages 45 to 59
    // are silent.
    VorlanFrame frame;
    const int age = index % 60;
    frame.inputLevel = age < 45 ? 0.42f * std::exp (-(float) age / 14.0f) : 0.0f;
    if (age < 40 && frame.addNote (1, 33 + (index / 60) % 3 * 5, 80.0f, false))
        frame.notes.back().brightness = 0.95f * std::exp (-(float) age / 20.0f);
    return frame;
}

/** Thirty messages as a bass line would send them. */
void passMonitorMessages (MidiMonitorProcessor& monitor)
{
    VorlanFrame frame;
    for (int i = 0; i < 10; ++i)
    {
        // Notes run 28, 33, 38, 43, 31 and so on, staying within 28 to 44. Velocity rises by 5
        // from 70, and the wheel rises by 300 from centre 8192 up to 10892.
        const int note = 28 + (i * 5) % 17;
        frame.addMidiEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (70 + i * 5)));
        frame.addMidiEvent (juce::MidiMessage::pitchWheel (1, 8192 + i * 300));
        // For i = 0, 3, 6 and 9 the third message is sustain on rather than a note-off; three
        // messages per pass make thirty in all.
        frame.addMidiEvent (i % 3 == 0 ? juce::MidiMessage::controllerEvent (1, 64, 127) : juce::MidiMessage::noteOff (1, note));
    }
    // The frame carries the messages; the buffer fills the call's audio argument.
    juce::AudioBuffer<float> buffer (2, 16);
    monitor.process (buffer, frame);
}

class KeyboardScreen : public juce::Component
{
public:
    // controller is declared before keyboard, so it exists when the keyboard is built from it.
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
        // Calling mouseMove with a synthetic event gives the key under the pointer its hover look
        // without a real mouse.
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
        // The tool goes into slot 4 and that slot's detail flag is set before the strip is built,
        // so rebuildModules lays out the open column.
        auto& c = controller.get();
        main = std::make_unique<MainComponent> (c, ModeList(), nullptr, factory);
        // Stopping the timer keeps the main component from changing the still on its own.
        main->stopTimer();
        main->setSize (1000, 667);
        c.getSlot (4).setProcessor (makeTool (kind), 12);
        main->setModuleDetailFlag (4, true);
        // The bass tuning, which a patch load would set: the keyboard starts at its low E.
        c.getPlayer()->setTuning (Tuning::bassDefault());
        strip = std::make_unique<PluginDetailsComponent> (*main, c);
        addAndMakeVisible (*strip);
        strip->rebuildModules();
    }

    // The strip was built on *main, so it goes first.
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
            // The keyboard column takes its chord as MIDI over one block.
            feedFrames (c, {}, { 28, 35, 40, 44 }, 1);
            return;
        }
        // Either the module or its editor may be missing; then nothing is fed.
        auto* module = strip->getModule (4);
        auto* editor = module != nullptr ? module->getEditor() : nullptr;
        if (column != ToolColumn::tunerOneString && column != ToolColumn::tunerSeveralStrings)
        {
            if (editor != nullptr)
                feedToolDisplay (*editor);
            return;
        }
        auto* tuner = dynamic_cast<PolyTuneVisualization*> (editor);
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
    // Returns a new processor for the column; both tuner columns and any other value get a
    // PolyTuneProcessor.
    static VSTHostProcessor* makeTool (ToolColumn kind)
    {
        switch (kind)
        {
            case ToolColumn::keyboard: return new PianoKeysProcessor();
            case ToolColumn::chordWheelMajor:
            case ToolColumn::chordWheelMinor:
            {
                auto* wheel = new ChordWheelProcessor();
                // Major sets root and mode to 0; minor sets root to 1/11 and mode to 1.
                const bool minor = kind == ToolColumn::chordWheelMinor;
                wheel->setParameter (ChordWheelProcessor::rootParameter, minor ? 1.0f / 11.0f : 0.0f);
                wheel->setParameter (ChordWheelProcessor::modeParameter, minor ? 1.0f : 0.0f);
                return wheel;
            }
            case ToolColumn::waveform: return new WaveformProcessor();
            case ToolColumn::oscilloscope: return new FixedScopeSource();
            case ToolColumn::midiMonitor: return new MidiMonitorProcessor();
            case ToolColumn::deepTone: return new FrequencyResponseProcessor();
            case ToolColumn::tunerOneString:
            case ToolColumn::tunerSeveralStrings:
            default: return new PolyTuneProcessor();
        }
    }

    /** Fixed frames, samples, messages or a measured response for the other tool displays. */
    void feedToolDisplay (ProcessorEditor& editor)
    {
        auto& c = controller.get();
        switch (column)
        {
            // Two blocks of recognised notes: 36, 43 and 52 for major; 33, 45, 48 and 52 for
            // minor.
            case ToolColumn::chordWheelMajor: feedFrames (c, { { 36, 0, 36.0f }, { 43, 1, 43.0f }, { 52, 2, 52.0f } }, {}, 2); break;
            case ToolColumn::chordWheelMinor: feedFrames (c, { { 33, 0, 33.0f }, { 45, 1, 45.0f }, { 48, 2, 48.0f }, { 52, 3, 52.0f } }, {}, 2); break;
            case ToolColumn::waveform:
                if (auto* view = dynamic_cast<WaveformVisualization*> (&editor))
                    for (int i = 0; i < 400; ++i)
                        view->playerFrame (*c.getPlayer(), pluckFrame (i));
                break;
            case ToolColumn::oscilloscope:
                if (auto* view = dynamic_cast<OscilloscopeVisualization*> (&editor))
                    view->getScope().refreshTrace();
                break;
            case ToolColumn::midiMonitor:
                if (auto* view = dynamic_cast<MidiMonitorVisualization*> (&editor))
                {
                    // Messages pass through the slot's own monitor processor before the view's
                    // list is drained, so the list has them to show.
                    if (auto* monitor = dynamic_cast<MidiMonitorProcessor*> (c.getSlotProcessor (4).get()))
                        passMonitorMessages (*monitor);
                    view->getList().drain();
                }
                break;
            case ToolColumn::deepTone:
            {
                auto& player = *c.getPlayer();
                // The filter replaces the amp slot's processor, with amp gain and master gain at 1
                // and master mix at 0.
                player.getSlot (ampSlot).setProcessor (new ResonantLowPass(), 0);
                player.setAmpGain (1.0f);
                player.setMasterMix (0.0f);
                player.setMasterGain (1.0f);
                feedFrames (c, {}, {}, 200); // the gains settle
                // toggleCapture flips the capture state, so it is only called when capture is off;
                // 40 more blocks then run while capturing.
                if (! player.isCapturing())
                    player.toggleCapture();
                feedFrames (c, {}, {}, 40);
                break;
            }
            case ToolColumn::keyboard:
            case ToolColumn::tunerOneString:
            case ToolColumn::tunerSeveralStrings:
            default: break;
        }
    }

    // controller comes first so the others can use it; factory precedes main, which is built with
    // it; strip is last.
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
