/*
 * Turns a Recipe into patch text by driving a real controller. The constructor points
 * XDG_DATA_HOME at a fresh temporary folder, builds a controller with no audio devices, installs
 * the example scripts and builds the catalogue. make then loads "Default", loads each recipe
 * module into its slot, sets the patch controls and keys, and serialises the value tree. One
 * controller is shared by every make call, so each call first reloads the Default patch. The
 * destructor removes the temporary folder once the controller is gone.
 */
#include "PatchMaker.h"

#include "Engine/Processors/ProcessorDescriptions.h"
#include "MidiProcessors/Lua/LuaMidiProcessor.h"
#include "Patches/FactoryPatches.h"
#include "Patches/PatchFile.h"

#include <cstdlib>

namespace corvane
{
namespace
{
// Linear search for the first index whose name equals name exactly. It returns -1 when none does,
// and also when count is 0.
int findIndex (int count, const std::function<juce::String (int)>& nameOf, const juce::String& name)
{
    for (int i = 0; i < count; ++i)
        if (nameOf (i) == name)
            return i;
    return -1;
}

// The program is chosen before the parameters, so the recipe's parameter values are set on top of
// the program. The first failing step returns its error prefixed with the module name; an empty
// text means success.
juce::String setUpModule (TarnwickInterface& controller, const RecipeModule& module)
{
    if (const auto error = controller.loadModule (module.slot, module.name, {}); error.isNotEmpty())
        return juce::String (module.name) + ": " + error;
    auto processor = controller.getSlotProcessor (module.slot);
    if (module.program != nullptr)
    {
        const auto index = findIndex (processor->getNumPrograms(), [&] (int i) { return processor->getProgramName (i); }, module.program);
        if (index < 0)
            return juce::String (module.name) + ": no program " + module.program;
        processor->setCurrentProgram (index);
    }
    for (const auto& [parameter, value] : module.parameters)
    {
        const auto index = findIndex (processor->getNumParameters(), [&] (int i) { return processor->getParameterName (i); }, parameter);
        if (index < 0)
            return juce::String (module.name) + ": no parameter " + parameter;
        processor->setParameter (index, value);
    }
    return {};
}
} // namespace

PatchMaker::PatchMaker()
    : home (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("corvane-patches-" + juce::Uuid().toString()))
{
    // XDG_DATA_HOME is set before the controller exists, so the controller's user folder is the
    // temporary home rather than the real one.
    home.createDirectory();
    ::setenv ("XDG_DATA_HOME", home.getFullPathName().toRawUTF8(), 1);
    // No audio device: the modules' states do not depend on one.
    auto noDevices = [] (VorlanEngine& engine, const juce::String& name, const juce::XmlElement* state, juce::Logger* log)
    {
        return std::make_unique<JuceAudioSystem> (engine, name, state, log, [] (juce::OwnedArray<juce::AudioIODeviceType>&) {});
    };
    controller = std::make_unique<TarnwickInterface> (20, "", "1.2.1", false, "Standalone", noDevices);
    // The scripts are installed before they are rediscovered and before the plug-in list is
    // rebuilt.
    controller->installDefaultMidiMachines();
    controller->rediscoverMidiMachines();
    controller->rebuildKnownPlugins();
}

PatchMaker::~PatchMaker()
{
    // The controller is destroyed before the folder it uses is deleted.
    controller.reset();
    home.deleteRecursively();
}

juce::String PatchMaker::make (const Recipe& recipe, int productKind, juce::String& error)
{
    // The bass edition's "Default" stores "tuning-bass" and its description.
    if (! controller->loadPatch ("Default"))
    {
        error = "Default does not load";
        return {};
    }
    for (const auto& module : recipe.modules)
        if ((error = setUpModule (*controller, module)).isNotEmpty())
            return {};

    auto& patch = controller->getPatch();
    // These keys are stored as rounded integers: a legato of 250.0 becomes 250 and a polyphony of
    // 1.0 becomes 1. Every other control is stored as a double widened from the float.
    const juce::StringArray integerKeys { "polyphony", "pitch-bends", "pitch-bend-range", "legato", "after-touch" };
    auto setControl = [&] (const char* key, float value)
    {
        if (integerKeys.contains (key))
            patch.setInt (key, juce::roundToInt (value));
        else
            patch.setFloat (key, (double) value);
    };
    // Every control at the set's defaults first: the bass edition's empty rack
    // carries the bass noise gate and single-note tracking.
    const bool guitarSet = productKind == 10;
    // The set's defaults come first so recipe controls can override them. For example, the guitar
    // set starts at noise gate 0.15 and polyphony 6, and "Double Lead" then lowers polyphony to 1.
    setControl ("noise-gate", guitarSet ? 0.15f : 0.4f);
    setControl ("polyphony", guitarSet ? 6.0f : 1.0f);
    for (const auto& [key, value] : recipe.controls)
        setControl (key, value);

    auto& tree = patch.getValueTree();
    // Only the bass set (kind 20) keeps "tuning-bass".
    if (productKind != 20)
        tree.removeChild (tree.getChildWithName ("tuning-bass"), nullptr);
    if (recipe.guitarTuning != 0)
        patch.setInt64 ("tuning-guitar", recipe.guitarTuning);

    if (recipe.description != nullptr)
        patch.setString ("description", recipe.description);
    else
        tree.removeChild (tree.getChildWithName ("description"), nullptr);

    // Each pair becomes midilearn/<key> with property value = cc, e.g. "instrument-gain-cc" with
    // 22.
    for (const auto& [key, cc] : recipe.midiLearn)
        getOrCreateChildTree (getOrCreateChildTree (tree, "midilearn"), key).setProperty ("value", cc, nullptr);
    if (recipe.masterWet)
        patch.setFloat ("master-wet", 0.5);

    controller->createPatchXml();

    // A script's state names its file; the shipped text names it inside the
    // user folder, so no path of the machine that made it is shipped.
    for (int slot = 0; slot < 4; ++slot)
    {
        const auto module = controller->getSlotProcessor (slot);
        if (module == nullptr || dynamic_cast<LuaMidiProcessor*> (module.get()) == nullptr)
            continue;
        const auto key = "midimachine" + juce::String (slot + 1) + "-state";
        patch.setString (key, replaceScriptPath (patch.getString (key), "MIDIMachines/" + module->getName() + ".lua"));
    }
    return PatchFile::toText (tree);
}
} // namespace corvane
