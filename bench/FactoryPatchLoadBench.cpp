// How long loading each factory patch and each built-in patch blocks the
// message thread: the controller's loadPatch with the scripts installed and
// the catalogue built, in a user folder of its own, with the engine prepared
// at 48 kHz / 256 as a running device leaves it. A load longer than one
// controller tick (33 ms) holds up the interface for a tick.
#include "Application/TarnwickInterface.h"
#include "Engine/Dsp/FastMathTables.h"
#include "Patches/FactoryPatches.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{
using namespace corvane;

/** A bass-edition controller without audio devices over a temporary user folder. */
struct Rig
{
    juce::File home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("corvane-bench-" + juce::Uuid().toString());
    std::unique_ptr<TarnwickInterface> controller;

    Rig()
    {
        home.createDirectory();
        ::setenv ("XDG_DATA_HOME", home.getFullPathName().toRawUTF8(), 1);
        auto noDevices = [] (VorlanEngine& engine, const juce::String& name, const juce::XmlElement* state, juce::Logger* log)
        {
            return std::make_unique<JuceAudioSystem> (engine, name, state, log, [] (juce::OwnedArray<juce::AudioIODeviceType>&) {});
        };
        controller = std::make_unique<TarnwickInterface> (20, "", "1.2.1", false, "Standalone", noDevices);
        controller->installDefaultMidiMachines();
        controller->rediscoverMidiMachines();
        controller->rebuildKnownPlugins();
        controller->getEngine()->prepareToPlay (48000, 256);
        // Both sets as files: the guitar set in a folder of its own.
        installFactoryPatchFiles (20, controller->getUserFolder ("Patches"));
        installFactoryPatchFiles (10, controller->getUserFolder ("Patches").getChildFile ("guitar"));
    }

    ~Rig()
    {
        controller.reset();
        home.deleteRecursively();
    }
};

Rig* rig = nullptr;

void loadPatch (benchmark::State& state, const juce::String& name)
{
    for (auto _ : state)
        if (! rig->controller->loadPatch (name))
            state.SkipWithError ("the patch did not load");
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI messageManager;
    initFastMathTables();
    Rig theRig;
    rig = &theRig;

    for (const auto* name : { "Default", "Rhodes", "Test Piano" })
        benchmark::RegisterBenchmark ((juce::String ("BuiltIn/") + name).toRawUTF8(), loadPatch, juce::String (name))
            ->Unit (benchmark::kMillisecond);
    for (const auto& [kind, prefix] : { std::pair { 20, "" }, std::pair { 10, "guitar/" } })
        for (const auto& name : FactoryPatches::getNames (kind))
            benchmark::RegisterBenchmark ((juce::String (kind == 20 ? "Bass/" : "Guitar/") + name).toRawUTF8(), loadPatch,
                                          prefix + name)
                ->Unit (benchmark::kMillisecond);

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rig = nullptr;
    return 0;
}
