/*
 * Builds the module details strip for screenshots, over a controller whose slots hold fixed
 * modules. ScreenModule is a silent effect whose programs, parameters and layout are plain public
 * fields, read back through the processor interface. StripScreen chooses the modules for each
 * StripState, puts them into slots and marks which slots are expanded. Only then does it build the
 * PluginDetailsComponent strip, whose rebuildModules reads those slots. resized() lays out the
 * strip and then makes every file chooser inside it fill its list.
 */
#include "EditorScreens.h"

#include "Effects/Convolution/ConvolverEffect.h"
#include "Effects/Convolution/ReverbEffect.h"
#include "Engine/Processors/EditorKind.h"
#include "Engine/Processors/Effect.h"
#include "Engine/Processors/ParameterlessProcessor.h"
#include "Engine/Processors/PluginManager.h"
#include "Gui/Editors/ParameterFileBrowser.h"
#include "Gui/Editors/PluginDetailsComponent.h"
#include "Gui/MainComponent.h"
#include "Gui/SectionFactory.h"
#include "ScreenController.h"

#include <vector>

namespace corvane::screenshots
{
namespace
{
/** A silent module with fixed parameters, programs and layout. */
class ScreenModule : public ParameterlessProcessor<Effect>
{
public:
    struct Parameter
    {
        juce::String name;
        int kind;
        float value;
        juce::String text;
    };

    ScreenModule (const juce::String& name, int editorKind) : ParameterlessProcessor<Effect> (name, name, editorKind) {}

    void process (juce::AudioBuffer<float>&, VorlanFrame&) override {}

    // At least one program is reported even when none is set; with none, programs[index] gives an
    // empty string and the current name falls back to "Default".
    int getNumPrograms() override { return juce::jmax (1, programs.size()); }
    juce::String getProgramName (int index) override { return programs[index]; }
    juce::String getCurrentProgramName() override { return programs.isEmpty() ? juce::String ("Default") : programs[0]; }

    int getNumParameters() override { return (int) parameters.size(); }
    // Indices are not checked, so callers must stay below getNumParameters().
    juce::String getParameterName (int index) override { return parameters[(size_t) index].name; }
    float getParameter (int index) override { return parameters[(size_t) index].value; }
    int getParameterKind (int index) override { return parameters[(size_t) index].kind; }
    juce::String getParameterText (int index) override
    {
        const auto& p = parameters[(size_t) index];
        // With no text set, the value is shown as a percent: 0.45 becomes "45 %".
        return p.text.isNotEmpty() ? p.text : juce::String (juce::roundToInt (p.value * 100.0f)) + " %";
    }
    void getParameterLayout (int maxRows, std::vector<int>& out) override
    {
        // An empty layout leaves the layout to the base class; a set layout is appended as it
        // stands, -2 entries included.
        if (layout.empty())
            ParameterlessProcessor<Effect>::getParameterLayout (maxRows, out);
        else
            out.insert (out.end(), layout.begin(), layout.end());
    }

    juce::StringArray programs;
    std::vector<Parameter> parameters;
    std::vector<int> layout;
};

/** The same folder every run, so that the file chooser looks the same. */
juce::File sampleBankFolder()
{
    // Creates the folder with a Drums subfolder and writes the three .sfz files only when they are
    // missing, so repeated runs find the same contents.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Corvane Screens/Sample Banks");
    folder.getChildFile ("Drums").createDirectory();
    for (const auto* name : { "Fat Finger.sfz", "Fretless.sfz", "Slap.sfz" })
        if (! folder.getChildFile (name).existsAsFile())
            folder.getChildFile (name).replaceWithText ("<region> sample=bass.wav\n");
    return folder;
}

class StripScreen : public juce::Component
{
public:
    StripScreen (UIResources& resources, StripState state) : controller (resources)
    {
        auto& c = controller.get();
        main = std::make_unique<MainComponent> (c, ModeList(), nullptr, factory);
        main->stopTimer();
        // The row height follows the window: 26 pixels at 667, 36 at 900.
        main->setSize (1000, state == StripState::genericEditor ? 900 : 667);
        c.setPatchDescription ("Fingerstyle bass into a warm electric piano. Pluck softly for the piano, dig in for the amp.");

        if (state == StripState::overview)
        {
            put (5, electricPiano());
            put (8, std::make_unique<ScreenModule> ("Tube Amp", genericParameterEditor));
            put (13, std::make_unique<ScreenModule> ("Hall Reverb", noEditor));
            expand ({ 14, 5 });
        }
        else if (state == StripState::genericEditor)
        {
            put (0, scriptedMachine());
            expand ({ 0 });
            main->setCurrentModuleDetail (0);
        }
        else if (state == StripState::reverbEditor)
        {
            showOnly (13, new ReverbEffect (true, 44100, 512));
        }
        else if (state == StripState::cabinetEditor)
        {
            showOnly (10, new ConvolverEffect (CabinetSeeds[0].name, cabinet, CabinetSeeds[0].seed, false, 44100, 512));
        }
        else
        {
            auto synth = std::make_unique<ScreenModule> ("Bass Station", hostedPluginEditor);
            synth->programs = { "Round Sub", "Growl", "Pluck", "Square Lead" };
            put (5, std::move (synth));
            put (6, std::make_unique<ScreenModule> ("Chorus", genericParameterEditor));
            expand ({ 5 });
        }

        // The strip is built only after every slot and detail flag is set, because rebuildModules
        // reads them.
        strip = std::make_unique<PluginDetailsComponent> (*main, c);
        addAndMakeVisible (*strip);
        strip->rebuildModules();
    }

