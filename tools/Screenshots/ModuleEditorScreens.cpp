/*
 * Shows the module details strip with one built-in module expanded in it. makeModule creates and
 * configures the module for the state, and slotFor picks the slot it goes into. The screen places
 * the module there, flags that slot for detail and makes it current before the strip is created
 * and rebuilt. For samplerCredit, an update message naming a sample bank is delivered first.
 */
#include "ModuleEditorScreens.h"

#include "Effects/Scripted/DeepEQEffect.h"
#include "Effects/Scripted/DeepSustainerEffect.h"
#include "Engine/Music/Tuning.h"
#include "Engine/Processors/PluginManager.h"
#include "Gui/Editors/PluginDetailsComponent.h"
#include "Gui/MainComponent.h"
#include "Gui/SectionFactory.h"
#include "Instruments/Sfz/SFZSamplerSynth.h"
#include "MidiProcessors/BasslineMidiProcessor.h"
#include "MidiProcessors/SustainMidiProcessor.h"
#include "MidiProcessors/TransposeMidiProcessor.h"
#include "ScreenController.h"
#include "Updates/UpdateMessage.h"

namespace corvane::screenshots
{
namespace
{
using State = ModuleEditorState;

// Returns a newly created module with no owner yet; the caller hands it to a slot.
VSTHostProcessor* makeModule (State state)
{
    switch (state)
    {
        case State::sustain:
        {
            auto* sustain = new SustainMidiProcessor();
            sustain->setSustainType (SustainMidiProcessor::holdInstrument);
            return sustain;
        }
        case State::transposerAlways:
        case State::transposerVelocity:
        case State::transposerPedal:
        {
            auto* transposer = new TransposeMidiProcessor();
            // One octave down and five semitones up, for all three transposer states.
            transposer->setOctaves (-1);
            transposer->setSemitones (5);
            if (state == State::transposerVelocity)
                transposer->setMinVelocity (96);
            if (state == State::transposerPedal)
            {
                transposer->setController (64);
                transposer->setRetrigger (true);
            }
            return transposer;
        }
        case State::basslinePedalUp:
        case State::basslinePedalDown:
        {
            auto* bassline = new BasslineMidiProcessor (ProductKinds::bass);
            bassline->setAutoBass (false);
            bassline->setHighestPitch (40);
            bassline->setBassChannel (2);
            // As the pedal would press it: the module reads its controller.
            if (state == State::basslinePedalDown)
                bassline->rawMidi (juce::MidiMessage::controllerEvent (1, 64, 127));
            return bassline;
        }
        case State::samplerCredit: return new SFZSamplerSynth ("Grand Piano.sfz");
        case State::deepEq: return new DeepEQEffect (ProductKinds::bass);
        case State::deepSustainer: return new DeepSustainerEffect (ProductKinds::bass);
    }
    // Reached only for a value outside the enum, since each case above returns.
    return nullptr;
}

// samplerCredit goes to slot 5, both deep effects go to slot 8, and every other state goes to slot
// 0.
int slotFor (State state)
{
    switch (state)
    {
        case State::samplerCredit: return 5;
        case State::deepEq:
        case State::deepSustainer: return 8;
        default: return 0;
    }
}

class ModuleEditorScreen : public juce::Component
{
public:
    ModuleEditorScreen (UIResources& resources, State state) : controller (resources)
    {
        auto& c = controller.get();
        main = std::make_unique<MainComponent> (c, ModeList(), nullptr, factory);
        main->stopTimer();
        // main is sized to 1000 by 667 but never added as a child; only the strip is shown.
        main->setSize (1000, 667);
        if (state == State::samplerCredit)
        {
            // The update message reaches main before the module is placed and before the strip is
            // built.
            UpdateMessage::List messages;
            messages.add (new UpdateCheckerSampleBankMessage ("https://vennor.example", "grand piano", "sfz", "2",
                                                              "/banks/grand-piano.zip",
                                                              "Jane Roe Sampling;http://roe.example/grand-piano"));
            main->handleUpdateMessages (messages);
        }
        const int slot = slotFor (state);
        // The same slot number is used for the processor, the detail flag and the current detail,
        // so the strip expands the column that holds the new module.
        c.getSlot (slot).setProcessor (makeModule (state), 12);
        main->setModuleDetailFlag (slot, true);
        main->setCurrentModuleDetail (slot);
        strip = std::make_unique<PluginDetailsComponent> (*main, c);
        addAndMakeVisible (*strip);
        // Rebuilt after the slot has its module and its detail flag.
        strip->rebuildModules();
    }

    // The strip is destroyed first because it was created over *main.
    ~ModuleEditorScreen() override
    {
        strip.reset();
        main.reset();
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (MainComponent::backgroundColour)); }
    void resized() override { strip->setBounds (getLocalBounds()); }

private:
    ScreenController controller;
    SectionFactory factory;
    std::unique_ptr<MainComponent> main;
    std::unique_ptr<PluginDetailsComponent> strip;
};
} // namespace

std::unique_ptr<juce::Component> makeModuleEditorScreen (UIResources& resources, ModuleEditorState state)
{
    return std::make_unique<ModuleEditorScreen> (resources, state);
}
} // namespace corvane::screenshots