    ~StripScreen() override
    {
        // The strip goes first because it was built from main and the controller.
        strip.reset();
        main.reset();
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (MainComponent::backgroundColour)); }

    void resized() override
    {
        strip->setBounds (getLocalBounds());
        // Runs on every resize, so the choosers created by the layout show their files in the same
        // pass.
        fillFileLists (*strip);
    }

private:
    void put (int slot, std::unique_ptr<ScreenModule> module)
    {
        // The unique_ptr gives up ownership to the slot.
        controller.get().getSlot (slot).setProcessor (module.release(), 12);
    }

    /** A generated module (fixed seed, so every run looks the same) as the only, current column. */
    void showOnly (int slot, VSTHostProcessor* module)
    {
        controller.get().getSlot (slot).setProcessor (module, 12);
        expand ({ slot });
        main->setCurrentModuleDetail (slot);
    }

    void expand (std::initializer_list<int> slots)
    {
        for (const int slot : slots)
            main->setModuleDetailFlag (slot, true);
    }

    static std::unique_ptr<ScreenModule> electricPiano()
    {
        auto piano = std::make_unique<ScreenModule> ("Electric Piano", genericParameterEditor);
        piano->programs = { "Suitcase", "Stage", "Bright Tines" };
        piano->parameters = { { "Decay", 0, 0.6f, {} }, { "Release", 0, 0.3f, {} }, { "Hardness", 0, 0.45f, {} },
                              { "Treble_Boost", 0, 0.7f, {} }, { "Tremolo", 0, 0.2f, {} }, { "Volume", 0, 0.8f, {} } };
        // The layout lists parameter indices in pairs, 0 and 1, 2 and 3, 4 and 5, with a -2 entry
        // between each pair.
        piano->layout = { 0, 1, -2, 2, 3, -2, 4, 5 };
        return piano;
    }

    static std::unique_ptr<ScreenModule> scriptedMachine()
    {
        auto machine = std::make_unique<ScreenModule> ("Sample Player", genericParameterEditor);
        const auto bank = sampleBankFolder().getChildFile ("Fretless.sfz").getFullPathName();
        machine->parameters = { { "Attack", 0, 0.1f, {} },
                                { "Tone", 0, 0.65f, {} },
                                { "Level", 0, 0.8f, {} },
                                { "About", Parameterized::textField, 0.0f,
                                  "Plays a sample bank an octave below the bass." },
                                { "Sample_Bank", Parameterized::fileChooser, 0.0f, bank } };
        machine->layout = { 0, 1, 2, -2, 3, -2, 4 };
        return machine;
    }

    /** What the framework would do one message-loop pass later. */
    static void fillFileLists (juce::Component& component)
    {
        for (auto* child : component.getChildren())
        {
            if (auto* chooser = dynamic_cast<ParameterFileBrowser*> (child))
                chooser->textEditorTextChanged (chooser->getPathEditor());
            fillFileLists (*child);
        }
    }

    ScreenController controller;
    SectionFactory factory;
    std::unique_ptr<MainComponent> main;
    std::unique_ptr<PluginDetailsComponent> strip;
};
} // namespace

std::unique_ptr<juce::Component> makeStripScreen (UIResources& resources, StripState state)
{
    return std::make_unique<StripScreen> (resources, state);
}
} // namespace corvane::screenshots
